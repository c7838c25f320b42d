// The whole game played by the scripted pilot on the recording device in its counting mode
// (stages 1 to 4 at difficulty 0 to their clears, then into stage 1 at difficulty 1): simulated
// seconds per second of the benchmark thread's processor time. And the peak memory of the process
// over a whole play-through on the recording device in its full mode, which keeps every texture,
// vertex and index buffer's bytes as the real device's driver would: the game's own memory, without
// an OpenGL driver's.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <ctime>
#include <filesystem>

#include "platform/win32/KeyCodes.h"
#include "projects/game/menus/InGameMenuState.h"
#include "projects/game/stage/Stage.h"
#include "tests/bench/BenchGoal.h"
#include "tests/support/game/ScriptedPilot.h"
#include "tests/support/game/StageRunner.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void PlayThrough(benchmark::State& state, D3D9RecordMode mode) {
    double simulated = 0.0, cpu = 0.0;
    for (auto _ : state) {
        stagerunner::StageRunner runner;
        stagerunner::RunnerOptions options;
        options.archive = SKYVORN_DATA_ARCHIVE;
        options.workDir = std::filesystem::temp_directory_path().string();
        options.recordMode = mode;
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
}

void BM_GamePlayThrough(benchmark::State& state) {
    PlayThrough(state, D3D9RecordMode::Counts);
    bench::ReportNoGoal(state, "faster than real time is what the tests need; reported");
}
BENCHMARK(BM_GamePlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_GamePlayThroughPeakMemory(benchmark::State& state) {
    PlayThrough(state, D3D9RecordMode::Full);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    state.counters["peak_rss_mb"] = peakMb;
    bench::ReportGoal(state, "peak memory in MB", peakMb, bench::Bound::AtMost, 115.0);
}
BENCHMARK(BM_GamePlayThroughPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
