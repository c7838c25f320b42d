// A stage's timeline on the game's own data, played by the stage runner at difficulty 0 with the
// stage's own director: the runner opened on the built data.vrk, the watch every stage's run
// keeps (the player's shield kept up so that it lives through the stage, the waves' enemies
// counted, the mid-boss shot down two seconds after it appears) and the checks of the waves and
// the mid-boss that hold on every stage.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "projects/game/objects/GameMessage.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/support/game/StageRunner.h"
#include "tests/unit/archive/ArchiveFixtures.h"

namespace contentdata {

// Opens the runner on stage `stageIndex` of a copy of the built data in `scratch`.
inline bool OpenOnData(stagerunner::StageRunner& runner, const archive_fixtures::ScratchFolder& scratch,
                       std::int32_t stageIndex) {
    stagerunner::RunnerOptions options;
    options.archive = SKYVORN_DATA_ARCHIVE;
    options.workDir = scratch.path.string();
    options.frameTime = 1.0 / 30.0;
    options.recordMode = D3D9RecordMode::Counts;
    options.stageIndex = stageIndex;
    return runner.Open(options);
}

struct TimelineWatch {
    // Called every frame: keeps the shield up, notes when the director starts and its length, the
    // most enemies the waves have at once, and shoots the mid-boss down two seconds after it
    // appears. Returns the director once it runs, else null.
    WaveDirector* Step(stagerunner::StageRunner& r, double time) {
        if (Player* pilot = r.GetPlayer()) pilot->powerUpTimers[PowerUpTimer::Shield] = 5.0f;
        Stage* stage = r.GetStage();
        if (!stage || !stage->director) return nullptr;
        WaveDirector* director = stage->director;
        if (directorStart < 0.0) {
            directorStart = time;
            stageLength = director->stageLength;
        }
        int enemies = 0;
        for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) ++enemies;
        if (!director->midBossPhase && !director->bossPhase) mostEnemies = std::max(mostEnemies, enemies);
        if (director->midBossPhase && g_CurrentBoss) {
            if (midBossSeen < 0.0) {
                midBossSeen = time;
                midBoss = g_CurrentBoss;
            }
            if (time > midBossSeen + 2.0 && g_CurrentBoss == midBoss) {
                g_CurrentBoss->OnMessage(GameMessage::Damage, 1000000, nullptr);
            }
        }
        return director;
    }

    // The waves spawn enemies; the mid-boss's warning comes within a minute after the mid-boss
    // interval and the mid-boss after it; the boss's warning comes past `length` seconds of the
    // stage, since the stage clock stood while the mid-boss fought. Returns the boss's warning.
    double ExpectWavesThenTheMidBoss(const stagerunner::StageRunner& runner, double length,
                                     const std::string& flow) const {
        EXPECT_GT(mostEnemies, 0) << "the waves spawn enemies";
        const double midBossWarning = runner.EventTime(stagerunner::FlowEvent::State, StageState::Warning);
        EXPECT_GT(midBossWarning, directorStart + WaveDirector::MidBossInterval) << flow;
        EXPECT_LT(midBossWarning, directorStart + WaveDirector::MidBossInterval + 60.0) << flow;
        EXPECT_GT(midBossSeen, midBossWarning) << flow;
        const double bossWarning =
            runner.EventTime(stagerunner::FlowEvent::State, StageState::Warning, midBossSeen + 1.0);
        EXPECT_GT(bossWarning, directorStart + length) << flow;
        return bossWarning;
    }

    int mostEnemies = 0;
    double directorStart = -1.0, midBossSeen = -1.0;
    float stageLength = 0.0f;
    GameObject* midBoss = nullptr;
};

// What a stage whose boss dies with one part is played to its clear with: its index, the most
// seconds to play, its length at difficulty 0, the live parts of its boss wave (-1 for any other
// wave) and how many there are at most.
struct BossStageTimeline {
    std::int32_t stageIndex;
    double runFor;
    double length;
    std::function<int(Wave*)> bossParts;
    int mostBossParts;
    const char* partsNote;
    const char* clearNote;
};

// The waves, the mid-boss, then the boss, shot down five seconds after it appears; its death
// clears the stage with the player alive and both bosses counted as kills.
inline void PlayToTheClear(const BossStageTimeline& spec) {
    archive_fixtures::ScratchFolder scratch;
    stagerunner::StageRunner runner;
    ASSERT_TRUE(OpenOnData(runner, scratch, spec.stageIndex)) << runner.Error();
    TimelineWatch watch;
    int mostBossParts = 0;
    double bossSeen = -1.0;
    auto script = [&](stagerunner::StageRunner& r, std::int64_t, double time, stagerunner::FrameInput&) {
        WaveDirector* director = watch.Step(r, time);
        if (!director || !director->bossPhase || !g_CurrentBoss) return;
        if (bossSeen < 0.0) bossSeen = time;
        for (const std::unique_ptr<Wave>& wave : director->waves) {
            mostBossParts = std::max(mostBossParts, spec.bossParts(wave.get()));
        }
        if (time > bossSeen + 5.0) g_CurrentBoss->OnMessage(GameMessage::Damage, 1000000, nullptr);
    };
    const auto cleared = [&] {
        return runner.EventTime(stagerunner::FlowEvent::State, StageState::Cleared) >= 0.0 || runner.Menu() != nullptr;
    };
    runner.Run(spec.runFor, script, cleared);
    const std::string flow = runner.Describe();
    ASSERT_GE(watch.directorStart, 0.0) << flow;
    const double bossWarning = watch.ExpectWavesThenTheMidBoss(runner, spec.length, flow);
    ASSERT_GT(bossSeen, bossWarning) << "the boss comes\n" << flow;
    EXPECT_EQ(mostBossParts, spec.mostBossParts) << spec.partsNote;
    EXPECT_EQ(runner.EventTime(stagerunner::FlowEvent::State, StageState::PlayerDead), -1.0) << flow;
    const double clear = runner.EventTime(stagerunner::FlowEvent::State, StageState::Cleared);
    EXPECT_GT(clear, bossSeen + 5.0) << spec.clearNote << "\n" << flow;
    EXPECT_GE(runner.Kills(), 2) << "the mid-boss and the boss";
    runner.Close();
}

}  // namespace contentdata
