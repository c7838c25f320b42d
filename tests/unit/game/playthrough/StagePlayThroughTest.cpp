// Each of stages 1 to 4 played on its own from its first wave to the stage clear by the scripted
// pilot, on the game's data with the stage's own content at difficulty 0, the profile's three lives
// and no help: it must pass the mid-boss and the boss and reach the cleared stage within a bounded
// time. Each run reports its score, kills and lives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/support/game/ScriptedPilot.h"
#include "tests/support/game/StageRunner.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/playthrough/PilotRun.h"

namespace {

using stagerunner::FlowEvent;
using stagerunner::FrameInput;
using stagerunner::StageRunner;

constexpr int MenuCleared = 2, MenuGameOver = 3;
constexpr double MaxMinutes = 12.0;  // simulated; each stage's waves, mid-boss and boss take far less
constexpr std::int32_t Lives = 3;

// A stage played and the least it must show of a stage played: kills of its waves and of both bosses.
struct StageCase {
    std::int32_t stageIndex;
    std::int32_t minKills;
};
const StageCase kStages[] = {{0, 20}, {1, 20}, {2, 20}, {3, 20}};

class StagePlayThrough : public ::testing::TestWithParam<StageCase> {};

// What the run saw of the director's set pieces.
struct Phases {
    double midBossStart = -1, midBossEnd = -1, bossStart = -1;
    std::int32_t deaths = 0;
    std::int32_t stageIndex = -1;  // of the stage first seen in play
};

TEST_P(StagePlayThrough, ThePilotClearsTheStageAtDifficultyZeroPastTheMidBossAndTheBoss) {
    const StageCase& c = GetParam();
    archive_fixtures::ScratchFolder scratch;
    StageRunner runner;
    ASSERT_TRUE(runner.Open(playthrough::PilotRunOptions(scratch, c.stageIndex, 0, Lives))) << runner.Error();

    stagerunner::ScriptedPilot pilot;
    Phases seen;
    bool wasDying = false;
    runner.Run(
        MaxMinutes * 60.0,
        [&](StageRunner& r, std::int64_t, double time, FrameInput& input) {
            pilot.Fly(r, input);
            Stage* stage = r.GetStage();
            if (!stage) return;
            if (seen.stageIndex < 0) seen.stageIndex = stage->stageIndex;
            if (const WaveDirector* director = stage->director) {
                if (director->midBossPhase && seen.midBossStart < 0) seen.midBossStart = time;
                if (!director->midBossPhase && seen.midBossStart >= 0 && seen.midBossEnd < 0) seen.midBossEnd = time;
                if (director->bossPhase && seen.bossStart < 0) seen.bossStart = time;
            }
            auto* player = dynamic_cast<Player*>(stage->player);
            const bool dying = player && player->dying;
            if (dying && !wasDying) ++seen.deaths;
            wasDying = dying;
        },
        [&] { return runner.Menu() != nullptr; });

    const std::string flow = runner.Describe();
    const double cleared = runner.EventTime(FlowEvent::State, StageState::Cleared);
    std::printf("stage %d at difficulty 0: %s after %.1f simulated s; mid-boss %.1f-%.1f s, boss from %.1f s\n",
                c.stageIndex + 1, cleared > 0 ? "cleared" : "NOT cleared", cleared > 0 ? cleared : runner.Time(),
                seen.midBossStart, seen.midBossEnd, seen.bossStart);
    std::printf("score %d, kills %d, lives %d (of %d), deaths %d, rockets fired %lld, frames aimed %lld of %lld\n",
                runner.Score(), runner.Kills(), runner.Lives(), Lives, seen.deaths,
                static_cast<long long>(pilot.rocketsFired), static_cast<long long>(pilot.framesAimed),
                static_cast<long long>(runner.Frames()));

    ASSERT_EQ(seen.stageIndex, c.stageIndex) << "another stage was played";
    ASSERT_GT(seen.midBossStart, 0.0) << "the mid-boss never came\n" << flow;
    ASSERT_GT(seen.midBossEnd, seen.midBossStart) << "the mid-boss was never passed\n" << flow;
    ASSERT_GT(seen.bossStart, seen.midBossEnd) << "the boss never came\n" << flow;
    EXPECT_EQ(runner.EventTime(FlowEvent::MenuOpened, MenuGameOver), -1.0) << "the pilot lost every life\n" << flow;
    ASSERT_GT(cleared, seen.bossStart) << "the stage was not cleared\n" << flow;
    EXPECT_GT(runner.EventTime(FlowEvent::MenuOpened, MenuCleared), cleared) << flow;
    EXPECT_LT(cleared, MaxMinutes * 60.0);

    // The report's numbers are those of a stage played: kills of the waves and of both bosses, a score
    // that at least counts them, and no more lives than the profile brought plus the extra lives a
    // stage can drop.
    EXPECT_GE(runner.Kills(), c.minKills);
    EXPECT_GE(runner.Score(), runner.Kills());
    EXPECT_GE(runner.Lives(), 0);
    EXPECT_LE(runner.Lives(), Player::MaxLives);
    EXPECT_LE(Lives - runner.Lives(), seen.deaths) << "lives lost without a death";
    runner.Close();
}

INSTANTIATE_TEST_SUITE_P(Stages, StagePlayThrough, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<StageCase>& info) {
                             return "Stage" + std::to_string(info.param.stageIndex + 1);
                         });

}  // namespace
