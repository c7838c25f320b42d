// The main menu on the recording device in its counting mode: the processor time of one frame
// (update and draw) with 40 profiles and the cursor over the list (goal 0.3 ms), and the time to
// build the three full-screen pictures again after a device reset (goal 100 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "engine/core/VertexBuffers.h"
#include "engine/sound/SoundManager.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/frontend/LogoState.h"
#include "projects/game/frontend/MenuState.h"
#include "projects/game/frontend/SaveFile.h"
#include "projects/game/menus/HelpState.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/menus/SurfaceResource.h"
#include "projects/game/player/ProfileRecord.h"
#include "tests/bench/BenchGoal.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/model/HeadlessScene.h"

namespace {

// Each benchmark here opens a MenuScene, which switches process-wide state (the recording device,
// test sound, mounted archive, profiles and save path) and puts it back in its destructor. The
// first pushes a menu and a fader on the state stack and steps both with made-up mouse input,
// charging only this thread's processor time. The second holds three cached pictures through lost
// and reset calls and charges elapsed time. Both hand each pass's time to the benchmark library
// and keep their own sum, from which the mean is judged against the goal.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Whole seconds and nanoseconds join into one figure: 2 s and 500,000,000 ns give 2.5.
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The menu's scene: a headless window, a counting recording device at 1024 x 768, the test sound
// device and a copy of data.vrk.
class MenuScene {
public:
    // On false, error holds the reason and the scene stays partly built; the destructor still runs
    // and copes with a missing window or device.
    bool Open(std::string* error) {
        D3D9DefaultTestConfig(&config);
        config.recordMode = D3D9RecordMode::Counts;
        window = modeltest::OpenHeadlessWindow("menu bench", "bench", 1024, 768);
        LoadDefaultConfig();
        // The recording backend is chosen before CreateDirect3D, so that the device is made on it.
        D3D9UseRecordingBackend(&config);
        if (!window || !CreateDirect3D() || !CreateRenderDevice(window, 0, 0, 1024, 768, 0, 24, 2)) {
            *error = "no recording device";
            return false;
        }
        // This scene stays open until the destructor's EndScene; the timed loops neither begin nor
        // end one.
        GetDevice()->BeginScene();
        DirectSoundUseTestBackend(true);
        g_SoundManager = new SoundManager();
        g_SoundManager->Initialize(nullptr, DSSCL_PRIORITY);
        ArchiveManager::Instance()->Mount(
            scratch.Write("data.vrk", archive_fixtures::ReadWholeFile(SKYVORN_DATA_ARCHIVE)), 1);
        if (ArchiveManager::Instance()->Archives().empty()) {
            *error = std::string("cannot mount ") + SKYVORN_DATA_ARCHIVE;
            return false;
        }
        savePath = scratch.File("save.dat");
        // The global keeps a bare pointer into savePath, so that string must not change or die
        // while the pointer is in use.
        g_MenuSaveFile = savePath.c_str();
        return true;
    }
    ~MenuScene() {
        // The states go first, while the archive, sound and device they may use still exist.
        StateStack::DeleteAll();
        ArchiveManager::Instance()->ReleaseCachedResources();
        ArchiveManager::DestroyInstance();
        delete g_SoundManager;
        g_SoundManager = nullptr;
        if (GetDevice()) GetDevice()->EndScene();
        DestroyDynamicVertexBuffer();
        DestroyQuadVertexBuffer();
        ReleaseRenderDevice();
        D3D9UseRecordingBackend(nullptr);
        if (window) DestroyWindow(window);
        UnregisterClassA("menu bench", nullptr);
        g_Profiles.clear();
        g_CurrentProfile = -1;
        g_MenuSaveFile = SaveFileName;
    }

