// The front end's files and the launcher: loading and saving 1,000 profiles ("save.dat"; goals 5
// and 10 ms), with the file on a memory file system so that the disk's sync is kept apart; and the
// launcher's repaint for one mouse move (the four buttons; goal 0.2 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gdi/Gdi.h"
#include "projects/game/frontend/Launcher.h"
#include "projects/game/frontend/Profiles.h"
#include "projects/game/frontend/SaveFile.h"
#include "tests/bench/BenchGoal.h"

namespace {

constexpr int ProfileCount = 1000;

// Times each pass of `body` with the steady clock and reports the mean against the goal.
template <typename Body>
void Timed(benchmark::State& state, const char* what, double scale, double goal, Body body) {
    double total = 0;
    std::int64_t passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double> used = std::chrono::steady_clock::now() - start;
        total += used.count();
        ++passes;
    }
    const double figure = passes ? scale * total / static_cast<double>(passes) : 0.0;
    bench::ReportGoal(state, what, figure, bench::Bound::AtMost, goal);
}

// A folder of this run, removed at exit (its name is kept in a plain array, which outlives every
// exit handler).
char g_BenchFolder[64] = "";

void RemoveBenchFolder() { std::system((std::string("rm -rf '") + g_BenchFolder + "'").c_str()); }

std::string BenchFolder() {
    if (g_BenchFolder[0] == '\0') {
        std::snprintf(g_BenchFolder, sizeof(g_BenchFolder), "%s/skyvorn-bench-XXXXXX",
                      access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        if (mkdtemp(g_BenchFolder) == nullptr)
            std::snprintf(g_BenchFolder, sizeof(g_BenchFolder), "/tmp");
        else
            std::atexit(RemoveBenchFolder);
    }
    return g_BenchFolder;
}

void FillProfiles() {
    g_Profiles.clear();
    for (int i = 0; i < ProfileCount; ++i) {
        AddProfile("Pilot number " + std::to_string(i));
        g_Profiles.back().score = i * 1234;
        g_Profiles.back().bestStage = static_cast<std::uint8_t>(i % 4);
    }
}

void BM_SaveProfiles(benchmark::State& state) {
    FillProfiles();
    const std::string path = BenchFolder() + "/save.dat";
    Timed(state, "ms per save of 1,000 profiles", 1e3, 10.0, [&] {
        if (!SaveProfilesTo(path.c_str())) state.SkipWithError("the save failed");
    });
}

void BM_LoadProfiles(benchmark::State& state) {
    FillProfiles();
    const std::string path = BenchFolder() + "/save.dat";
    SaveProfilesTo(path.c_str());
    Timed(state, "ms per load of 1,000 profiles", 1e3, 5.0, [&] {
        if (LoadProfilesFrom(path.c_str()) != ProfileLoadResult::Loaded) state.SkipWithError("the load failed");
    });
    if (g_Profiles.size() != ProfileCount) state.SkipWithError("profiles were lost");
}

void BM_LauncherMouseMove(benchmark::State& state) {
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, LauncherSize, LauncherSize);
    HBITMAP picture = CreateCompatibleBitmap(screen, LauncherSize, LauncherSize);
    HBITMAP highlights = CreateCompatibleBitmap(screen, 280, 230);
    SelectObject(target, canvas);
    // The cursor goes from button to button and off them, as a player's would.
    const int points[][2] = {{250, 200}, {250, 260}, {250, 320}, {250, 380}, {250, 440}, {20, 20}};
    std::size_t at = 0;
    Timed(state, "ms per mouse move", 1e3, 0.2, [&] {
        PaintLauncherButtons(target, memory, points[at][0], points[at][1], picture, highlights);
        at = (at + 1) % std::size(points);
    });
    DeleteDC(target);
    DeleteDC(memory);
    DeleteObject(canvas);
    DeleteObject(picture);
    DeleteObject(highlights);
    ReleaseDC(nullptr, screen);
}

}  // namespace

BENCHMARK(BM_SaveProfiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProfiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LauncherMouseMove)->Unit(benchmark::kMicrosecond);
