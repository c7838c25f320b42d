// A 3-minute stage played by the stage runner on the game's data with the test director (waves,
// mid-boss, boss, the stage change), the gun held down, on the recording device in its counting
// mode: simulated seconds per second of the benchmark thread's processor time; and the processor
// time of one frame at the run's heaviest moment (the frame that took longest, measured again in
// frames around it), whose goal is under 1 ms.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>

#include "engine/core/Input.h"
#include "platform/win32/KeyCodes.h"
#include "tests/bench/BenchGoal.h"
#include "tests/support/game/StageRunner.h"
#include "tests/support/game/TestDirector.h"

namespace {

constexpr double RunSeconds = 180.0;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

bool OpenRun(stagerunner::StageRunner& runner) {
    stagerunner::RunnerOptions options;
    options.archive = SKYVORN_DATA_ARCHIVE;
    options.workDir = std::filesystem::temp_directory_path().string();
    options.recordMode = D3D9RecordMode::Counts;
    stagerunner::TestDirectorPlan plan;
    plan.stageLength = 150.0f;
    plan.waveInterval = 0.5f;
    options.directorFactory = [plan](std::int32_t) {
        return stagerunner::CreateTestDirector(plan);
    };
    return runner.Open(options);
}

void Fire(stagerunner::StageRunner&, std::int64_t, double, stagerunner::FrameInput& input) {
    input.buttons[MouseLeft] = true;
}

void BM_StageRun(benchmark::State& state) {
    double simulated = 0.0, cpu = 0.0;
    for (auto _ : state) {
        stagerunner::StageRunner runner;
        if (!OpenRun(runner)) {
            state.SkipWithError(runner.Error().c_str());
            return;
        }
        const double start = ThreadCpuSeconds();
        // Through the menus too: a menu that opens is closed with Escape in the next frame.
        runner.Run(RunSeconds, [](stagerunner::StageRunner& r, std::int64_t f, double t, stagerunner::FrameInput& in) {
            Fire(r, f, t, in);
            if (r.Menu() && f % 2 == 0) in.keys.insert(DIK_ESCAPE);
        });
        cpu += ThreadCpuSeconds() - start;
        simulated += runner.Time();
        state.SetIterationTime(ThreadCpuSeconds() - start);
    }
    state.counters["simulated_s_per_cpu_s"] = simulated / cpu;
    bench::ReportNoGoal(state, "faster than real time is what the tests need; reported");
}
BENCHMARK(BM_StageRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The heaviest frame: a first run finds the frame that took longest; a second run plays to it and
// times the frames around it.
void BM_HeaviestFrame(benchmark::State& state) {
    std::int64_t heaviest = 0;
    {
        stagerunner::StageRunner runner;
        if (!OpenRun(runner)) {
            state.SkipWithError(runner.Error().c_str());
            return;
        }
        double worst = 0.0;
        while (runner.Time() < RunSeconds) {
            stagerunner::FrameInput input;
            Fire(runner, runner.Frames(), runner.Time(), input);
            if (runner.Menu() && runner.Frames() % 2 == 0) input.keys.insert(DIK_ESCAPE);
            const double start = ThreadCpuSeconds();
            runner.Frame(input);
            const double used = ThreadCpuSeconds() - start;
            if (used > worst && !runner.Menu()) {
                worst = used;
                heaviest = runner.Frames();
            }
        }
    }
    stagerunner::StageRunner runner;
    if (!OpenRun(runner)) {
        state.SkipWithError(runner.Error().c_str());
        return;
    }
    auto frame = [&]() {
        stagerunner::FrameInput input;
        Fire(runner, runner.Frames(), runner.Time(), input);
        if (runner.Menu() && runner.Frames() % 2 == 0) input.keys.insert(DIK_ESCAPE);
        runner.Frame(input);
    };
    while (runner.Frames() + 30 < heaviest) frame();
    std::int64_t timed = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        frame();
        const double used = ThreadCpuSeconds() - start;
        cpu += used;
        ++timed;
        state.SetIterationTime(used);
    }
    state.counters["heaviest_frame"] = static_cast<double>(heaviest);
    state.counters["cpu_us_per_frame"] = timed ? 1e6 * cpu / static_cast<double>(timed) : 0.0;
    bench::ReportGoal(state, "us of CPU per frame", timed ? 1e6 * cpu / static_cast<double>(timed) : 0.0,
                      bench::Bound::AtMost, 1000.0);
}
BENCHMARK(BM_HeaviestFrame)->Unit(benchmark::kMicrosecond)->Iterations(60)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
