// The first stage's enemies as baked. Models: the hit outline (tag frames 1..n) is a simple polygon whose
// corners lie on the hull in every frame IDLE plays; the shots, which fly at y 12.5 and are depth-tested,
// leave every gun clear of the hull, also at the mid-boss scale (which fires from the model's origin); and
// the death opens one explosion. Textures: the cells stay within the albedo the lighting expects, hulls
// look alike on both sides, the boss livery is darker with a hotter glow, and the boss parts are painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/model/ModelFile.h"
#include "platform/d3dx9/ImageDecoder.h"

namespace {

std::vector<char> ReadStaged(const std::string& name) {
    std::ifstream file(std::string(SKYVORN_DATA_STAGING) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool LoadModel(const std::string& name, ModelFileData* out) {
    const std::vector<char> bytes = ReadStaged(name);
    return !bytes.empty() && ParseModelFile(bytes.data(), bytes.size(), out);
}

struct Point {
    float x, z;
};

float Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

bool SegmentsCross(Point a, Point b, Point c, Point d) {
    const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

float Area(const std::vector<Point>& p) {
    float area = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point a = p[i], b = p[(i + 1) % p.size()];
        area += a.x * b.z - b.x * a.z;
    }
    return std::fabs(area) * 0.5f;
}

// The point lies under (or over) a triangle of the frame, seen from above.
bool OnHull(const ModelFileData& m, const ModelFileFrame& f, Point p) {
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        Point c[3];
        for (int k = 0; k < 3; ++k) c[k] = {f.vertices[m.indices[t + k] * 6], f.vertices[m.indices[t + k] * 6 + 2]};
        const float d1 = Cross(c[0], c[1], p), d2 = Cross(c[1], c[2], p), d3 = Cross(c[2], c[0], p);
        const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
        if (!(negative && positive)) return true;
    }
    return false;
}

// The mesh frames IDLE plays.
std::vector<int> IdleFrames(const ModelFileData& m) {
    std::vector<int> frames;
    for (const ModelFileAnimation& a : m.animations)
        if (a.name == "IDLE")
            for (const ModelKeyframe& k : a.keyframes) frames.push_back(k.meshFrame);
    return frames;
}

// The highest vertex within `radius` of (x, z), seen from above.
float HighestNear(const ModelFileFrame& f, float x, float z, float radius) {
    float top = -1e9f;
    for (std::size_t i = 0; i + 5 < f.vertices.size(); i += 6)
        if (std::hypot(f.vertices[i] - x, f.vertices[i + 2] - z) < radius) top = std::max(top, f.vertices[i + 1]);
    return top;
}

struct EnemyModel {
    const char* file;
    int outline;            // tag frames 1..outline form the hit polygon (0: a circle collider)
    std::vector<int> guns;  // tag frames the weapons fire from
    bool midBoss;           // also drawn at 1.25, firing from the origin
    float width, length;    // the size the model is made to
};

const EnemyModel kEnemies[] = {
    {"fighter.avr2", 3, {1}, true, 44, 48},
    {"ceptor.avr2", 0, {1, 2}, false, 44, 44},
    {"bird.avr2", 8, {1, 2, 8}, true, 96, 56},
    {"rabbit.avr2", 7, {2, 7}, true, 72, 76},
};

TEST(Stage1EnemyModels, OutlinesAreSimplePolygonsOnTheHullInEveryIdleFrame) {
    for (const EnemyModel& e : kEnemies) {
        SCOPED_TRACE(e.file);
        ModelFileData m;
        ASSERT_TRUE(LoadModel(e.file, &m));
        const std::vector<int> frames = IdleFrames(m);
        ASSERT_FALSE(frames.empty());
        for (int frame : frames) {
            const ModelFileFrame& f = m.frames[frame];
            // The size: the box of the rest frame's vertices from above.
            float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
            for (std::size_t i = 0; i + 5 < f.vertices.size(); i += 6) {
                lo[0] = std::min(lo[0], f.vertices[i]), hi[0] = std::max(hi[0], f.vertices[i]);
                lo[1] = std::min(lo[1], f.vertices[i + 2]), hi[1] = std::max(hi[1], f.vertices[i + 2]);
            }
            EXPECT_NEAR(hi[0] - lo[0], e.width, e.width * 0.08f) << "width in frame " << frame;
            EXPECT_NEAR(hi[1] - lo[1], e.length, e.length * 0.08f) << "length in frame " << frame;
            if (e.outline == 0) continue;
            ASSERT_GE(f.tags.size(), static_cast<std::size_t>(e.outline));
            std::vector<Point> polygon;
            for (int k = 0; k < e.outline; ++k) polygon.push_back({f.tags[k].position[0], f.tags[k].position[2]});
            for (int k = 0; k < e.outline; ++k)
                EXPECT_TRUE(OnHull(m, f, polygon[k])) << "tag frame " << k + 1 << " is off the hull in frame " << frame;
            const std::size_t n = polygon.size();
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 2; j < n; ++j) {
                    if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
                    EXPECT_FALSE(SegmentsCross(polygon[i], polygon[(i + 1) % n], polygon[j], polygon[(j + 1) % n]))
                        << "outline edges " << i + 1 << " and " << j + 1 << " cross in frame " << frame;
                }
            // The outline covers the body, not a sliver of it.
            EXPECT_GT(Area(polygon), 0.3f * e.width * e.length) << "frame " << frame;
        }
    }
}

TEST(Stage1EnemyModels, GunsAndTheMidBossOriginStayClearOfTheShotsPlane) {
    constexpr float kShotPlane = 10.0f;  // shots fly at 12.5; hull tops near a muzzle stay below 10
    for (const EnemyModel& e : kEnemies) {
        SCOPED_TRACE(e.file);
        ModelFileData m;
        ASSERT_TRUE(LoadModel(e.file, &m));
        for (int frame : IdleFrames(m)) {
            const ModelFileFrame& f = m.frames[frame];
            for (int gun : e.guns) {
                ASSERT_LE(static_cast<std::size_t>(gun), f.tags.size());
                const float* p = f.tags[gun - 1].position;
                EXPECT_LE(HighestNear(f, p[0], p[2], 8.0f), kShotPlane) << "gun at tag frame " << gun;
                EXPECT_LE(p[1], kShotPlane) << "gun at tag frame " << gun;
            }
            if (e.midBoss) EXPECT_LE(HighestNear(f, 0, 0, 10.0f) * 1.25f, kShotPlane) << "mid-boss origin";
        }
    }
}

TEST(Stage1EnemyModels, DeathOpensOneExplosionThatDiesOutQuickly) {
    for (const EnemyModel& e : kEnemies) {
        SCOPED_TRACE(e.file);
        ModelFileData m;
        ASSERT_TRUE(LoadModel(e.file, &m));
        float deathStart = -1;
        for (const ModelFileAnimation& a : m.animations)
            if (a.name == "DEATH") deathStart = a.clockStart;
        ASSERT_GT(deathStart, 0.0f);
        float sparks = 0, glows = 0, fire = 0, longest = 0;
        int continuous = 0;
        for (const ModelFileEmitter& em : m.emitters) {
            if (em.windowStart <= deathStart && em.windowEnd > deathStart) {
                EXPECT_EQ(em.rate, 0.0f) << em.name << ": an explosion bursts once";
                const int texture = em.textureRow * 10 + em.textureColumn;
                (texture == 13 ? sparks : texture == 11 ? glows : texture == 20 ? fire : longest) += em.burst;
                longest = std::max(longest, em.lifeBase + em.lifeRange);
            } else {
                ++continuous;
                EXPECT_GT(em.rate, 0.0f) << em.name;
                EXPECT_LE(em.rate * (em.lifeBase + em.lifeRange), 40.0f) << em.name << ": too many live particles";
            }
        }
        EXPECT_GE(sparks, 30.0f);
        EXPECT_GE(glows, 3.0f);
        EXPECT_GE(fire, 8.0f);
        EXPECT_LE(longest, 1.0f) << "a long explosion holds the dead enemy in the lists";
        EXPECT_GE(continuous, 1) << "every stage-1 enemy glows somewhere while it flies";
    }
}

// A decoded texture with luminance access (0..1).
struct Texture {
    d3dx9::DecodedImage image;
    int Width() const { return static_cast<int>(image.header.width); }
    int Height() const { return static_cast<int>(image.header.height); }
    const std::uint8_t* At(int x, int y) const {
        return &image.pixels[(static_cast<std::size_t>(y) * Width() + x) * 4];
    }
    float Luminance(int x, int y) const {
        const std::uint8_t* p = At(x, y);  // B, G, R, A
        return (0.114f * p[0] + 0.587f * p[1] + 0.299f * p[2]) / 255.0f;
    }
};

bool LoadTexture(const std::string& name, Texture* out) {
    const std::vector<char> bytes = ReadStaged(name);
    return !bytes.empty() && d3dx9::DecodeImage(bytes.data(), bytes.size(), &out->image);
}

// Statistics of a rectangle of 64-pixel cells, 2 texels in from its border (where the models sample).
struct CellStats {
    float mean = 0, dark = 0, spread = 0, mirror = 0;  // dark: the 1st percentile; mirror: mean |L - L(mirrored)|
};
CellStats Stats(const Texture& t, int column, int row, int width = 1, int height = 1) {
    std::vector<float> values;
    float mirror = 0;
    const int x0 = column * 64 + 2, x1 = (column + width) * 64 - 2, y0 = row * 64 + 2, y1 = (row + height) * 64 - 2;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            values.push_back(t.Luminance(x, y));
            mirror += std::fabs(t.Luminance(x, y) - t.Luminance(x0 + x1 - 1 - x, y));
        }
    CellStats s;
    for (float v : values) s.mean += v;
    s.mean /= static_cast<float>(values.size());
    for (float v : values) s.spread += (v - s.mean) * (v - s.mean);
    s.spread = std::sqrt(s.spread / static_cast<float>(values.size()));
    s.mirror = mirror / static_cast<float>(values.size());
    std::sort(values.begin(), values.end());
    s.dark = values[values.size() / 100];
    return s;
}

