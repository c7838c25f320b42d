// The visual tests' scene: a headless window with a recording device that keeps the vertices of
// every draw, a stage, seeded random tables, an archive of small models and a texture, and a
// player that records what pickups do to it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/ParticleSystem.h"
#include "platform/crt/CRand.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/imagefile/ImageFile.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/PickupReceiver.h"
#include "projects/game/visuals/ScorePopup.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/support/RecordedScene.h"
#include "tests/unit/model/AvrWriter.h"

namespace visualtest {

// A player that keeps what it is told: its messages and the values a pickup sets.
class TestPlayer : public GameObject, public PickupReceiver {
public:
    float health = 12.0f;
    float energy = 7.0f;
    std::int32_t gunLevel = 1;
    std::int32_t score = 0;
    float powerUpTimers[PowerUpTimer::Count] = {-1.0f, -1.0f, -1.0f};
    struct Message {
        std::int32_t message, param;
    };
    std::vector<Message> messages;
    struct Score {
        std::int32_t points;
        float x, y, z;
    };
    std::vector<Score> scores;

    // Back to the values above, nothing recorded.
    void Reset() {
        health = 12.0f;
        energy = 7.0f;
        gunLevel = 1;
        score = 0;
        for (float& t : powerUpTimers) t = -1.0f;
        messages.clear();
        scores.clear();
    }

    bool Update(double, const InputState*) override { return true; }
    bool Draw() override { return true; }
    std::uint8_t GetGroup() override { return ObjectGroup::Player; }
    std::int32_t GetListIndex() override { return ObjectList::PlayerSide; }
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void*) override {
        messages.push_back({message, param});
        return 0;
    }
    void AddScore(std::int32_t points, float x, float y, float z) override {
        score += points;
        scores.push_back({points, x, y, z});
    }
    void SetHealth(float value) override { health = value; }
    void SetEnergy(float value) override { energy = value; }
    void RaiseGunLevel() override { ++gunLevel; }
    void SetPowerUpTimer(std::int32_t timer, float seconds) override { powerUpTimers[timer] = seconds; }
};

// One recorded vertex of a world quad.
struct Corner {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};

inline std::vector<Corner> CornersOf(const D3D9RecordedDraw& draw) {
    std::vector<Corner> corners(draw.vertexData.size() / sizeof(WorldVertex));
    if (!corners.empty()) std::memcpy(corners.data(), draw.vertexData.data(), corners.size() * sizeof(WorldVertex));
    return corners;
}

// The bytes of a small ".avr2": one triangle, two frames, `tags` tags, "IDLE" and, when asked,
// "DEATH"; with `particleLife` above 0 an emitter at tag 1 of that particle lifetime.
inline archive_fixtures::Bytes ModelBytes(std::uint8_t tags, bool death, float particleLife) {
    ModelFileData d = MakeSampleModel(3, 2, tags, particleLife > 0.0f);
    if (death) {
        ModelFileAnimation dying = d.animations[0];
        dying.name = "DEATH";
        dying.events.clear();
        d.animations.push_back(dying);
        d.header.animationCount = 2;
    }
    if (particleLife > 0.0f) {
        ModelFileEmitter& e = d.emitters[0];
        e.lifeBase = particleLife;
        e.rate = 50.0f;
        e.windowStart = 0.0f;
        e.windowEnd = 100.0f;
        e.affectors.clear();
        e.originTag = 1;
        e.directionTag = 1;
    }
    AvrWriter w;
    w.File(d, {"unused"});
    return w.bytes;
}

inline archive_fixtures::Bytes PngBytes() {
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    return imagefile::EncodePng(4, 4, rgba, true);
}

class VisualScene : public ::testing::Test {
protected:
    void SetUp() override {
        D3D9DefaultTestConfig(&config);
        config.recordVertexData = true;
        ASSERT_NO_FATAL_FAILURE(gametest::OpenRecordedDevice(config, "visual test", 640, 480, &window));
        ASSERT_EQ(GetDevice()->BeginScene(), D3D_OK);  // draws are recorded inside a scene
        FillRandomTables(1234);
        crt::srand(1);
        ArchiveManager::DestroyInstance();
        archive_fixtures::ZipBuilder zip;
        zip.Add("plain.avr2", ModelBytes(4, true, 0.0f), 0);
        zip.Add("nodeath.avr2", ModelBytes(4, false, 0.0f), 0);
        zip.Add("smoky.avr2", ModelBytes(4, true, 0.5f), 0);
        zip.Add("outline.avr2", ModelBytes(6, true, 0.0f), 0);
        zip.Add("skin.png", PngBytes(), 0);
        zip.Add("boss.png", PngBytes(), 0);
        zip.Add("broken.avr2", archive_fixtures::Bytes{1, 2, 3}, 0);
        ArchiveManager::Instance()->Mount(scratch.Write("data.vrk", zip.Build()), 1);
        stage = std::make_unique<Stage>(0, 0);
        player = new TestPlayer;
        stage->player = player;
        stage->AddObject(player);
    }

    void TearDown() override {
        stage.reset();
        ClearScorePopups();
        gametest::CloseRecordedScene(window, "visual test");
    }

    const D3D9Recording& Recording() { return *D3D9GetRecording(GetDevice()); }
    void ClearRecording() { D3D9ClearRecording(GetDevice()); }
    DWORD RenderState(D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        GetDevice()->GetRenderState(state, &value);
        return value;
    }

    D3D9TestConfig config;
    HWND window = nullptr;
    archive_fixtures::ScratchFolder scratch;
    std::unique_ptr<Stage> stage;
    TestPlayer* player = nullptr;  // owned by the stage's PlayerSide list
};

}  // namespace visualtest
