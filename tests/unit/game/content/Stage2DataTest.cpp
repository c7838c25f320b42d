// Stage 2's content on the game's own data (the built data.vrk): the enemies' hit outlines and
// muzzles from their models' tags, the snake's three middle models drawn at random, the boss's
// trunks outlined by their models, and the stage's timeline played by the stage runner with the
// real director from its first wave to the boss's death and the stage's clear. A model that the
// data does not hold yet skips its checks with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/model/ModelCache.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/stage2/Stage2BossWave.h"
#include "projects/game/content/stage2/Stage2Enemies.h"
#include "projects/game/content/stage2/Stage2MidBossWave.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/player/Player.h"
#include "projects/game/visuals/ModelVisual.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/support/game/StageRunner.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/content/ContentDataScene.h"
#include "tests/unit/game/content/StageTimeline.h"

namespace {

class Stage2OnData : public contentdata::DataScene {
protected:
    Stage2OnData() : DataScene(1) {}
};

Mover* Held() { return new StraightMover(0.0f, 100.0f, 0.0f, 0.0f); }

TEST_F(Stage2OnData, OutlinesAndMuzzlesComeFromTheModelsTags) {
    const std::vector<contentdata::TaggedEnemy> cases = {
        {"mackoryj.avr2", [] { return CreateMackoryjEnemy(0.0f, 100.0f); }, false},
        {"kiewka.avr2", [] { return CreateKiewkaEnemy(0.0f, 100.0f, 0.0f, -100.0f); }, false},
        {"kiewka.avr2", [] { return CreateTrunkKiewkaEnemy(0.0f, 100.0f, 0.0f, -100.0f); }, false},
        {"bat.avr2", [] { return CreateBatEnemy(0.0f, 100.0f, 0.0f, -100.0f); }, true},
        {"lev2_mine.avr2", [] { return CreateLev2MineEnemy(0.0f, -100.0f); }, false},
        {"lev2_matwa.avr2", [] { return CreateLev2MatwaEnemy(Held()); }, true},
        {"snake_head.avr2", [] { return CreateSnakeHeadEnemy(Held()); }, true},
        {"snake_tail.avr2", [] { return CreateSnakeTailEnemy(Held()); }, true},
    };
    const std::string missing = CheckTaggedEnemies(cases);
    if (!missing.empty()) GTEST_SKIP() << "not in data.vrk yet, not checked:" << missing;
}

// A middle part of the snake loads one of the three middle models, each about as often.
TEST_F(Stage2OnData, SnakeMiddlePartsLoadOneOfThreeModels) {
    std::map<const Model*, std::string> models;
    std::string missing;
    for (const char* name : {"snake_mid_1.avr2", "snake_mid_2.avr2", "snake_mid_3.avr2"}) {
        if (!InData(name)) {
            missing += std::string(" ") + name;
            continue;
        }
        Model* model = ModelCache::Acquire(name);
        ASSERT_NE(model, nullptr) << name;
        models[model] = name;
    }
    if (!missing.empty()) {
        for (const auto& [model, name] : models) ModelCache::Release(const_cast<Model*>(model));
        GTEST_SKIP() << "not in data.vrk yet:" << missing;
    }
    std::map<std::string, int> drawn;
    for (int i = 0; i < 60; ++i) {
        std::unique_ptr<Enemy> part(CreateSnakeMidEnemy(Held()));
        const Model* model = static_cast<ModelVisual*>(part->visual.get())->look.model;
        ASSERT_TRUE(models.count(model)) << "one of the three middle models";
        ++drawn[models[model]];
    }
    ASSERT_EQ(drawn.size(), 3u);
    for (const auto& [name, count] : drawn) EXPECT_GT(count, 8) << name;
    for (const auto& [model, name] : models) ModelCache::Release(const_cast<Model*>(model));
}

// With its models the boss's trunks are outlined by their tags; the pig carries the boss texture.
TEST_F(Stage2OnData, BossPartsFromTheirModels) {
    std::string missing;
    for (const char* name : {"lev2_boss_pig.avr2", "lev2_boss_traba.avr2", "enemies_2_boss.png"}) {
        if (!InData(name)) missing += std::string(" ") + name;
    }
    if (!missing.empty()) GTEST_SKIP() << "not in data.vrk yet:" << missing;
    std::unique_ptr<Stage2BossWave> wave(static_cast<Stage2BossWave*>(Stage2BossWave::Create()));
    auto* pig = static_cast<ModelVisual*>(wave->body->visual.get());
    EXPECT_NE(pig->look.model, nullptr);
    EXPECT_NE(pig->texture, nullptr);
    for (Enemy* trunk : wave->trunks) {
        auto* visual = static_cast<ModelVisual*>(trunk->visual.get());
        EXPECT_NE(visual->look.model, nullptr);
        EXPECT_EQ(visual->texture, nullptr) << "drawn with the pig's texture";
        EXPECT_NE(dynamic_cast<PolygonCollider*>(trunk->collider.get()), nullptr);
    }
    stage->ClearList(ObjectList::Enemies);
}

// The stage of index 1 preloads its assets when it is built: one reference on every model of the
// stage and on the boss texture. A second preload adds one more each; its release gives back
// exactly those.
TEST_F(Stage2OnData, ReleaseAfterPreloadRestoresEveryCount) {
    const std::vector<std::string> names = {"kiewka.avr2",       "bat.avr2",           "mackoryj.avr2",
                                            "lev2_mine.avr2",    "lev2_matwa.avr2",    "snake_head.avr2",
                                            "snake_tail.avr2",   "snake_mid_1.avr2",   "snake_mid_2.avr2",
                                            "snake_mid_3.avr2",  "lev2_boss_pig.avr2", "lev2_boss_traba.avr2",
                                            "enemies_2_boss.png"};
    const std::string missing = CheckPreloadAndRelease(names, "bat.avr2");
    if (!missing.empty()) GTEST_SKIP() << "not in data.vrk yet, not checked:" << missing;
}

// Stage 2 at difficulty 0 with its own director. The player's shield is kept up so that it
// lives through the stage; the mid-boss is shot down two seconds after it appears, the boss's
// pig five seconds after it appears.
TEST(Stage2Timeline, WavesThenTheMidBossThenTheBossToTheClear) {
    contentdata::PlayToTheClear({1, 420.0, 145.0,
                                 [](Wave* wave) {
                                     auto* boss = dynamic_cast<Stage2BossWave*>(wave);
                                     if (!boss) return -1;
                                     int parts = boss->body ? 1 : 0;
                                     for (Enemy* trunk : boss->trunks) parts += trunk ? 1 : 0;
                                     return parts;
                                 },
                                 4, "the pig and its three trunks",
                                 "the pig's death ends the boss and clears the stage"});
}

}  // namespace
