// The heaviest moment of stage 1: the boss in view with its four beams strung, one of the stage's
// ordinary waves started beside it, the scripted pilot firing its gun and rockets into them (hits,
// deaths, explosions and their particles). Reached through the stage's director hook with stage
// 1's own director started at its stage length, so that its boss comes first.
//  - BM_Stage1HeaviestCpu: processor time of one frame on the recording device (counts only), the
//    stage runner's way of playing; goal under 1 ms.
//  - BM_Stage1ProgramFps: frames per second of the program's loop on the real OpenGL device in a
//    1024 x 768 window (Mesa's software renderer under Xvfb), presentation included as the program
//    presents (its swap waits for the 60 Hz interval, so 60 is the most it can show); goal 60.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32System.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/frontend/GameStart.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/bench/BenchGoal.h"
#include "tests/support/game/ScriptedPilot.h"
#include "tests/support/game/StageRunner.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

constexpr int WaveRunUpFrames = 120;  // the started wave's enemies come in for 2 s before timing

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

WaveDirector* BossFirstDirector(std::int32_t) {
    WaveDirector* director = CreateStage1Director();
    if (director) director->elapsed = director->stageLength;
    return director;
}

int Beams(const Stage& stage) {
    int n = 0;
    for (GameObject* o = stage.lists[ObjectList::Enemies]; o; o = o->next)
        if (o->GetGroup() == ObjectGroup::Beam) ++n;
    return n;
}

int Enemies(const Stage& stage) {
    int n = 0;
    for (GameObject* o = stage.lists[ObjectList::Enemies]; o; o = o->next) ++n;
    return n;
}

// Plays frames until the boss stands in view with four beams, starts an ordinary wave beside it and
// plays its run-up. False, with the reason, when the moment is not reached within 60 s.
bool ReachHeaviestMoment(const std::function<void()>& frame, std::string* why) {
    for (int f = 0; f < 60 * 60; ++f) {
        frame();
        Stage* stage = g_Stage;
        if (!stage || !g_CurrentBoss) continue;
        float p[2] = {0.0f, 1000.0f};
        g_CurrentBoss->OnMessage(GameMessage::GetPosition2D, 0, p);
        if (p[1] > 250.0f || Beams(*stage) < 4 || !stage->director) continue;
        // Its successors do not follow at the stage length: the one wave runs beside the boss.
        stage->director->StartWave(-1);
        for (int k = 0; k < WaveRunUpFrames; ++k) frame();
        if (!g_CurrentBoss) {
            *why = "the boss fell during the run-up";
            return false;
        }
        return true;
    }
    *why = "the boss did not come into view with its beams within 60 s";
    return false;
}

void ReportScene(benchmark::State& state) {
    if (!g_Stage) return;
    state.counters["enemies"] = Enemies(*g_Stage);
    state.counters["beams"] = Beams(*g_Stage);
    int shots = 0;
    for (GameObject* o = g_Stage->lists[ObjectList::EnemyShots]; o; o = o->next) ++shots;
    state.counters["enemy_shots"] = shots;
    state.counters["particles"] = 5000 - static_cast<double>(ParticleSystem::Instance()->CountFree());
}

void BM_Stage1HeaviestCpu(benchmark::State& state) {
    stagerunner::StageRunner runner;
    stagerunner::RunnerOptions options;
    options.archive = SKYVORN_DATA_ARCHIVE;
    options.workDir = std::filesystem::temp_directory_path().string();
    options.recordMode = D3D9RecordMode::Counts;
    options.profile.lives = 9;  // the measured moment, not the pilot's survival
    options.directorFactory = BossFirstDirector;
    if (!runner.Open(options)) {
        state.SkipWithError(runner.Error().c_str());
        return;
    }
    stagerunner::ScriptedPilot pilot;
    auto frame = [&] {
        stagerunner::FrameInput input;
        pilot.Fly(runner, input);
        runner.Frame(input);
    };
    std::string why;
    if (!ReachHeaviestMoment(frame, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    ReportScene(state);
    double cpu = 0.0;
    std::int64_t timed = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        frame();
        const double used = ThreadCpuSeconds() - start;
        cpu += used;
        ++timed;
        state.SetIterationTime(used);
    }
    const double us = timed ? 1e6 * cpu / static_cast<double>(timed) : 0.0;
    state.counters["cpu_us_per_frame"] = us;
    bench::ReportGoal(state, "us of CPU per frame", us, bench::Bound::AtMost, 1000.0);
}
BENCHMARK(BM_Stage1HeaviestCpu)->Unit(benchmark::kMicrosecond)->Iterations(180)->UseManualTime();

// The program's loop as the game runs it: messages, input, update, drawing, presentation.
// Returns the seconds spent before the presentation (the rest went in the swap: the software
// renderer's finishing of the frame and the wait for the interval).
double ProgramFrame(stagerunner::ScriptedPilot& pilot) {
    const auto start = std::chrono::steady_clock::now();
    stagerunner::FrameInput input;
    pilot.Fly(g_Stage, input);  // read for its choices; the window gets no input
    PumpMessages();
    PollInput();
    StateStack::UpdateAll(1.0 / 60.0, GetInputState());
    IDirect3DDevice9* device = GetDevice();
    device->BeginScene();
    StateStack::DrawAll();
    device->EndScene();
    const double before = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return before;
}

void BM_Stage1ProgramFps(benchmark::State& state) {
    std::string error;
    if (!enginedemo::StartEngineForScene(false, "Skyvorn stage 1 benchmark", SKYVORN_DATA_ARCHIVE, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    PushFirstStage();
    if (!g_Stage || GetScreenWidth() != 1024 || GetScreenHeight() != 768) {
        state.SkipWithError("the stage did not start at 1024 x 768");
        StateStack::DeleteAll();
        enginedemo::StopEngineForScene();
        return;
    }
    g_Stage->directorFactory = BossFirstDirector;
    stagerunner::ScriptedPilot pilot;
    std::string why;
    if (!ReachHeaviestMoment([&] { ProgramFrame(pilot); }, &why)) {
        state.SkipWithError(why.c_str());
    } else {
        ReportScene(state);
        std::int64_t frames = 0;
        double seconds = 0.0, beforePresent = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            beforePresent += ProgramFrame(pilot);
            const double used = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            seconds += used;
            ++frames;
            state.SetIterationTime(used);
        }
        const double fps = seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0;
        state.counters["fps"] = fps;
        state.counters["ms_before_present"] = frames ? 1e3 * beforePresent / static_cast<double>(frames) : 0.0;
        state.counters["ms_in_present"] = frames ? 1e3 * (seconds - beforePresent) / static_cast<double>(frames) : 0.0;
        bench::ReportGoal(state, "frames per second", fps, bench::Bound::AtLeast, 60.0);
    }
    StateStack::DeleteAll();
    enginedemo::StopEngineForScene();
}
BENCHMARK(BM_Stage1ProgramFps)->Unit(benchmark::kMillisecond)->Iterations(180)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
