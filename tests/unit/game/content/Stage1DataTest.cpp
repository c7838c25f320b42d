// Stage 1's content on the game's own data (the built data.vrk): the enemies' hit outlines and
// muzzles come from their models' tags, and the stage's timeline played by the stage runner with
// the real director: waves that spawn, the mid-boss after 85 s of waves, the boss at the stage
// length. A model that the data does not hold yet skips its checks with a message.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/RenderDevice.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelInstance.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/content/stage1/Stage1BossWave.h"
#include "projects/game/content/stage1/Stage1Enemies.h"
#include "projects/game/content/stage1/Stage1MidBossWave.h"
#include "projects/game/enemies/PathMover.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/player/Player.h"
#include "projects/game/visuals/ModelVisual.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/support/game/StageRunner.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/content/ContentDataScene.h"
#include "tests/unit/game/content/StageTimeline.h"
#include "tests/unit/game/support/GameTestSupport.h"
#include "tests/unit/game/support/RecordedScene.h"
#include "tests/unit/model/HeadlessScene.h"

namespace {

class Stage1OnData : public contentdata::DataScene {};

// Every outlined enemy gets its polygon from its model and the polygon surrounds the enemy once
// drawn; every weapon's mount is a tag of the model, and each fires within a few seconds.
TEST_F(Stage1OnData, OutlinesAndMuzzlesComeFromTheModelsTags) {
    const std::vector<contentdata::TaggedEnemy> cases = {
        {"bird.avr2", [] { return CreateBirdEnemy(0.0f, 100.0f); }, true},
        {"fighter.avr2", [] { return CreateFighterEnemy(0.0f, 100.0f); }, true},
        {"fighter.avr2", [] { return CreatePathFighterEnemy(new StraightMover(0.0f, 100.0f, 0.0f, 0.0f)); }, true},
        {"rabbit.avr2", [] { return CreateRabbitEnemy(0.0f, 100.0f); }, true},
        {"ceptor.avr2", [] { return CreateCeptorEnemy(0.0f, 100.0f); }, false},
        {"ceptor.avr2", [] { return CreatePathCeptorEnemy(new StraightMover(0.0f, 100.0f, 0.0f, 0.0f)); }, false},
        {"pot.avr2", [] { return CreatePotEnemy(0.0f, 100.0f, 0.0f, 0.0f); }, false},
        {"mine.avr2", [] { return CreateMineEnemy(0.0f, 100.0f, 0.0f, 0.0f); }, false},
    };
    const std::string missing = CheckTaggedEnemies(cases);
    if (!missing.empty()) GTEST_SKIP() << "not in data.vrk yet, not checked:" << missing;
}

using stagerunner::FlowEvent;

// Stage 1 at difficulty 0 with its own director. The player's shield is kept up so that it
// lives through the stage; the mid-boss is shot down two seconds after it appears.
TEST(Stage1Timeline, WavesThenTheMidBossThenTheBoss) {
    archive_fixtures::ScratchFolder scratch;
    stagerunner::StageRunner runner;
    ASSERT_TRUE(contentdata::OpenOnData(runner, scratch, 0)) << runner.Error();
    contentdata::TimelineWatch watch;
    double bossSeen = -1.0;
    auto script = [&](stagerunner::StageRunner& r, std::int64_t, double time, stagerunner::FrameInput&) {
        WaveDirector* director = watch.Step(r, time);
        if (director && director->bossPhase && g_CurrentBoss && bossSeen < 0.0) bossSeen = time;
    };
    runner.Run(400.0, script, [&] { return bossSeen >= 0.0 || runner.Menu() != nullptr; });
    const std::string flow = runner.Describe();
    ASSERT_GE(watch.directorStart, 0.0) << flow;
    const double bossWarning = watch.ExpectWavesThenTheMidBoss(runner, 140.0, flow);
    EXPECT_EQ(runner.EventTime(FlowEvent::State, StageState::PlayerDead), -1.0) << flow;
    EXPECT_GE(runner.Kills(), 1) << "the mid-boss";
    std::string missing;
    for (const char* model : {"core.avr2", "spine.avr2", "gond.avr2"}) {
        if (!ArchiveManager::Instance()->FindEntry(model)) missing += std::string(" ") + model;
    }
    if (!missing.empty()) GTEST_SKIP() << "the boss's models are not in data.vrk yet:" << missing;
    ASSERT_GT(bossSeen, 0.0) << "the boss comes\n" << flow;
    EXPECT_GT(bossSeen, bossWarning) << flow;
    runner.Close();
}

}  // namespace