struct CellCheck {
    const char* what;
    int column, row, size;  // size 1: a cell, 2: a 2 x 2 decal
    bool symmetric;         // hull cells spread over mirrored parts
};
const CellCheck kLiveryCells[] = {
    {"hull", 0, 0, 1, true},     {"dark hull", 1, 0, 1, true}, {"accent", 2, 0, 1, true},  {"trim", 3, 0, 1, true},
    {"plating", 4, 0, 1, true},  {"belly", 5, 0, 1, false},    {"skin", 0, 1, 1, false},   {"membrane", 1, 1, 1, true},
    {"crystal", 2, 1, 1, true},  {"stripes", 3, 1, 1, true},   {"vents", 4, 1, 1, true},   {"nozzle", 5, 1, 1, true},
    {"decal 0", 0, 2, 2, false}, {"decal 1", 2, 2, 2, true},   {"decal 2", 4, 2, 2, true}, {"decal 3", 6, 2, 2, true},
};

TEST(Stage1EnemyTextures, CellsKeepTheirAlbedoAndTheBossLiveryIsDarkerWithAHotterGlow) {
    Texture stage, boss;
    ASSERT_TRUE(LoadTexture("enemies.jpg", &stage));
    ASSERT_TRUE(LoadTexture("enemies_boss.jpg", &boss));
    for (const Texture* t : {&stage, &boss}) {
        EXPECT_EQ(t->Width(), 512);
        EXPECT_EQ(t->Height(), 512);
    }
    float stageHull = 0, bossHull = 0;
    for (const CellCheck& c : kLiveryCells)
        for (const Texture* t : {&stage, &boss}) {
            SCOPED_TRACE(std::string(c.what) + (t == &boss ? " (boss livery)" : ""));
            const CellStats s = Stats(*t, c.column, c.row, c.size, c.size);
            // The game lights the cells: no black that a hit flash cannot lift, no white that burns out.
            EXPECT_GE(s.dark, 0.15f);
            EXPECT_GE(s.mean, t == &boss ? 0.28f : 0.33f);
            EXPECT_LE(s.mean, 0.82f);
            EXPECT_GT(s.spread, 0.01f) << "a flat cell";
            if (c.symmetric) EXPECT_LE(s.mirror, 0.03f) << "not the same on both sides";
            if (c.row == 0 && c.column < 6) (t == &boss ? bossHull : stageHull) += s.mean;
        }
    EXPECT_LT(bossHull, stageHull * 0.92f) << "the mid-boss livery must be darker";

    // Glow: a bright centre in both, hotter (nearer white) in the boss livery; the eye is dark round a hot pupil.
    const CellStats stageGlow = Stats(stage, 6, 0), bossGlow = Stats(boss, 6, 0);
    EXPECT_GT(stage.Luminance(6 * 64 + 32, 32), 0.8f);
    EXPECT_GT(boss.Luminance(6 * 64 + 32, 32), stage.Luminance(6 * 64 + 32, 32));
    EXPECT_GT(stageGlow.mean, 0.5f);
    auto redness = [](const Texture& t, int x, int y) {  // red over green at a point
        const std::uint8_t* p = t.At(x, y);
        return static_cast<float>(p[2]) / std::max(1.0f, static_cast<float>(p[1]));
    };
    EXPECT_GT(redness(boss, 6 * 64 + 4, 32), redness(stage, 6 * 64 + 4, 32))
        << "the boss glow runs deeper red at its rim";
    EXPECT_GE(bossGlow.mean, stageGlow.mean * 0.9f);
    for (const Texture* t : {&stage, &boss}) {
        EXPECT_GT(t->Luminance(7 * 64 + 32, 32), 0.5f) << "the eye's pupil";
        EXPECT_LT(t->Luminance(7 * 64 + 4, 4), 0.3f) << "the eye's dark rim";
    }
}

