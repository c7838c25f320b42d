// The stage-1 boss in the stack of play, on the game's data: announced at the stage length, it
// fights with its four beams drawn among the enemies, the player's kill of its core takes every
// part with it, and the stage is cleared. Runs once the data archive carries the boss's spine.
#include <gtest/gtest.h>

#include "engine/archive/ArchiveManager.h"
#include "projects/game/content/stage1/Stage1BossWave.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/Bullet.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/support/game/StageRunner.h"
#include "tests/unit/archive/ArchiveFixtures.h"

namespace {

using stagerunner::FlowEvent;
using stagerunner::StageRunner;

int CountBeams(Stage* stage) {
    int beams = 0;
    for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) beams += o->GetGroup() == ObjectGroup::Beam;
    return beams;
}

TEST(BossFlow, TheBossFightsWithItsBeamsAndItsCoresDeathClearsTheStage) {
    archive_fixtures::ScratchFolder scratch;
    StageRunner runner;
    stagerunner::RunnerOptions options;
    options.archive = SKYVORN_DATA_ARCHIVE;
    options.workDir = scratch.path.string();
    // No ordinary waves: the boss comes as soon as the director's short clock has run.
    options.directorFactory = [](std::int32_t) {
        auto* director = new WaveDirector(1.0f);
        director->SetSpecialFactory(1, Stage1BossWave::Create);
        return director;
    };
    ASSERT_TRUE(runner.Open(options)) << runner.Error();
    if (!ArchiveManager::Instance()->FindEntry("spine.avr2")) {
        runner.Close();
        GTEST_SKIP() << "the data archive has no spine.avr2 yet";
    }

    runner.Run(20.0, nullptr, [] { return g_CurrentBoss != nullptr; });
    ASSERT_NE(g_CurrentBoss, nullptr) << runner.Describe();
    Stage* stage = runner.GetStage();
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(stage->InBossPhase());
    runner.Run(2.0);
    EXPECT_EQ(CountBeams(stage), 4);
    // The drawing switched the core on; a player shot that deals it all its hit points kills it
    // through the collision rules, as the gun would.
    auto* core = static_cast<Enemy*>(g_CurrentBoss);
    ASSERT_EQ(core->active, 1);
    const std::int32_t killsBefore = runner.Kills();
    Bullet shot(1, 0.0f, 0.0f, 0.0f, 1.0f, 300.0f, core->hp);
    stage->OnCollision(&shot, core);
    EXPECT_LT(core->hp, 1);
    // Core, spine and four gonds, the five by the kill-all of the boss's death.
    EXPECT_EQ(runner.Kills() - killsBefore, 6);

    runner.Run(10.0, nullptr, [&] { return stage->state == StageState::Cleared; });
    EXPECT_EQ(stage->state, StageState::Cleared) << runner.Describe();
    EXPECT_EQ(g_CurrentBoss, nullptr);
    EXPECT_EQ(CountBeams(stage), 0);
    runner.Close();
}

}  // namespace
