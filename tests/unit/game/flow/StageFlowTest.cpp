// A stage's flow end to end, played by the stage runner on the game's data with a test director:
// the intro, the warnings before the mid-boss and the boss, the stage cleared and the change to
// the next stage, the loss of the last life with the game over and the restart, the pause with
// its save, and the ways a stage ends against each other.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/Input.h"
#include "engine/core/StateStack.h"
#include "platform/win32/KeyCodes.h"
#include "projects/game/backgrounds/StageBackground.h"
#include "projects/game/frontend/SaveFile.h"
#include "projects/game/menus/InGameMenuState.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/stage/StageMenuCalls.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/support/game/StageRunner.h"
#include "tests/support/game/TestDirector.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/support/PauseMenuExit.h"

namespace {

using stagerunner::FlowEvent;
using stagerunner::FrameInput;
using stagerunner::StageRunner;

constexpr int MenuPause = 0, MenuCleared = 2, MenuGameOver = 3;

class StageFlow : public ::testing::Test {
protected:
    void Open(std::function<WaveDirector*(std::int32_t)> director, std::int32_t stageIndex = 0,
              std::int32_t difficulty = 0) {
        stagerunner::RunnerOptions options;
        options.archive = SKYVORN_DATA_ARCHIVE;
        options.workDir = scratch.path.string();
        options.stageIndex = stageIndex;
        options.difficulty = difficulty;
        options.directorFactory = std::move(director);
        ASSERT_TRUE(runner.Open(options)) << runner.Error();
    }
    void TearDown() override { runner.Close(); }

    static std::function<WaveDirector*(std::int32_t)> Plan(const stagerunner::TestDirectorPlan& plan) {
        return [plan](std::int32_t) {
            return stagerunner::CreateTestDirector(plan);
        };
    }
    // Holds the gun down at the screen's centre, above the player.
    static void Fire(StageRunner&, std::int64_t, double, FrameInput& input) { input.buttons[MouseLeft] = true; }
    // Damages the player heavily in every frame (the shield after a respawn holds it off for a while).
    static void Kill(StageRunner& runner, std::int64_t, double, FrameInput&) {
        if (Player* player = runner.GetPlayer()) player->OnMessage(GameMessage::Damage, 100, nullptr);
    }
    void TapKey(unsigned key) {
        FrameInput input;
        input.keys.insert(key);
        runner.Frame(input);
        runner.Frame(FrameInput{});
    }
    std::vector<ProfileRecord> Saved() {
        std::vector<ProfileRecord> before = g_Profiles;
        std::vector<ProfileRecord> saved;
        if (LoadProfilesFrom(scratch.File("save.dat").c_str()) == ProfileLoadResult::Loaded) saved = g_Profiles;
        g_Profiles = before;
        g_CurrentProfile = 0;
        return saved;
    }

