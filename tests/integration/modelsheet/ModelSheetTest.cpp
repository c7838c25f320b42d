// The contact sheet of every model in the built data archive (found by listing the archive, so a new
// model appears on it without an edit here). Each model gets a row: at play size from the game's camera
// with its particles running, enlarged from above with its tags as numbered dots coloured by their order
// and the outline through tag frames 1..n, enlarged from the side with the shots' height marked, at the
// mid-boss scale with the boss texture where a mid-boss may wear it, and a frame of its death with the
// explosion. The sheets are written as PNG files beside the test and their paths printed.
//
// Every model must load, start "IDLE", draw lit pixels only inside the box of its vertices, with its tags
// inside its silhouette's box from above and from the side; a mid-boss model must grow by its scale; a
// death that opens a burst must show particles, and every death must let its particles die out (the
// stage removes a dead enemy only then).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/archive/ArchiveStream.h"
#include "engine/core/TextureResource.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelFile.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "tests/integration/modelsheet/ModelSheet.h"

namespace {

using modelsheet::Box;
using modelsheet::DrawnPixels;
using modelsheet::FindDrawn;
using modelsheet::Screenshot;
using modelsheet::SheetImage;
using modelsheet::SheetRenderer;
using modelsheet::View;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kIdleShown = 0.8f;    // seconds of IDLE before the play-size frame
constexpr float kDeathShown = 0.25f;  // seconds after the death starts
constexpr float kShotHeight = 12.5f;  // the plane the shots fly in
constexpr int kModelsPerSheet = 6;

// The second stage's models: its enemies show "enemies_2.png", the boss's sac and trunks its boss texture.
bool Stage2Model(const std::string& model) {
    for (const char* m :
         {"mackoryj.avr2", "kiewka.avr2", "bat.avr2", "lev2_mine.avr2", "lev2_matwa.avr2", "snake_head.avr2",
          "snake_mid_1.avr2", "snake_mid_2.avr2", "snake_mid_3.avr2", "snake_tail.avr2", "lev2_para.avr2"})
        if (model == m) return true;
    return false;
}

// The texture the stage binds for a model: the player's atlas for the player's parts, the boss texture
// for the boss core and for the spine and gonds that draw with it still bound (on stage 2 the sac and the
// trunks), the rock's own for meteors, else the stage's enemy atlas.
const char* TextureFor(const std::string& model) {
    static const char* const kPlayer[] = {"pteranodon.avr2", "stand1.avr2", "gun1.avr2", "rocket1.avr2",
                                          "missile.avr2"};
    for (const char* p : kPlayer)
        if (model == p) return "vorna_tex.jpg";
    if (model == "core.avr2" || model == "spine.avr2" || model == "gond.avr2") return "enemies_boss.jpg";
    if (model == "lev2_boss_pig.avr2" || model == "lev2_boss_traba.avr2") return "enemies_2_boss.png";
    if (model == "meteo_1.avr2") return "meteo.jpg";
    if (Stage2Model(model)) return "enemies_2.png";
    for (const char* m : {"lev3_core.avr2", "lev3_szczypiec.avr2", "lev3_szczypiec_points.avr2"})
        if (model == m) return "enemies_3_boss.jpg";
    for (const char* m : {"flyer.avr2", "crusher.avr2", "lev3_mine.avr2", "awing.avr2", "station.avr2",
                          "crystal_head.avr2", "crystal_bind.avr2", "crystal_mid.avr2"})
        if (model == m) return "enemies_3.jpg";
    if (model == "stokrotka.avr2") return "enemies_4_boss.jpg";
    for (const char* m : {"hindus.avr2", "hindus_col.avr2", "szyszka.avr2", "szyszka_col.avr2", "lev4_mine.avr2",
                          "gruszka.avr2", "jackal.avr2", "sokowir.avr2"})
        if (model == m) return "enemies_4.jpg";
    return "enemies.jpg";
}

// The boss texture of the model's stage, which its mid-boss wears.
const char* BossTextureFor(const std::string& model) {
    const std::string atlas = TextureFor(model);
    if (atlas.rfind("enemies_2", 0) == 0) return "enemies_2_boss.png";
    if (atlas.rfind("enemies_4", 0) == 0) return "enemies_4_boss.jpg";
    return atlas.rfind("enemies_3", 0) == 0 ? "enemies_3_boss.jpg" : "enemies_boss.jpg";
}

// The models a mid-boss is drawn with (the boss texture of their stage, scale 1.25).
bool MidBossModel(const std::string& model) {
    for (const char* m :
         {"fighter.avr2", "rabbit.avr2", "bird.avr2", "pot.avr2", "mackoryj.avr2", "bat.avr2", "lev2_matwa.avr2",
          "station.avr2", "crusher.avr2", "awing.avr2", "hindus.avr2", "gruszka.avr2", "sokowir.avr2"})
        if (model == m) return true;
    return false;
}

std::vector<std::string> ArchiveModels() {
    std::vector<std::string> names;
    for (const auto& archive : ArchiveManager::Instance()->Archives())
        for (const ArchiveEntry& entry : archive->entries) {
            const std::string& n = entry.name;
            if (n.size() > 5 && n.compare(n.size() - 5, 5, ".avr2") == 0) names.push_back(n);
        }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool ReadModelFile(const std::string& name, ModelFileData* out) {
    ArchiveEntry* entry = ArchiveManager::Instance()->FindEntry(name);
    if (!entry || !ArchiveManager::Instance()->MapEntry(entry)) return false;
    EntryBuffer bytes;
    bool ok = false;
    {
        ArchiveStream stream(entry);
        ok = bytes.Load(&stream);
    }
    ArchiveManager::Instance()->UnmapEntry(entry);
    return ok && ParseModelFile(bytes.bytes.get(), bytes.size, out);
}

// The box of every vertex of the mesh frames that IDLE plays; false when it plays none with vertices.
bool IdleBounds(const ModelFileData& data, float lo[3], float hi[3]) {
    bool any = false;
    for (int a = 0; a < 3; ++a) lo[a] = 1e9f, hi[a] = -1e9f;
    for (const ModelFileAnimation& animation : data.animations) {
        if (animation.name != "IDLE") continue;
        for (const ModelKeyframe& key : animation.keyframes) {
            const std::vector<float>& v = data.frames[key.meshFrame].vertices;
            for (std::size_t i = 0; i + 5 < v.size(); i += 6)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], v[i + a]), hi[a] = std::max(hi[a], v[i + a]);
                    any = true;
                }
        }
        break;
    }
    return any;
}

