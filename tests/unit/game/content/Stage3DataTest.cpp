// Stage 3's content on the game's own data (the built data.vrk): the enemies' hit outlines and
// muzzles from their models' tags, the boss's claws outlined by their twin's tags and firing from
// its tip, and the stage's timeline played by the stage runner with the real director from its
// first wave to the core's death and the stage's clear. A model that the data does not hold yet
// skips its checks with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/model/ModelCache.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/stage3/Stage3BossWave.h"
#include "projects/game/content/stage3/Stage3Enemies.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/Polygon.h"
#include "projects/game/player/Player.h"
#include "projects/game/visuals/ModelVisual.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/support/game/StageRunner.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/content/ContentDataScene.h"
#include "tests/unit/game/content/StageTimeline.h"

namespace {

class Stage3OnData : public contentdata::DataScene {
protected:
    Stage3OnData() : DataScene(2) {}
};

Mover* Held() { return new StraightMover(0.0f, 100.0f, 0.0f, 0.0f); }

TEST_F(Stage3OnData, OutlinesAndMuzzlesComeFromTheModelsTags) {
    const std::vector<contentdata::TaggedEnemy> cases = {
        {"flyer.avr2", [] { return CreateFlyerEnemy(Held(), 0.0f); }, false},
        {"crusher.avr2", [] { return CreateCrusherEnemy(0.0f, 100.0f); }, false},
        {"lev3_mine.avr2", [] { return CreateLev3MineEnemy(0.0f, 100.0f); }, false},
        {"awing.avr2", [] { return CreateAwingEnemy(0.0f, 100.0f); }, true},
        {"station.avr2", [] { return CreateStationEnemy(0.0f, 100.0f); }, false},
        {"crystal_head.avr2", [] { return CreateCrystalHeadEnemy(Held()); }, true},
        {"crystal_bind.avr2", [] { return CreateCrystalBindEnemy(Held()); }, false},
        {"crystal_mid.avr2", [] { return CreateCrystalMidEnemy(Held()); }, false},
    };
    const std::string missing = CheckTaggedEnemies(cases);
    if (!missing.empty()) GTEST_SKIP() << "not in data.vrk yet, not checked:" << missing;
}

// With its models each claw is drawn from the claw and outlined by its twin's three tags, which
// sweep round the core with the claw's turn; its ring comes from the twin's tip tag. The core
// carries the boss texture, the claws draw with it.
TEST_F(Stage3OnData, ClawsOutlinedByTheirTwin) {
    std::string missing;
    for (const char* name :
         {"lev3_core.avr2", "lev3_szczypiec.avr2", "lev3_szczypiec_points.avr2", "enemies_3_boss.jpg"}) {
        if (!InData(name)) missing += std::string(" ") + name;
    }
    if (!missing.empty()) GTEST_SKIP() << "not in data.vrk yet:" << missing;
    std::unique_ptr<Stage3BossWave> wave(static_cast<Stage3BossWave*>(Stage3BossWave::Create()));
    auto* core = static_cast<ModelVisual*>(wave->core->visual.get());
    EXPECT_NE(core->look.model, nullptr);
    EXPECT_NE(core->texture, nullptr);
    std::vector<float> centresX, centresZ;
    int fired = 0;
    for (Enemy* claw : wave->claws) {
        auto* twin = static_cast<TwinModelVisual*>(claw->visual.get());
        EXPECT_NE(twin->look.model, nullptr);
        EXPECT_NE(twin->outline.model, nullptr);
        EXPECT_EQ(twin->texture, nullptr) << "drawn with the core's texture";
        auto* polygon = dynamic_cast<PolygonCollider*>(claw->collider.get());
        ASSERT_NE(polygon, nullptr) << "outlined by the twin's tags";
        claw->mover.reset(new FixedMover(0.0f, 0.0f, 0.0f));
        const int before = CountShots();
        for (int frame = 0; frame < 3; ++frame) {
            claw->Draw();
            claw->Update(1.0 / 100.0, nullptr);
        }
        fired += CountShots() - before;
        EXPECT_NE(twin->GetTag(claw->weapons[0].mount), nullptr) << "the tip";
        ASSERT_NE(polygon->polygon, nullptr);
        EXPECT_GT(
            std::max(polygon->polygon->maxX - polygon->polygon->minX, polygon->polygon->maxZ - polygon->polygon->minZ),
            20.0f);
        centresX.push_back((polygon->polygon->maxX + polygon->polygon->minX) / 2.0f);
        centresZ.push_back((polygon->polygon->maxZ + polygon->polygon->minZ) / 2.0f);
    }
    EXPECT_EQ(fired, 2 * 15) << "claws 0 and 1 open with a ring each at once";
    // Four claws 90 degrees apart: their outlines lie on four different sides of the core.
    for (int i = 0; i < 4; ++i) {
        for (int k = i + 1; k < 4; ++k) {
            EXPECT_GT(std::hypot(centresX[i] - centresX[k], centresZ[i] - centresZ[k]), 10.0f) << i << " and " << k;
        }
    }
    stage->ClearList(ObjectList::Enemies);
}

// The stage of index 2 preloads its assets when it is built: one reference on every model of the
// stage and on the boss texture. A second preload adds one more each; its release gives back
// exactly those.
TEST_F(Stage3OnData, ReleaseAfterPreloadRestoresEveryCount) {
    const std::vector<std::string> names = {"awing.avr2",
                                            "flyer.avr2",
                                            "crusher.avr2",
                                            "lev3_mine.avr2",
                                            "crystal_bind.avr2",
                                            "crystal_mid.avr2",
                                            "crystal_head.avr2",
                                            "station.avr2",
                                            "lev3_core.avr2",
                                            "lev3_szczypiec.avr2",
                                            "lev3_szczypiec_points.avr2",
                                            "enemies_3_boss.jpg"};
    const std::string missing = CheckPreloadAndRelease(names, "flyer.avr2");
    if (!missing.empty()) GTEST_SKIP() << "not in data.vrk yet, not checked:" << missing;
}

// Stage 3 at difficulty 0 with its own director. The player's shield is kept up so that it
// lives through the stage; the mid-boss is shot down two seconds after it appears, the boss's
// core five seconds after it appears.
TEST(Stage3Timeline, WavesThenTheMidBossThenTheBossToTheClear) {
    contentdata::PlayToTheClear({2, 440.0, 160.0,
                                 [](Wave* wave) {
                                     auto* boss = dynamic_cast<Stage3BossWave*>(wave);
                                     if (!boss) return -1;
                                     int parts = boss->core ? 1 : 0;
                                     for (Enemy* claw : boss->claws) parts += claw ? 1 : 0;
                                     return parts;
                                 },
                                 5, "the core and its four claws",
                                 "the core's death ends the boss and clears the stage"});
}

}  // namespace