    archive_fixtures::ScratchFolder scratch;
    StageRunner runner;
};

// Intro, a director once the fade-in is over, the mid-boss warning after 85 s of waves, play again
// 3 s later, the boss warning at the stage length, the cleared stage 2.5 s after the boss falls,
// then the fade-out and the stage change with its menu; the next stage has the rockets and the
// save file the progress.
TEST_F(StageFlow, PlaysAStageThroughToTheNextOne) {
    stagerunner::TestDirectorPlan plan;
    plan.stageLength = 100.0f;
    Open(Plan(plan));
    ASSERT_NE(runner.GetStage()->Background(), nullptr);
    EXPECT_EQ(runner.GetStage()->state, StageState::Intro);
    runner.Run(1.0);
    EXPECT_EQ(runner.GetStage()->director, nullptr) << "no director during the fade-in";
    const std::int32_t rocketsAtStart = runner.GetPlayer()->rockets;

    runner.Run(400.0, &StageFlow::Fire, [&] { return runner.Menu() != nullptr; });
    const std::string flow = runner.Describe();
    const double directorStart = 2.0;
    const double midBossWarning = runner.EventTime(FlowEvent::State, StageState::Warning);
    // After 85 s of waves, once the wave running then has ended.
    EXPECT_GT(midBossWarning, directorStart + WaveDirector::MidBossInterval) << flow;
    EXPECT_LT(midBossWarning, directorStart + WaveDirector::MidBossInterval + plan.waveInterval + 0.1) << flow;
    EXPECT_NEAR(runner.EventTime(FlowEvent::State, StageState::Play, midBossWarning), midBossWarning + 3.0, 0.05)
        << flow;
    const double bossWarning = runner.EventTime(FlowEvent::State, StageState::Warning, midBossWarning + 1.0);
    ASSERT_GT(bossWarning, 0.0) << flow;
    // The clock stands while the mid-boss fights, so the boss comes at the stage length plus the
    // mid-boss's time beyond the 85 s.
    EXPECT_GT(bossWarning, directorStart + plan.stageLength) << flow;
    const double cleared = runner.EventTime(FlowEvent::State, StageState::Cleared);
    ASSERT_GT(cleared, bossWarning + 3.0) << flow;
    // 2.5 s, the 2 s fade-out, then the first frame past 2.5 s with the fader idle.
    const double menu = runner.EventTime(FlowEvent::MenuOpened, MenuCleared);
    EXPECT_NEAR(menu, cleared + 4.5, 0.1) << flow;
    EXPECT_EQ(runner.EventTime(FlowEvent::State, StageState::PlayerDead), -1.0) << flow;

    Stage* stage = runner.GetStage();
    EXPECT_EQ(stage->stageIndex, 1);
    EXPECT_EQ(stage->difficulty, 0);
    EXPECT_EQ(stage->state, StageState::Intro);
    EXPECT_EQ(runner.GetPlayer()->rockets, rocketsAtStart + 10);
    EXPECT_GE(runner.Kills(), 2) << "the mid-boss and the boss";
    EXPECT_GT(runner.Score(), 0);
    // The stack reads background, stage, fader, menu.
    ASSERT_NE(runner.Menu(), nullptr);
    EXPECT_EQ(runner.Menu()->next, g_ScreenFader);
    EXPECT_EQ(g_ScreenFader->next, stage);
    EXPECT_NE(stage->Background(), nullptr);
    EXPECT_EQ(stage->Background()->next, nullptr);
    const std::vector<ProfileRecord> saved = Saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].bestStage, 1);
    EXPECT_EQ(saved[0].score, runner.Score());

    // Back into play: a new director only after the fade-in.
    TapKey(DIK_ESCAPE);
    EXPECT_EQ(runner.Menu(), nullptr);
    EXPECT_EQ(stage->director, nullptr);
    runner.Run(2.1);
    EXPECT_NE(stage->director, nullptr);
}

// After the fourth stage comes the first at the next difficulty; the completion flag is set only
// when that raised the profile's best difficulty.
TEST_F(StageFlow, FourthStageWrapsToTheNextDifficulty) {
    stagerunner::TestDirectorPlan plan;
    plan.stageLength = 5.0f;
    Open(Plan(plan), 3, 0);
    g_Profiles[0].bestDifficulty = 0;
    g_Profiles[0].bestStage = 3;
    runner.Run(200.0, &StageFlow::Fire, [&] { return runner.Menu() != nullptr; });
    ASSERT_GT(runner.EventTime(FlowEvent::MenuOpened, MenuCleared), 0.0) << runner.Describe();
    EXPECT_EQ(runner.GetStage()->stageIndex, 0);
    EXPECT_EQ(runner.GetStage()->difficulty, 1);
    EXPECT_TRUE(g_AllStagesCompleted);
    EXPECT_EQ(g_Profiles[0].bestDifficulty, 1);
    EXPECT_EQ(g_Profiles[0].bestStage, 0);
}

// The last life lost: 2.5 s, the fade-out, then the game over menu with the penalty applied, the
// lists cleared and the parked director gone; the same stage again after it.
TEST_F(StageFlow, GameOverAndRestart) {
    Open(Plan({}));
    runner.Run(3.0);
    runner.Run(120.0, &StageFlow::Kill, [&] { return runner.GetStage()->state == StageState::PlayerDead; });
    ASSERT_EQ(runner.GetStage()->state, StageState::PlayerDead) << runner.Describe();
    const double dead = runner.Time();
    runner.Run(2.6);
    EXPECT_EQ(runner.GetStage()->director, nullptr);
    EXPECT_NE(g_EndedStageDirector, nullptr) << "parked while the objects of its waves live";
    runner.Run(10.0, nullptr, [&] { return runner.Menu() != nullptr; });
    EXPECT_NEAR(runner.EventTime(FlowEvent::MenuOpened, MenuGameOver), dead + 4.5, 0.1) << runner.Describe();
    EXPECT_EQ(g_EndedStageDirector, nullptr);
    EXPECT_EQ(runner.Lives(), 3);
    Stage* stage = runner.GetStage();
    EXPECT_EQ(stage->state, StageState::Intro);
    for (std::int32_t list = 1; list < ObjectList::Count; ++list) EXPECT_EQ(stage->lists[list], nullptr) << list;
    const std::vector<ProfileRecord> saved = Saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].lives, 3);

    TapKey(DIK_SPACE);
    EXPECT_EQ(runner.Menu(), nullptr);
    runner.Run(2.1);
    EXPECT_NE(stage->director, nullptr);
    EXPECT_EQ(stage->stageIndex, 0);
}

