// The scene of the content tests on the game's own data (the built data.vrk, a copy mounted per
// test program): a recording device, seeded random tables, a stage of a chosen index at
// difficulty 0 with a player that only answers its position. And the check that enemies take
// their hit outlines and muzzles from their models' tags.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/RenderDevice.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelInstance.h"
#include "platform/crt/CRand.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/Polygon.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ModelVisual.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/support/GameTestSupport.h"
#include "tests/unit/game/support/RecordedScene.h"

namespace contentdata {

// An enemy built from its model: `outlined` when its hit shape is the model's outline polygon.
struct TaggedEnemy {
    const char* model;
    std::function<Enemy*()> build;
    bool outlined;
};

class DataScene : public ::testing::Test {
protected:
    explicit DataScene(std::int32_t stageIndex = 0) : stageIndex(stageIndex) {}

    void SetUp() override {
        D3D9DefaultTestConfig(&config);
        ASSERT_NO_FATAL_FAILURE(gametest::OpenRecordedDevice(config, "content data test", 640, 480, &window));
        ASSERT_EQ(GetDevice()->BeginScene(), D3D_OK);
        FillRandomTables(1234);
        crt::srand(1);
        ArchiveManager::DestroyInstance();
        ASSERT_NO_FATAL_FAILURE(gametest::MountArchiveCopy(scratch, SKYVORN_DATA_ARCHIVE));
        stage = std::make_unique<Stage>(stageIndex, 0);
        player = new FakePlayer(0.0f, -300.0f);
        stage->player = player;
        stage->AddObject(player);
    }
    void TearDown() override {
        stage.reset();
        g_CurrentBoss = nullptr;
        gametest::CloseRecordedScene(window, "content data test");
    }

    static bool InData(const char* model) { return ArchiveManager::Instance()->FindEntry(model) != nullptr; }
    int CountShots() const {
        int shots = 0;
        for (GameObject* o = stage->lists[ObjectList::EnemyShots]; o; o = o->next) ++shots;
        return shots;
    }

    // Every outlined enemy gets its polygon from its model and the polygon surrounds the enemy
    // once drawn; every weapon's mount is a tag of the model, and each fires within a few
    // seconds. Returns the models the data does not hold (their enemies are not checked).
    std::string CheckTaggedEnemies(const std::vector<TaggedEnemy>& cases) {
        std::string missing;
        for (const TaggedEnemy& c : cases) {
            SCOPED_TRACE(c.model);
            if (!InData(c.model)) {
                missing += std::string(" ") + c.model;
                continue;
            }
            stage->ClearList(ObjectList::EnemyShots);
            std::unique_ptr<Enemy> enemy(c.build());
            enemy->mover.reset(new FixedMover(0.0f, 0.0f, 100.0f));  // held in place while it fires
            auto* visual = dynamic_cast<ModelVisual*>(enemy->visual.get());
            EXPECT_NE(visual, nullptr);
            if (!visual) continue;
            EXPECT_NE(visual->look.model, nullptr) << "the model loads";
            auto* polygon = dynamic_cast<PolygonCollider*>(enemy->collider.get());
            EXPECT_EQ(polygon != nullptr, c.outlined);
            std::vector<int> fired(enemy->weapons.size(), 0);
            for (int frame = 0; frame < 600; ++frame) {
                enemy->Draw();
                const int before = CountShots();
                enemy->Update(1.0 / 100.0, nullptr);
                // Volleys of one frame come from whichever weapons were due; count per weapon by timer.
                if (CountShots() > before) {
                    for (std::size_t w = 0; w < enemy->weapons.size(); ++w) {
                        if (enemy->weapons[w].timer == 0.0f) ++fired[w];
                    }
                }
            }
            for (std::size_t w = 0; w < enemy->weapons.size(); ++w) {
                EXPECT_NE(visual->GetTag(enemy->weapons[w].mount), nullptr) << "mount of weapon " << w;
                EXPECT_GT(fired[w], 0) << "weapon " << w << " fired";
            }
            if (polygon) {
                EXPECT_GT(polygon->polygon->maxX - polygon->polygon->minX, 4.0f);
                EXPECT_GT(polygon->polygon->maxZ - polygon->polygon->minZ, 4.0f);
                EXPECT_TRUE(enemy->TestPoint(0.0f, 100.0f, 0, nullptr)) << "the outline surrounds the enemy";
                EXPECT_FALSE(enemy->TestPoint(0.0f, 400.0f, 0, nullptr));
            }
        }
        return missing;
    }

    // The scene's stage holds one reference on each of `names` (two on `heldModel`, which the
    // check holds first as an enemy in play would); a second preload of the stage's assets adds
    // one more each and its release gives back exactly those. Returns the names the data does not
    // hold (not checked beyond staying absent).
    std::string CheckPreloadAndRelease(const std::vector<std::string>& names, const char* heldModel = nullptr) {
        auto counts = [&] {
            std::map<std::string, int> out;
            for (const std::string& name : names) {
                ArchiveEntry* entry = ArchiveManager::Instance()->FindEntry(name);
                out[name] = !entry ? -1 : entry->resource ? static_cast<int>(entry->refCount) : 0;
            }
            return out;
        };
        Model* held = heldModel && InData(heldModel) ? ModelCache::Acquire(heldModel) : nullptr;
        const std::map<std::string, int> before = counts();
        PreloadStageAssets(stageIndex);
        const std::map<std::string, int> during = counts();
        std::string missing;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            if (before.at(name) < 0) {
                missing += " " + name;
                EXPECT_EQ(during.at(name), -1);
            } else {
                EXPECT_EQ(before.at(name), held && name == heldModel ? 2 : 1) << "held by the stage";
                EXPECT_EQ(during.at(name), before.at(name) + 1) << "one reference more";
            }
        }
        ReleaseStageAssets(stageIndex);
        EXPECT_EQ(counts(), before);
        if (held) ModelCache::Release(held);
        return missing;
    }

    std::int32_t stageIndex;
    D3D9TestConfig config;
    HWND window = nullptr;
    archive_fixtures::ScratchFolder scratch;
    std::unique_ptr<Stage> stage;
    FakePlayer* player = nullptr;
};

}  // namespace contentdata