// A model from the cache with one instance that emits and draws its particles like an enemy's.
struct SheetModel {
    Model* model = nullptr;
    std::unique_ptr<ModelInstance> instance;
    explicit SheetModel(const std::string& name) {
        model = ModelCache::Acquire(name.c_str());
        if (!model) return;
        instance = std::make_unique<ModelInstance>();
        model->BindInstance(instance.get());
        if (model->emitterCount > 0) {
            instance->instanceFlags = InstanceEmit | InstanceDrawParticles;
            ParticleSystem::Instance()->RegisterInstance(instance.get());
        }
    }
    ~SheetModel() {
        instance.reset();  // before the model it plays
        if (model) ModelCache::Release(model);
    }
    bool Start(const char* animation) {
        const int index = model->FindAnimation(animation);
        if (index < 0) return false;
        instance->SetAnimation(static_cast<std::uint16_t>(index));
        return true;
    }
};

struct Textures {
    TextureResource* model = nullptr;
    TextureResource* boss = nullptr;
    std::string modelName, bossName;
    Textures(const std::string& model) : modelName(TextureFor(model)), bossName(BossTextureFor(model)) {
        this->model = g_TextureCache.Acquire(modelName.c_str());
        boss = g_TextureCache.Acquire(bossName.c_str());
    }
    ~Textures() {
        for (TextureResource* t : {model, boss})
            if (t) g_TextureCache.Release(t);
    }
};

// One play-size step: advance, draw (which places the tags and spawns what came due), particles.
void PlayStep(SheetRenderer& renderer, SheetModel& m, TextureResource* texture) {
    m.instance->Advance(kStep);
    ParticleSystem::Instance()->Update(kStep);
    renderer.Begin(View::Top);
    renderer.DrawModel(m.instance.get(), texture, 1.0f);
    renderer.DrawParticles();
    renderer.End();
}