// A stage reported done in the frame the last life goes is a game over, not a cleared stage.
TEST_F(StageFlow, DeathWinsOverAClearInTheSameFrame) {
    Open([](std::int32_t) {
        auto* director = new WaveDirector(300.0f);
        director->stageDone = 1;  // reports the stage done at its first update
        return director;
    });
    runner.Run(5.0, nullptr, [&] { return runner.GetStage()->director != nullptr; });
    ASSERT_NE(runner.GetStage()->director, nullptr);
    Player* player = runner.GetPlayer();
    player->lives = 0;
    player->powerUpTimers[PowerUpTimer::Shield] = -1.0f;
    player->OnMessage(GameMessage::Damage, 100, nullptr);
    runner.Run(10.0, nullptr, [&] { return runner.Menu() != nullptr; });
    ASSERT_NE(runner.Menu(), nullptr) << runner.Describe();
    EXPECT_EQ(runner.Menu()->gameOver, 1) << runner.Describe();
    EXPECT_EQ(runner.EventTime(FlowEvent::MenuOpened, MenuCleared), -1.0);
    EXPECT_EQ(runner.GetStage()->stageIndex, 0);
    EXPECT_EQ(runner.Lives(), 3);
}

// Escape saves and pauses without advancing the state time; the stage waits under the menu; Escape
// again resumes.
TEST_F(StageFlow, PauseSavesAndHoldsTheStage) {
    Open(Plan({}));
    runner.Run(3.0, &StageFlow::Fire);
    runner.GetPlayer()->score = 1234;
    const float before = runner.GetStage()->stateTime;
    FrameInput pause;
    pause.keys.insert(DIK_ESCAPE);
    runner.Frame(pause);
    ASSERT_NE(runner.Menu(), nullptr);
    EXPECT_EQ(runner.Menu()->stageEnded, 0);
    EXPECT_EQ(runner.GetStage()->stateTime, before);
    const std::vector<ProfileRecord> saved = Saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].score, 1234);
    runner.Run(5.0);
    EXPECT_EQ(runner.GetStage()->stateTime, before);
    TapKey(DIK_ESCAPE);
    EXPECT_EQ(runner.Menu(), nullptr);
    runner.Run(1.0);
    EXPECT_GT(runner.GetStage()->stateTime, before + 0.9f);
}

// Play left from the pause menu during the death fade-out: the stage, its background, the parked
// director and every reference the stage took go; g_Stage is null.
TEST_F(StageFlow, LeavingDuringTheDeathFadeReleasesEverything) {
    Open(Plan({}));
    runner.Run(3.0);
    runner.Run(120.0, &StageFlow::Kill, [&] { return runner.GetStage()->state == StageState::PlayerDead; });
    runner.Run(3.0);
    ASSERT_NE(g_EndedStageDirector, nullptr);
    ASSERT_GT(ArchiveManager::Instance()->FindEntry("shots.jpg")->refCount, 0);
    ASSERT_NO_FATAL_FAILURE(gametest::LeaveFromThePauseMenu(runner));
    EXPECT_EQ(g_Stage, nullptr);
    EXPECT_EQ(g_EndedStageDirector, nullptr);
    for (const char* name : {"shots.jpg", "gui.png", "napisy.png", "shock.jpg", "vorna_tex.jpg", "enemies.jpg",
                             "vorna.gly", "explode.wav"}) {
        ArchiveEntry* entry = ArchiveManager::Instance()->FindEntry(name);
        if (entry) {
            EXPECT_EQ(entry->refCount, 0) << name;
        }
    }
    // Only the fader is left.
    EXPECT_EQ(g_StateStackTop, g_ScreenFader);
    EXPECT_EQ(g_StateStackBottom, g_ScreenFader);
}

}  // namespace