TEST(Stage1EnemyTextures, BossPartsArePaintedAndTheirShapesRead) {
    Texture boss, stage;
    ASSERT_TRUE(LoadTexture("enemies_boss.jpg", &boss));
    ASSERT_TRUE(LoadTexture("enemies.jpg", &stage));
    for (int row : {4, 6})
        for (int panel = 0; panel < 4; ++panel) {
            SCOPED_TRACE("boss panel at row " + std::to_string(row) + ", panel " + std::to_string(panel));
            const CellStats s = Stats(boss, panel * 2, row, 2, 2);
            EXPECT_GT(s.spread, 0.03f) << "not painted";
            EXPECT_GE(s.dark, 0.15f);
        }
    // The eye (B4 1): a hot amber-red pupil in a dark rim.
    const std::uint8_t* pupil = boss.At(2 * 64 + 64, 4 * 64 + 64);
    EXPECT_GT(pupil[2], 200);             // red
    EXPECT_GT(pupil[2], pupil[0] + 100);  // far more red than blue
    EXPECT_LT(boss.Luminance(2 * 64 + 4, 4 * 64 + 64), 0.3f);
    // The vents (B4 2) glow between dark slats: both extremes in one panel.
    const CellStats vents = Stats(boss, 4, 4, 2, 2);
    EXPECT_GT(vents.spread, 0.15f);
    // The gond's blades (B6 0) are not round-symmetric: a turn of half a blade (of six) changes them.
    float change = 0;
    for (int r = 20; r < 60; r += 4)
        for (int a = 0; a < 36; ++a) {
            const float angle = a * 6.2831853f / 36, turned = angle + 6.2831853f / 12;
            auto at = [&](float phi) {
                return boss.Luminance(64 + static_cast<int>(r * std::cos(phi)),
                                      6 * 64 + 64 + static_cast<int>(r * std::sin(phi)));
            };
            change += std::fabs(at(angle) - at(turned));
        }
    EXPECT_GT(change / (10 * 36), 0.04f) << "the blades would not show their spin";
    // Rows 4-7 of the ordinary atlas carry no boss parts.
    EXPECT_LT(Stats(stage, 0, 4, 8, 4).spread, 0.02f);
}

}  // namespace
