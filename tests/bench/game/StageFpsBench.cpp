// Frames per second of the program's loop (messages, input, update, drawing, presentation) at the
// heaviest moment of each of stages 1 to 4 (StageHeavyMoment.h; the argument is the stage's index) on the real OpenGL
// device in a 1024 x 768 window: Mesa's software renderer under Xvfb, as the benchmarks run. The program presents with
// an interval of one, so its swap waits for the 60 Hz period and 60 is the most it can show; the time spent before the
// swap and in it (the renderer finishing the frame, then the wait) are counters beside the figure.
// The scripted pilot plays, its input delivered to the window through the window system's queue.
// Goal: 60 frames per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "projects/game/frontend/GameStart.h"
#include "tests/bench/BenchGoal.h"
#include "tests/bench/game/StageHeavyMoment.h"
#include "tests/support/game/ProgramStage.h"
#include "tests/support/game/ScriptedPilot.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The pilot's input delivered to the program's window through the window system's event queue (with
// SDL, its real translation), as the changes from the frame before.
class WindowInput {
public:
    void Send(const stagerunner::FrameInput& input) {
        for (unsigned key : held.keys)
            if (!input.keys.count(key)) Win32TestKey(g_EngineWindow, key, false);
        for (unsigned key : input.keys)
            if (!held.keys.count(key)) Win32TestKey(g_EngineWindow, key, true);
        for (int b = 0; b < 3; ++b)
            if (input.buttons[b] != held.buttons[b]) Win32TestMouseButton(g_EngineWindow, b, input.buttons[b]);
        if (input.mouseDX || input.mouseDY) Win32TestMouseMotion(g_EngineWindow, input.mouseDX, input.mouseDY);
        held = input;
    }

private:
    stagerunner::FrameInput held;
};

// One frame of the program's loop with the pilot's input (its fire held back when asked). Returns the
// seconds before the swap.
double ProgramFrame(stagerunner::ScriptedPilot& pilot, WindowInput& window, bool fire) {
    const auto start = Clock::now();
    stagerunner::FrameInput input;
    pilot.Fly(g_Stage, input);
    if (!fire) input.buttons[0] = input.buttons[1] = false;
    window.Send(input);
    PumpMessages();
    PollInput();
    StateStack::UpdateAll(1.0 / 60.0, GetInputState());
    IDirect3DDevice9* device = GetDevice();
    device->BeginScene();
    StateStack::DrawAll();
    device->EndScene();
    const double before = Seconds(start);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return before;
}

void BM_StageProgramFps(benchmark::State& state) {
    const stagebench::HeavyStage& heavy = stagebench::kHeavyStages[state.range(0)];
    std::string error;
    const std::string title = "Skyvorn stage " + std::to_string(heavy.stageIndex + 1) + " benchmark";
    if (!enginedemo::StartEngineForScene(false, title.c_str(), SKYVORN_DATA_ARCHIVE, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    stagerunner::PushStageInPlay(heavy.stageIndex);
    std::string why;
    if (!g_Stage || GetScreenWidth() != 1024 || GetScreenHeight() != 768) {
        why = "the stage did not start at 1024 x 768";
    } else {
        g_Stage->directorFactory = stagebench::BossFirstDirector;
        stagerunner::ScriptedPilot pilot;
        WindowInput window;
        if (stagebench::ReachHeaviestMoment(
                heavy, [&](bool fire) { ProgramFrame(pilot, window, fire); }, &why)) {
            stagebench::ReportScene(heavy, state);
            std::int64_t frames = 0;
            double seconds = 0.0, beforeSwap = 0.0;
            for (auto _ : state) {
                const auto start = Clock::now();
                beforeSwap += ProgramFrame(pilot, window, true);
                const double used = Seconds(start);
                seconds += used;
                ++frames;
                state.SetIterationTime(used);
            }
            const double fps = seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0;
            state.counters["fps"] = fps;
            state.counters["ms_before_swap"] = frames ? 1e3 * beforeSwap / static_cast<double>(frames) : 0.0;
            state.counters["ms_in_swap"] = frames ? 1e3 * (seconds - beforeSwap) / static_cast<double>(frames) : 0.0;
            bench::ReportGoal(state, "frames per second", fps, bench::Bound::AtLeast, 60.0);
        }
    }
    if (!why.empty()) state.SkipWithError(why.c_str());
    StateStack::DeleteAll();
    enginedemo::StopEngineForScene();
}
BENCHMARK(BM_StageProgramFps)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(180)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
