// Fixture of the player tests: a recording device, an archive holding small stand-ins of the four
// player models (any of them can be left out or damaged), a stage whose reported collisions are
// recorded, and keyboard input built per frame.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/Input.h"
#include "engine/model/ModelCache.h"
#include "platform/crt/CRand.h"
#include "platform/dinput/DirectInput8.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ScorePopup.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/model/ModelTestSupport.h"

namespace playertest {

// Model-space positions of the creature's 15 tags (tag frame k = model tag k - 1): the seat at
// frame 3, the pods at 6 and 14, and an outline around wings, tail and beak.
inline const float kCreatureTags[15][3] = {
    {-26, 2, -8}, {50, 2, -7}, {0, 8, 3},   {-6, 3, 12}, {-18, 3, 11}, {-26, 1, 5}, {-50, 2, -7}, {-6, 2, -12},
    {-4, 1, -27}, {4, 1, -27}, {6, 2, -12}, {26, 2, -8}, {40, 2, 3},   {26, 1, 5},  {0, 3, 40},
};

// The creature: two mesh frames with the tags above in both, IDLE and UP flapping between them,
// DOWN and DEATH holding a pose, and three emitters (two trails and a third).
inline ModelFileData CreatureData(std::uint8_t tags = 15, std::uint8_t emitters = 3,
                                  std::vector<std::string> animations = {"IDLE", "UP", "DOWN", "DEATH"}) {
    ModelFileData d = MakeSampleModel(3, 2, tags, false);
    for (ModelFileFrame& frame : d.frames) {
        for (std::uint8_t t = 0; t < tags; ++t) {
            frame.tags[t] = ModelTag{{kCreatureTags[t][0], kCreatureTags[t][1], kCreatureTags[t][2]}, {0, 0, 0, 1}};
        }
    }
    d.animations.clear();
    for (const std::string& name : animations) {
        ModelFileAnimation a;
        a.name = name;
        if (name == "DOWN" || name == "DEATH") {
            a.keyframes = {MakeKeyframe(1, -1.0f)};
        } else {
            a.keyframes = {MakeKeyframe(0, 0.25f), MakeKeyframe(1, 0.25f)};
        }
        d.animations.push_back(a);
    }
    d.header.animationCount = static_cast<std::uint16_t>(d.animations.size());
    for (std::uint8_t i = 0; i < emitters; ++i) {
        ModelFileEmitter e = PlainEmitter();
        e.name = "emitter" + std::to_string(i);
        e.rate = 20.0f;
        e.originTag = tags;
        d.emitters.push_back(e);
    }
    d.header.emitterCount = emitters;
    return d;
}

// A rider, pod or gun: one mesh frame, one tag, an IDLE pose.
inline ModelFileData PieceData() {
    ModelFileData d = MakeSampleModel(3, 1, 1, false);
    d.animations[0].keyframes = {MakeKeyframe(0, -1.0f)};
    return d;
}

inline archive_fixtures::Bytes FileBytes(const ModelFileData& d) {
    AvrWriter w;
    w.File(d);
    return w.bytes;
}

inline const char* const kPieceFiles[] = {"pteranodon.avr2", "stand1.avr2", "gun1.avr2", "rocket1.avr2"};

}  // namespace playertest

class PlayerTest : public ModelDeviceTest {
protected:
    void SetUp() override {
        ModelDeviceTest::SetUp();
        CreateDevice();
        crt::srand(1);
        ArchiveManager::DestroyInstance();
        stage = std::make_unique<Stage>(0, 0);
        stage->collisionHandler = [this](GameObject* other, GameObject* self) {
            collisions.emplace_back(other, self);
        };
        std::memset(&input, 0, sizeof input);
    }
    void TearDown() override {
        stage.reset();  // deletes a listed player
        owned.reset();
        ClearScorePopups();
        ArchiveManager::Instance()->ReleaseCachedResources();
        ArchiveManager::DestroyInstance();
        ParticleSystem::DestroyInstance();
        ModelDeviceTest::TearDown();
    }

    // Mounts the four player models, with `replaced` files given other bytes (empty: left out).
    void MountModels(std::vector<std::pair<std::string, archive_fixtures::Bytes>> replaced = {},
                     std::set<std::string> leftOut = {}) {
        archive_fixtures::ZipBuilder zip;
        for (const char* file : playertest::kPieceFiles) {
            if (leftOut.count(file)) continue;
            archive_fixtures::Bytes bytes = playertest::FileBytes(
                std::string(file) == "pteranodon.avr2" ? playertest::CreatureData() : playertest::PieceData());
            for (auto& [name, content] : replaced)
                if (name == file) bytes = content;
            zip.Add(file, bytes, 0);
        }
        ArchiveManager::Instance()->Mount(scratch.Write("data.vrk", zip.Build()), 1);
    }

    // A player from the profile, owned by the test (not listed).
    Player* MakePlayer(ProfileRecord record = {}) {
        owned = std::make_unique<Player>(std::move(record));
        return owned.get();
    }
    // A player listed in the stage's PlayerSide list, as in play.
    Player* MakeListedPlayer(ProfileRecord record = {}) {
        auto* player = new Player(std::move(record));
        stage->AddObject(player);
        stage->player = player;
        return player;
    }

    // The next frame's keys: `held` are down, those of them not held in the previous frame went down now.
    void Keys(std::initializer_list<BYTE> held) {
        BYTE before[256];
        std::memcpy(before, input.keys, sizeof before);
        std::memset(input.keys, 0, sizeof input.keys);
        for (BYTE key : held) input.keys[key] = KeyHeld | ((before[key] & KeyHeld) ? 0 : KeyPressed);
    }
    // `frames` updates of `dt` each with the current input.
    void Run(Player* player, int frames, double dt) {
        for (int i = 0; i < frames; ++i) player->Update(dt, &input);
    }

    InputState input;
    std::unique_ptr<Stage> stage;
    std::unique_ptr<Player> owned;
    std::vector<std::pair<GameObject*, GameObject*>> collisions;
    archive_fixtures::ScratchFolder scratch;
};