    D3D9TestConfig config;
    HWND window = nullptr;
    // Members die after the destructor's body, so the folder object outlasts the archive manager
    // that mounted its file.
    archive_fixtures::ScratchFolder scratch;
    std::string savePath;
};

void BM_MainMenuFrameWith40Profiles(benchmark::State& state) {
    MenuScene scene;
    std::string error;
    if (!scene.Open(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 40; ++i) {
        ProfileRecord p;
        p.name = "Pilot_number_" + std::to_string(i);
        p.score = 1000 * i;
        p.Name_num = i % 3;
        g_Profiles.push_back(p);
    }
    g_CurrentProfile = 5;
    auto* fader = new ScreenFader;
    auto* menu = new MenuState;
    // Nothing here deletes the two states; the scene's destructor empties the stack.
    StateStack::Push(menu);
    StateStack::Push(fader);
    fader->mode = FaderMode::Idle;
    InputState input;
    // Zeroed so that the only input this benchmark supplies is the mouse movement set in the loop.
    std::memset(&input, 0, sizeof(input));
    double cpu = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        // The cursor wanders over the list so that hover tests and rows change.
        input.mouseDX = (frames % 40) < 20 ? 3 : -3;
        // Across, 20 frames of +3 and 20 of -3 go 60 out and back; down, 30 of +2 and 30 of -2 do
        // the same. With periods of 40 and 60 frames, the path repeats after 120.
        input.mouseDY = (frames % 60) < 30 ? 2 : -2;
        const double start = ThreadCpuSeconds();
        StateStack::UpdateAll(1.0 / 60.0, &input);
        StateStack::DrawAll();
        const double used = ThreadCpuSeconds() - start;
        cpu += used;
        ++frames;
        state.SetIterationTime(used);
    }
    // 0.4 s over 2,000 frames gives 0.2 ms; with no frames the result is 0 instead of a division
    // by zero.
    const double ms = frames ? 1e3 * cpu / static_cast<double>(frames) : 0.0;
    state.counters["cpu_ms_per_frame"] = ms;
    bench::ReportGoal(state, "ms of CPU per frame", ms, bench::Bound::AtMost, 0.3);
}
// UseManualTime makes the library take its times from SetIterationTime, so work outside the
// measured span is not counted.
BENCHMARK(BM_MainMenuFrameWith40Profiles)->Unit(benchmark::kMicrosecond)->Iterations(2000)->UseManualTime();

void BM_PicturesRebuiltAfterReset(benchmark::State& state) {
    MenuScene scene;
    std::string error;
    if (!scene.Open(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Acquired once and released after the loop, so the passes measure rebuilding, not the first
    // load.
    SurfaceResource* pictures[3] = {SurfaceCache::Acquire("harrowdeep_logo.jpg"), SurfaceCache::Acquire("menu.jpg"),
                                    SurfaceCache::Acquire("help.jpg")};
    for (SurfaceResource* p : pictures) {
        if (!p) {
            state.SkipWithError("a picture is missing from data.vrk");
            return;
        }
    }
    double total = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        // All three are lost before the clock starts, so only the reset calls are timed.
        for (SurfaceResource* p : pictures) p->OnDeviceLost();
        const auto start = std::chrono::steady_clock::now();
        for (SurfaceResource* p : pictures) p->OnDeviceReset();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (SurfaceResource* p : pictures) {
            if (!p->surface) state.SkipWithError("a picture was not rebuilt");
        }
        total += seconds;
        ++runs;
        state.SetIterationTime(seconds);
    }
    // Released while the scene, and so the device, is still alive.
    for (SurfaceResource* p : pictures) SurfaceCache::Release(p);
    // 1 s over 20 runs gives 50 ms for the three pictures together, not for each.
    const double ms = runs ? 1e3 * total / static_cast<double>(runs) : 0.0;
    state.counters["ms_per_rebuild"] = ms;
    bench::ReportGoal(state, "ms to rebuild the three pictures", ms, bench::Bound::AtMost, 100.0);
}
BENCHMARK(BM_PicturesRebuiltAfterReset)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
