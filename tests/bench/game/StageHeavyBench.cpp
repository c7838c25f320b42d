// Processor time of one frame of the heaviest moment of each of stages 1 to 4 (StageHeavyMoment.h:
// the boss with all its parts, an ordinary wave beside it, the pilot's shots, hits and explosions)
// played by the stage runner on the recording device in its counting mode; the argument is the
// stage's index. Goal under 1 ms.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "tests/bench/BenchGoal.h"
#include "tests/bench/game/StageHeavyMoment.h"
#include "tests/support/game/ScriptedPilot.h"
#include "tests/support/game/StageRunner.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_StageHeaviestCpu(benchmark::State& state) {
    const stagebench::HeavyStage& heavy = stagebench::kHeavyStages[state.range(0)];
    stagerunner::StageRunner runner;
    stagerunner::RunnerOptions options;
    options.archive = SKYVORN_DATA_ARCHIVE;
    options.workDir = std::filesystem::temp_directory_path().string();
    options.stageIndex = heavy.stageIndex;
    options.recordMode = D3D9RecordMode::Counts;
    options.profile.lives = 9;  // the measured moment, not the pilot's survival
    options.directorFactory = stagebench::BossFirstDirector;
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
    std::string why;
    if (!stagebench::ReachHeaviestMoment(heavy, frame, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    stagebench::ReportScene(heavy, state);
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
BENCHMARK(BM_StageHeaviestCpu)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->Iterations(180)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
