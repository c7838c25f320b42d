// The whole game played by the scripted pilot on the recording device in its counting mode
// (stages 1 to 4 at difficulty 0 to their clears, then into stage 1 at difficulty 1): simulated
// seconds per second of the benchmark thread's processor time. And the processor time of one
// frame of stage 4's heaviest moment: its three-bodied boss in view with the sokowir group and the
// mine field started beside it, the pilot firing into them; goal under 1 ms.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "engine/model/ParticleSystem.h"
#include "platform/win32/KeyCodes.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/menus/InGameMenuState.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/bench/BenchGoal.h"
#include "tests/support/game/ScriptedPilot.h"
#include "tests/support/game/StageRunner.h"

namespace {

constexpr int RunUpFrames = 120;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

int Count(const Stage& stage, std::int32_t list) {
    int n = 0;
    for (GameObject* o = stage.lists[list]; o; o = o->next) ++n;
    return n;
}

void BM_GamePlayThrough(benchmark::State& state) {
    double simulated = 0.0, cpu = 0.0;
    for (auto _ : state) {
        stagerunner::StageRunner runner;
        stagerunner::RunnerOptions options;
        options.archive = SKYVORN_DATA_ARCHIVE;
        options.workDir = std::filesystem::temp_directory_path().string();
        options.recordMode = D3D9RecordMode::Counts;
        options.profile.lives = 3;
        if (!runner.Open(options)) {
            state.SkipWithError(runner.Error().c_str());
            return;
        }
        stagerunner::ScriptedPilot pilot;
        bool reached = false;
        const double start = ThreadCpuSeconds();
        // A menu that opens (a clear) is closed with Escape in the next frame.
        runner.Run(
            3600.0,
            [&](stagerunner::StageRunner& r, std::int64_t f, double, stagerunner::FrameInput& in) {
                pilot.Fly(r, in);
                if (r.Menu() && f % 2 == 0) in.keys.insert(DIK_ESCAPE);
                Stage* stage = r.GetStage();
                reached = stage && stage->director && stage->difficulty == 1;
            },
            [&] { return reached || (runner.Menu() && runner.Menu()->gameOver); });
        const double used = ThreadCpuSeconds() - start;
        cpu += used;
        simulated += runner.Time();
        state.SetIterationTime(used);
        if (!reached) {
            state.SkipWithError("the pilot did not reach stage 1 at difficulty 1");
            return;
        }
    }
    state.counters["simulated_s"] = simulated;
    state.counters["simulated_s_per_cpu_s"] = simulated / cpu;
    bench::ReportNoGoal(state, "faster than real time is what the tests need; reported");
}
BENCHMARK(BM_GamePlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Stage 4's own director started at its stage length, so that its boss comes first.
WaveDirector* BossFirstDirector(std::int32_t) {
    WaveDirector* director = CreateStage4Director();
    if (director) director->elapsed = director->stageLength;
    return director;
}

void BM_Stage4HeaviestCpu(benchmark::State& state) {
    stagerunner::StageRunner runner;
    stagerunner::RunnerOptions options;
    options.archive = SKYVORN_DATA_ARCHIVE;
    options.workDir = std::filesystem::temp_directory_path().string();
    options.recordMode = D3D9RecordMode::Counts;
    options.stageIndex = 3;
    options.profile.lives = 9;  // the measured moment, not the pilot's survival
    options.directorFactory = BossFirstDirector;
    if (!runner.Open(options)) {
        state.SkipWithError(runner.Error().c_str());
        return;
    }
    stagerunner::ScriptedPilot pilot;
    auto frame = [&](bool fire) {
        stagerunner::FrameInput input;
        pilot.Fly(runner, input);
        if (!fire) input.buttons[0] = input.buttons[1] = false;
        runner.Frame(input);
    };
    // The boss in view, then the group and the field beside it; the pilot fires for two seconds.
    bool reached = false;
    for (int f = 0; f < 60 * 60 && !reached; ++f) {
        frame(false);
        Stage* stage = g_Stage;
        if (!stage || !g_CurrentBoss || !stage->director) continue;
        float p[2] = {0.0f, 1000.0f};
        g_CurrentBoss->OnMessage(GameMessage::GetPosition2D, 0, p);
        if (p[1] > 250.0f) continue;
        stage->director->StartWave(4);
        stage->director->StartWave(1);
        for (int k = 0; k < RunUpFrames; ++k) frame(true);
        reached = g_CurrentBoss != nullptr;
    }
    if (!reached) {
        state.SkipWithError("the boss did not come into view, or fell during the run-up");
        return;
    }
    state.counters["enemies"] = Count(*g_Stage, ObjectList::Enemies);
    state.counters["enemy_shots"] = Count(*g_Stage, ObjectList::EnemyShots);
    state.counters["player_shots"] = Count(*g_Stage, ObjectList::PlayerShots);
    state.counters["particles"] = 5000 - static_cast<double>(ParticleSystem::Instance()->CountFree());
    double cpu = 0.0;
    std::int64_t timed = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        frame(true);
        const double used = ThreadCpuSeconds() - start;
        cpu += used;
        ++timed;
        state.SetIterationTime(used);
    }
    const double us = timed ? 1e6 * cpu / static_cast<double>(timed) : 0.0;
    state.counters["cpu_us_per_frame"] = us;
    bench::ReportGoal(state, "us of CPU per frame", us, bench::Bound::AtMost, 1000.0);
}
BENCHMARK(BM_Stage4HeaviestCpu)->Unit(benchmark::kMicrosecond)->Iterations(180)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
