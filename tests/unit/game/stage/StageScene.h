// The stage tests' scene: a headless 1024 x 768 window with a recording device, an archive with
// every texture, sound and the font a stage takes plus the rocket's model, a screen fader, a
// stage built on them and a test player linked into it; and builders of enemies and shots.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/base/FastMath.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/ParticleSystem.h"
#include "platform/crt/CRand.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/imagefile/ImageFile.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/BonusVisual.h"
#include "projects/game/visuals/Bullet.h"
#include "projects/game/visuals/ScorePopup.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/font/FontTestSupport.h"
#include "tests/unit/game/support/RecordedScene.h"
#include "tests/unit/game/support/TestStagePlayer.h"
#include "tests/unit/model/AvrWriter.h"

namespace stagetest {

inline archive_fixtures::Bytes PngBytes() {
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    return imagefile::EncodePng(4, 4, rgba, true);
}

// A short 8-bit mono PCM WAVE image.
inline archive_fixtures::Bytes WaveBytes() {
    archive_fixtures::Bytes out;
    const std::uint32_t samples = 64;
    auto text = [&](const char* t) {
        out.insert(out.end(), t, t + 4);
    };
    text("RIFF");
    archive_fixtures::PutU32(out, 36 + samples);
    text("WAVE");
    text("fmt ");
    archive_fixtures::PutU32(out, 16);
    archive_fixtures::PutU16(out, 1);
    archive_fixtures::PutU16(out, 1);
    archive_fixtures::PutU32(out, 22050);
    archive_fixtures::PutU32(out, 22050);
    archive_fixtures::PutU16(out, 1);
    archive_fixtures::PutU16(out, 8);
    text("data");
    archive_fixtures::PutU32(out, samples);
    for (std::uint32_t i = 0; i < samples; ++i) out.push_back(static_cast<std::uint8_t>(128 + (i % 8) * 4));
    return out;
}

inline archive_fixtures::Bytes ModelBytes() {
    ModelFileData d = MakeSampleModel(3, 2, 2, false);
    AvrWriter w;
    w.File(d, {"unused"});
    return w.bytes;
}

// Every file a stage of index 0 takes from the caches (the music aside), and the rocket's model.
inline std::vector<std::string> StageFiles() {
    return {"shots.jpg",         "gui.png",         "napisy.png",  "shock.jpg",        "vorna_tex.jpg",
            "enemies.jpg",       "enemies_2.png",   "vorna.gly",   "player_shoot.wav", "player_hit.wav",
            "enemy_shoot_1.wav", "enemy_hit_1.wav", "explode.wav", "rocket.WAV",       "collect.wav",
            "appear.wav",        "danger.wav",      "poing.wav",   "shockwave.wav",    "wings.wav"};
}

inline void AddStageFiles(archive_fixtures::ZipBuilder& zip) {
    for (const std::string& name : StageFiles()) {
        if (name.size() > 4 && (name.substr(name.size() - 4) == ".wav" || name.substr(name.size() - 4) == ".WAV")) {
            zip.Add(name, WaveBytes(), 0);
        } else if (name == "vorna.gly") {
            zip.Add(name, fonttest::GlyBytes({fonttest::PageSpec{}}, 4, 4), 0);
        } else {
            zip.Add(name, PngBytes(), 0);
        }
    }
    zip.Add("missile.avr2", ModelBytes(), 0);
}

// An active enemy standing at (x, z) with a circle of `radius` and `hp` hit points.
inline Enemy* StandingEnemy(float x, float z, float radius, std::int32_t hp, std::int32_t list = ObjectList::Enemies) {
    auto* enemy = new Enemy(new FixedMover(x, 0.0f, z), nullptr, nullptr, new CircleCollider(radius), hp, list, 0);
    enemy->active = 1;
    return enemy;
}

// A pickup of `kind` standing at (x, z).
inline Enemy* StandingPickup(float x, float z, std::uint8_t kind) {
    auto* pickup = new Enemy(new FixedMover(x, 0.0f, z), new BonusVisual(kind, 0), nullptr, new CircleCollider(20.0f),
                             1, ObjectList::Pickups, 0);
    pickup->active = 1;
    return pickup;
}

class StageScene : public ::testing::Test {
protected:
    void SetUp() override {
        D3D9DefaultTestConfig(&config);
        config.recordVertexData = recordVertexData;
        ASSERT_NO_FATAL_FAILURE(gametest::OpenRecordedDevice(config, "stage test", 1024, 768, &window));
        ASSERT_EQ(GetDevice()->BeginScene(), D3D_OK);
        FillRandomTables(1234);
        crt::srand(1);
        ArchiveManager::DestroyInstance();
        archive_fixtures::ZipBuilder zip;
        AddStageFiles(zip);
        AddArchiveFiles(zip);
        ArchiveManager::Instance()->Mount(scratch.Write("data.vrk", zip.Build()), 1);
        fader = new ScreenFader;
        stage = std::make_unique<Stage>(0, 0);
        fader->mode = FaderMode::Idle;  // past the stage's fade-in, so that flashes show
        player = new TestStagePlayer;
        stage->player = player;
        stage->AddObject(player);
        std::memset(&input, 0, sizeof(input));
    }

    void TearDown() override {
        stage.reset();
        delete fader;
        g_CurrentBoss = nullptr;
        ClearScorePopups();
        gametest::CloseRecordedScene(window, "stage test");
    }

    // What a scene of its own adds to the archive before it is mounted (nothing here).
    virtual void AddArchiveFiles(archive_fixtures::ZipBuilder&) {}

    int CountList(std::int32_t list) {
        int count = 0;
        for (GameObject* o = stage->lists[list]; o; o = o->next) ++count;
        return count;
    }
    int Sounds(std::int32_t slot) { return stage->soundRequests[slot]; }

    // Points the cursor at the world point (x, z) of the bullets' plane.
    void AimAt(float x, float z) {
        D3DXMATRIX view;
        stage->camera.GetViewMatrix(&view);
        D3DXVECTOR3 screen;
        const D3DXVECTOR3 world(x, Stage::AimPlaneHeight, z);
        D3DXVec3Project(&screen, &world, &stage->viewport, &stage->projection, &view, nullptr);
        stage->cursorX = screen.x;
        stage->cursorY = screen.y;
    }

    D3D9TestConfig config;
    bool recordVertexData = false;  // set before SetUp to keep the vertices of every draw
    HWND window = nullptr;
    archive_fixtures::ScratchFolder scratch;
    ScreenFader* fader = nullptr;
    std::unique_ptr<Stage> stage;
    TestStagePlayer* player = nullptr;  // owned by the stage's PlayerSide list
    InputState input;
};

}  // namespace stagetest