Screenshot Label(SheetRenderer& renderer, const std::string& text, std::uint32_t colour = 0xFFE8E0C8) {
    Screenshot label;
    renderer.RenderLabel(text, colour, &label);
    return label;
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Tag frames 1..n as last drawn, on the screen of the view drawn last.
std::vector<std::pair<float, float>> TagsOnScreen(const SheetRenderer& renderer, const SheetModel& m) {
    std::vector<std::pair<float, float>> points;
    for (int k = 1; k <= m.model->tagCount; ++k) {
        const ModelTagFrame& f = m.instance->tagFrames[k];
        float sx, sy;
        renderer.Project(f.origin.x, f.origin.y, f.origin.z, &sx, &sy);
        points.emplace_back(sx, sy);
    }
    return points;
}

// The box the checks allow around a silhouette: a few pixels and a few per cent.
Box Allowance(const Box& box) { return box.Grown(3 + std::max(box.Width(), box.Height()) / 25); }

// The enlarged views of one model: from above with its tags and outline, from the side with the shots'
// plane. Returns the top silhouette's box at play size (for the scale checks).
void EnlargedViews(SheetRenderer& renderer, SheetModel& m, const Textures& textures, const float lo[3],
                   const float hi[3], bool meshed, float scale, SheetImage* sheet, int row) {
    const float slo[3] = {lo[0] * scale, lo[1] * scale, lo[2] * scale};
    const float shi[3] = {hi[0] * scale, hi[1] * scale, hi[2] * scale};
    for (View view : {View::Top, View::Side}) {
        const bool top = view == View::Top;
        SCOPED_TRACE(top ? "from above" : "from the side");
        renderer.Begin(view);
        renderer.DrawModel(m.instance.get(), textures.model, scale);
        const auto tags = TagsOnScreen(renderer, m);
        for (std::size_t k = 0; k < tags.size(); ++k)
            renderer.Print(tags[k].first + 6, tags[k].second - 16, std::to_string(k + 1), 0xFFFFFFFF, 0.4f);
        Screenshot frame;
        ASSERT_TRUE(renderer.Capture(&frame));
        const Box expected = renderer.ProjectBox(slo, shi);
        // Numbers are printed beside the tags: judge the silhouette before them, on a clean frame.
        renderer.Begin(view);
        renderer.DrawModel(m.instance.get(), textures.model, scale);
        Screenshot clean;
        ASSERT_TRUE(renderer.Capture(&clean));
        const DrawnPixels drawn = FindDrawn(clean, expected.Grown(2));
        Box around = expected;
        if (meshed) {
            EXPECT_GT(drawn.count, std::max(50, expected.Width() * expected.Height() / 12))
                << "too little of the model's box is drawn";
            EXPECT_EQ(drawn.outside, 0) << "pixels drawn outside the box of the model's vertices";
            if (top) {
                EXPECT_GE(drawn.brightness, 40) << "the lit top is nearly black";
            }
            // From the side a flat part seen edge on may draw nothing, so there only the height is judged
            // (the top view judges the rest).
            Box allowed = Allowance(drawn.box);
            if (!top) allowed.x0 = -100000, allowed.x1 = 100000;
            for (std::size_t k = 0; k < tags.size(); ++k)
                EXPECT_TRUE(allowed.Holds(tags[k].first, tags[k].second))
                    << "tag frame " << k + 1 << " at (" << tags[k].first << ", " << tags[k].second
                    << ") lies outside the silhouette's box";
        } else {
            EXPECT_EQ(drawn.count, 0) << "a model without triangles drew pixels";
        }
        if (!tags.empty() && !meshed) {
            around = {static_cast<int>(tags[0].first), static_cast<int>(tags[0].second),
                      static_cast<int>(tags[0].first) + 1, static_cast<int>(tags[0].second) + 1};
            for (const auto& t : tags)
                around = {std::min(around.x0, static_cast<int>(t.first)),
                          std::min(around.y0, static_cast<int>(t.second)),
                          std::max(around.x1, static_cast<int>(t.first) + 1),
                          std::max(around.y1, static_cast<int>(t.second) + 1)};
        }
        if (top) {
            for (std::size_t k = 0; k < tags.size(); ++k) {
                const auto& next = tags[(k + 1) % tags.size()];
                if (tags.size() > 1)
                    modelsheet::DrawLine(&frame, tags[k].first, tags[k].second, next.first, next.second, 0xC8C8C8);
            }
            for (std::size_t k = 0; k < tags.size(); ++k)
                modelsheet::DrawDot(&frame, tags[k].first, tags[k].second, 3,
                                    modelsheet::OrderColour(static_cast<int>(k), static_cast<int>(tags.size())));
        } else {
            float x0, y, x1;
            renderer.Project(0, kShotHeight * scale, -400, &x0, &y);
            renderer.Project(0, kShotHeight * scale, 400, &x1, &y);
            for (float x = std::min(x0, x1); x < std::max(x0, x1); x += 6)
                modelsheet::DrawLine(&frame, x, y, x + 2, y, 0xFF6040);
        }
        const std::string what = top ? Format("above x%.2g, tags: ", scale) + std::to_string(tags.size())
                                     : Format("side x%.2g, shots' height dashed", scale);
        sheet->Place(row, top ? 1 : 2, frame, around.Grown(8), Label(renderer, what));
    }
}

// Play size with the boss texture at 1.0 and 1.25: the drawn width must grow by the scale.
void MidBossView(SheetRenderer& renderer, SheetModel& m, const Textures& textures, SheetImage* sheet, int row) {
    TextureResource* texture = textures.boss ? textures.boss : textures.model;
    Screenshot frames[2];
    DrawnPixels drawn[2];
    const float scales[2] = {1.0f, 1.25f};
    for (int i = 0; i < 2; ++i) {
        renderer.Begin(View::Top);
        renderer.DrawModel(m.instance.get(), texture, scales[i]);
        ASSERT_TRUE(renderer.Capture(&frames[i]));
        drawn[i] = FindDrawn(frames[i], Box{0, 0, frames[i].width, frames[i].height});
    }
    ASSERT_GT(drawn[0].count, 0);
    const float grown = static_cast<float>(drawn[1].box.Width()) / static_cast<float>(drawn[0].box.Width());
    EXPECT_NEAR(grown, 1.25f, 0.1f) << "the mid-boss scale must widen the model by a quarter";
    EXPECT_TRUE(textures.boss) << textures.bossName << " is not in the archive";
    sheet->Place(row, 3, frames[1], drawn[1].box.Grown(8), Label(renderer, "mid-boss x1.25, " + textures.bossName));
}

// DEATH from IDLE, a frame of it with its particles, then its particles must die out.
void DeathView(SheetRenderer& renderer, SheetModel& m, const ModelFileData& data, TextureResource* texture,
               SheetImage* sheet, int row) {
    const int death = m.model->FindAnimation("DEATH");
    if (death < 0) {
        sheet->PlaceLabel(row, 4, Label(renderer, "no DEATH", 0xFF909090));
        return;
    }
    bool bursts = false;  // an emitter whose window the death opens
    for (const ModelFileEmitter& e : data.emitters) bursts |= e.windowStart >= 99.0f && e.spawnDisabled == 0;
    m.instance->BlendTo(static_cast<std::uint16_t>(death), 0.3f);
    for (float t = 0; t < kDeathShown; t += kStep) PlayStep(renderer, m, texture);
    const unsigned live = m.instance->CountLiveParticles();
    renderer.Begin(View::Top);
    renderer.DrawModel(m.instance.get(), texture, 1.0f);
    renderer.DrawParticles();
    Screenshot frame;
    ASSERT_TRUE(renderer.Capture(&frame));
    const DrawnPixels drawn = FindDrawn(frame, Box{0, 0, frame.width, frame.height});
    if (bursts) {
        EXPECT_GT(live, 0u) << "DEATH opens a burst emitter but no particle lives";
    }
    float cleared = 0;
    while (m.instance->CountLiveParticles() > 0 && cleared < 4.0f) {
        PlayStep(renderer, m, texture);
        cleared += kStep;
    }
    EXPECT_EQ(m.instance->CountLiveParticles(), 0u)
        << "particles still live 4 s into DEATH: the enemy is never removed";
    sheet->Place(row, 4, frame, drawn.count ? drawn.box.Grown(8) : Box{462, 334, 562, 434},
                 Label(renderer, Format("DEATH +%.2g s, ", kDeathShown) + std::to_string(live) + " particles"));
}

void SheetRow(SheetRenderer& renderer, const std::string& name, SheetImage* sheet, int row) {
    ModelFileData data;
    ASSERT_TRUE(ReadModelFile(name, &data)) << "the file cannot be read as a model";
    SheetModel m(name);
    ASSERT_TRUE(m.model) << "the model cache cannot load it";
    ASSERT_TRUE(m.Start("IDLE")) << "no IDLE animation";
    ASSERT_GT(m.model->animations[m.model->FindAnimation("IDLE")].keyframeCount, 0) << "IDLE has no keyframes";
    const Textures textures(name);
    EXPECT_TRUE(textures.model) << textures.modelName << " is not in the archive";
    float lo[3], hi[3];
    const bool meshed = m.model->triangleCount > 0 && IdleBounds(data, lo, hi);
    if (!meshed)
        for (int a = 0; a < 3; ++a) lo[a] = -50, hi[a] = 50;

    // The enlarged views at IDLE's start: a scale that makes the model about 200 pixels across.
    renderer.Begin(View::Top);
    const Box play = renderer.ProjectBox(lo, hi);
    renderer.End();
    const float scale = std::clamp(200.0f / static_cast<float>(std::max(play.Width(), play.Height())), 1.0f, 8.0f);
    renderer.Begin(View::Top);
    renderer.DrawModel(m.instance.get(), textures.model, 1.0f);  // places the tags once before they are read
    renderer.End();
    EnlargedViews(renderer, m, textures, lo, hi, meshed, scale, sheet, row);
    if (MidBossModel(name)) {
        MidBossView(renderer, m, textures, sheet, row);
    } else {
        sheet->PlaceLabel(row, 3, Label(renderer, "not a mid-boss", 0xFF909090));
    }

    // Play size, IDLE running with its particles.
    for (float t = 0; t < kIdleShown; t += kStep) PlayStep(renderer, m, textures.model);
    renderer.Begin(View::Top);
    renderer.DrawModel(m.instance.get(), textures.model, 1.0f);
    renderer.DrawParticles();
    Screenshot frame;
    ASSERT_TRUE(renderer.Capture(&frame));
    sheet->Place(row, 0, frame, play.Grown(8), Label(renderer, name + Format(", IDLE %.2g s", kIdleShown), 0xFFFFD070));
    DeathView(renderer, m, data, textures.model, sheet, row);
}

TEST(ModelContactSheet, EveryModelLoadsDrawsInsideItsBoxWithItsTagsOnItAndDiesCleanly) {
    ASSERT_TRUE(enginedemo::StartEngineForScene(true, "Skyvorn models", SKYVORN_DATA_ARCHIVE));
    std::vector<std::string> written;
    {
        SheetRenderer renderer;
        ASSERT_TRUE(renderer.FontLoaded());
        const std::vector<std::string> models = ArchiveModels();
        ASSERT_FALSE(models.empty()) << "the archive holds no model";
        for (std::size_t first = 0; first < models.size(); first += kModelsPerSheet) {
            const int rows = static_cast<int>(std::min<std::size_t>(kModelsPerSheet, models.size() - first));
            SheetImage sheet(rows);
            for (int row = 0; row < rows; ++row) {
                SCOPED_TRACE(models[first + row]);
                SheetRow(renderer, models[first + row], &sheet, row);
            }
            const std::string path =
                std::string(SKYVORN_SHEET_DIR) + "/model_sheet_" + std::to_string(first / kModelsPerSheet + 1) + ".png";
            EXPECT_TRUE(sheet.Save(path)) << path;
            written.push_back(path);
        }
        std::printf("%zu models on the contact sheets:\n", models.size());
    }
    enginedemo::StopEngineForScene();
    for (const std::string& path : written) std::printf("  %s\n", path.c_str());
}

}  // namespace
