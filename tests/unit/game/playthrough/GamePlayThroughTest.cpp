// The whole game played by the scripted pilot on the game's data with the stages' own content:
// stages 1 to 4 at difficulty 0, each past its mid-boss and boss to its clear, and then stage 1
// again at difficulty 1, whose content runs one difficulty up, to its clear as well; the lives and the score carry from
// stage to stage, and once play is left no resource of the archive is still held. The run
// reports its score, kills and lives. And a minute of every stage at difficulty 20.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/Input.h"
#include "platform/win32/KeyCodes.h"
#include "projects/game/menus/InGameMenuState.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/support/game/ScriptedPilot.h"
#include "tests/support/game/StageRunner.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/playthrough/PilotRun.h"
#include "tests/unit/game/support/PauseMenuExit.h"

namespace {

using stagerunner::FlowEvent;
using stagerunner::FrameInput;
using stagerunner::StageRunner;

constexpr double MaxStageMinutes = 10.0;  // simulated, per stage; each takes far less
constexpr std::int32_t Lives =
    9;  // the profile's lives at the start (the most a profile holds): five stages in one run

// One stage as the run played it.
struct StagePlayed {
    std::int32_t stageIndex = -1, difficulty = -1;
    float stageLength = 0.0f;
    double start = -1, midBoss = -1, boss = -1, cleared = -1;
    std::int32_t scoreAtClear = 0, livesAtClear = 0, killsAtClear = 0;
    std::int32_t scoreAfter = -1, livesAfter = -1;  // in the next stage's first frame of play
};

TEST(GamePlayThrough, ThePilotPlaysAllFourStagesAndOnIntoStageOneAtDifficultyOne) {
    archive_fixtures::ScratchFolder scratch;
    StageRunner runner;
    ASSERT_TRUE(runner.Open(playthrough::PilotRunOptions(scratch, 0, 0, Lives))) << runner.Error();

    stagerunner::ScriptedPilot pilot;
    std::vector<StagePlayed> played;
    std::int32_t deaths = 0;
    bool wasDying = false;
    auto script = [&](StageRunner& r, std::int64_t, double time, FrameInput& input) {
        pilot.Fly(r, input);
        Stage* stage = r.GetStage();
        if (!stage) return;
        if (const WaveDirector* director = stage->director) {
            if (played.empty() || played.back().cleared >= 0) {
                if (!played.empty()) {
                    played.back().scoreAfter = r.Score();
                    played.back().livesAfter = r.Lives();
                }
                StagePlayed next;
                next.stageIndex = stage->stageIndex;
                next.difficulty = stage->difficulty;
                next.stageLength = director->stageLength;
                next.start = time;
                played.push_back(next);
            }
            StagePlayed& now = played.back();
            if (director->midBossPhase && now.midBoss < 0) now.midBoss = time;
            if (director->bossPhase && now.boss < 0) now.boss = time;
        }
        auto* player = dynamic_cast<Player*>(stage->player);
        const bool dying = player && player->dying;
        if (dying && !wasDying) ++deaths;
        wasDying = dying;
    };

    // Four stages to their clears, then stage 1 again one difficulty up, to its clear too.
    std::string failure;
    for (int round = 0; round < 5 && failure.empty(); ++round) {
        const std::size_t stagesBefore = played.size();
        runner.Run(MaxStageMinutes * 60.0, script, [&] { return runner.Menu() != nullptr; });
        InGameMenuState* menu = runner.Menu();
        if (!menu || menu->gameOver || played.size() != stagesBefore + 1) {
            failure = "stage " + std::to_string(round + 1) + " was not cleared";
            break;
        }
        StagePlayed& stage = played.back();
        stage.cleared = runner.EventTime(FlowEvent::State, StageState::Cleared, stage.start);
        stage.scoreAtClear = runner.Score();
        stage.livesAtClear = runner.Lives();
        stage.killsAtClear = runner.Kills();
        FrameInput close;
        close.keys.insert(DIK_ESCAPE);
        runner.Frame(close);
    }

    const std::string flow = runner.Describe();
    for (const StagePlayed& s : played) {
        std::printf(
            "stage %d at difficulty %d (%.0f s of waves): from %.1f s, mid-boss %.1f s, boss %.1f s, "
            "cleared %.1f s; score %d, kills %d, lives %d\n",
            s.stageIndex + 1, s.difficulty, s.stageLength, s.start, s.midBoss, s.boss, s.cleared, s.scoreAtClear,
            s.killsAtClear, s.livesAtClear);
    }
    std::int32_t allKills = 0;
    for (const StagePlayed& s : played) allKills += s.killsAtClear;
    std::printf("after %.1f simulated s: score %d, kills %d, lives %d (of %d), deaths %d, rockets fired %lld\n",
                runner.Time(), runner.Score(), allKills, runner.Lives(), Lives, deaths,
                static_cast<long long>(pilot.rocketsFired));
    ASSERT_TRUE(failure.empty()) << failure << "\n" << flow;
    ASSERT_EQ(played.size(), 5u) << flow;

    // The order of play and the wrap: stages 1 to 4 at difficulty 0, then stage 1 at 1, whose
    // director is built at the new difficulty.
    const std::int32_t order[5][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}};
    const float lengths[5] = {140.0f, 145.0f, 160.0f, 165.0f, 155.0f};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("stage played " + std::to_string(i + 1));
        EXPECT_EQ(played[i].stageIndex, order[i][0]);
        EXPECT_EQ(played[i].difficulty, order[i][1]);
        EXPECT_FLOAT_EQ(played[i].stageLength, lengths[i]);
        EXPECT_GT(played[i].midBoss, played[i].start);
        EXPECT_GT(played[i].boss, played[i].midBoss);
        EXPECT_GT(played[i].cleared, played[i].boss);
        if (i == 4) break;
        // What the stage ended with is what the next began with.
        EXPECT_EQ(played[i].scoreAfter, played[i].scoreAtClear);
        EXPECT_EQ(played[i].livesAfter, played[i].livesAtClear);
        if (i > 0) {
            EXPECT_GE(played[i].scoreAtClear, played[i - 1].scoreAtClear) << "the score carries on";
        }
    }
    EXPECT_GE(runner.Lives(), 0);
    EXPECT_LE(runner.Lives(), Player::MaxLives);
    // The kills are counted per stage.
    std::int32_t kills = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(played[i].killsAtClear, 20) << "stage " << i + 1;
        kills += played[i].killsAtClear;
    }
    EXPECT_GE(runner.Score(), kills);

    // Play left from the pause menu (in the next stage, a few seconds in): nothing of the archive is
    // held any more but the particle pool's textures, which the engine holds for its whole run.
    runner.Run(3.0);
    ASSERT_NO_FATAL_FAILURE(gametest::LeaveFromThePauseMenu(runner));
    EXPECT_EQ(g_Stage, nullptr);
    std::string held;
    for (const auto& archive : ArchiveManager::Instance()->Archives()) {
        for (const ArchiveEntry& entry : archive->entries) {
            if (entry.refCount > 0 && entry.name.rfind("graphics\\part_", 0) != 0)
                held += " " + entry.name + " (" + std::to_string(entry.refCount) + ")";
        }
    }
    EXPECT_TRUE(held.empty()) << "still held:" << held;
    runner.Close();
}

// Each stage at difficulty 20, where every weapon fires at its shortest interval or near it and
// the waves bring their most: a minute of its waves flown by the pilot (its shield kept up, so
// that the minute is play and not game overs) runs without a fault, with the objects of every
// list bounded, and every enemy and shot inside a bounded box round the field.
TEST(GamePlayThrough, EveryStageAtDifficultyTwentyForAMinute) {
    for (std::int32_t stageIndex = 0; stageIndex < 4; ++stageIndex) {
        SCOPED_TRACE("stage " + std::to_string(stageIndex + 1));
        archive_fixtures::ScratchFolder scratch;
        const stagerunner::RunnerOptions options = playthrough::PilotRunOptions(scratch, stageIndex, 20, Lives);
        StageRunner runner;
        ASSERT_TRUE(runner.Open(options)) << runner.Error();
        stagerunner::ScriptedPilot pilot;
        double played = 0.0;
        int most[ObjectList::Count] = {};
        bool strayed = false;
        runner.Run(
            75.0,
            [&](StageRunner& r, std::int64_t, double, FrameInput& input) {
                pilot.Fly(r, input);
                if (Player* player = r.GetPlayer()) player->powerUpTimers[PowerUpTimer::Shield] = 5.0f;
                Stage* stage = r.GetStage();
                if (!stage || !stage->director) return;
                played += options.frameTime;
                for (int list = 0; list < ObjectList::Count; ++list) {
                    int count = 0;
                    for (GameObject* o = stage->lists[list]; o; o = o->next) {
                        ++count;
                        float p[2] = {0.0f, 0.0f};
                        o->OnMessage(GameMessage::GetPosition2D, 0, p);
                        if (!(std::fabs(p[0]) < 2000.0f && std::fabs(p[1]) < 2000.0f)) strayed = true;
                    }
                    most[list] = std::max(most[list], count);
                }
            },
            [&] { return played >= 60.0; });
        std::printf(
            "stage %d at difficulty 20: %.1f s of play; at most %d enemies, %d enemy shots, %d effects; "
            "kills %d, score %d\n",
            stageIndex + 1, played, most[ObjectList::Enemies], most[ObjectList::EnemyShots], most[ObjectList::Effects],
            runner.Kills(), runner.Score());
        EXPECT_GE(played, 60.0) << runner.Describe();
        EXPECT_EQ(runner.EventTime(FlowEvent::State, StageState::PlayerDead), -1.0) << runner.Describe();
        EXPECT_FALSE(strayed) << "an object left the box round the field";
        EXPECT_GT(most[ObjectList::Enemies], 0);
        EXPECT_LT(most[ObjectList::Enemies], 200);
        EXPECT_LT(most[ObjectList::EnemyShots], 3000);
        EXPECT_GT(runner.Kills(), 0);
        runner.Close();
    }
}

}  // namespace
