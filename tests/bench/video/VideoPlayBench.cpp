// CPU (user + system) per decoded and presented frame of our graph (parser and decoder, renderer
// with swscale into the presenter's surface, the presenter's copy) against the ffmpeg tool
// decoding the same clip to nothing (`ffmpeg -threads 1 -i clip -f null -`) with the same single
// decoder thread, at 640 x 480 and 1280 x 720. Start-up is taken out of both alike: the CPU of a
// run that builds the graph (opens the tool), shows the first frame and ends is subtracted from
// that of the whole clip, and the rest divided by the frames after the first. Both of the tool's runs take
// about as much CPU for start-up as the frames take, so each is repeated and its median taken;
// our graph plays the clip a few times, every frame counted. Goal: the ratio at most 1.5.
// The clips (MPEG-4 part 2 in AVI, the ffmpeg test pattern) are made by the ffmpeg tool on start.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Win32Window.h"
#include "tests/bench/BenchGoal.h"
#include "tests/unit/video/player/GraphRun.h"
#include "video/reader/ArchiveReadFilter.h"
#include "video/reader/MemoryByteStream.h"

namespace {

constexpr int ClipFrames = 100;
constexpr int ClipFramesPerSecond = 25;
// Runs of each of the tool's two commands (odd: the median is one of them).
constexpr int ToolRuns = 21;
// Plays of the clip by our graph.
constexpr int GraphPlays = 3;

double CpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

// CPU seconds of one run of the ffmpeg tool (-1 when it fails).
double ToolCpu(const std::vector<std::string>& arguments) {
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return CpuSeconds(usage);
}

// The median CPU seconds of `runs` runs of each command, run in turn (-1 when one fails).
std::vector<double> MedianToolCpu(const std::vector<std::vector<std::string>>& commands, int runs) {
    std::vector<std::vector<double>> seconds(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < commands.size(); ++i) {
            const double cpu = ToolCpu(commands[i]);
            if (cpu < 0) return std::vector<double>(commands.size(), -1);
            seconds[i].push_back(cpu);
        }
    }
    std::vector<double> medians;
    for (std::vector<double>& values : seconds) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        medians.push_back(values[values.size() / 2]);
    }
    return medians;
}

std::string MakeClip(int width, int height) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("video-bench-" + std::to_string(getpid()) + "-" + std::to_string(width) + ".avi"))
                                 .string();
    if (!std::filesystem::exists(path)) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        ToolCpu({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 "testsrc=size=" + size + ":rate=" + std::to_string(ClipFramesPerSecond) +
                     ":duration=" + std::to_string(ClipFrames / ClipFramesPerSecond),
                 "-c:v", "mpeg4", "-q:v", "3", path});
    }
    return path;
}

bool StartDevice() {
    static bool started = [] {
        Win32UseHeadlessWindows(true);
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "video bench";
        RegisterClassExA(&windowClass);
        HWND window =
            CreateWindowExA(0, "video bench", "bench", WS_VISIBLE, 0, 0, 1280, 720, nullptr, nullptr, nullptr, nullptr);
        static D3D9TestConfig config;
        D3D9DefaultTestConfig(&config);
        config.recordMode = D3D9RecordMode::Counts;
        D3D9UseRecordingBackend(&config);
        LoadDefaultConfig();
        if (!window || !CreateDirect3D() || !CreateRenderDevice(window, 0, 0, 1280, 720, 0, 24, 2)) return false;
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        DShowRegisterGraphClasses();
        return true;
    }();
    return started;
}

struct PlayResult {
    double cpu = 0;  // seconds of the process's CPU from the graph's building to its release
    LONG frames = 0;
};

// Plays the clip's bytes through our graph with the given drive, timing the process's CPU.
template <typename Drive>
PlayResult PlayClip(const std::vector<BYTE>& bytes, Drive drive) {
    MemoryByteStream stream(bytes.data(), static_cast<LONGLONG>(bytes.size()), MemoryByteStreamUnlimited);
    AM_MEDIA_TYPE type{};
    type.majortype = MEDIATYPE_Stream;
    type.subtype = MEDIASUBTYPE_Avi;
    HRESULT hr = S_OK;
    auto* source = new ArchiveReadFilter(&stream, &type, &hr);
    source->NonDelegatingAddRef();
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const LONG played = videotest::PlayThroughGraph(source, source->GetPin(0), drive);
    getrusage(RUSAGE_SELF, &after);
    source->NonDelegatingRelease();
    return {CpuSeconds(after) - CpuSeconds(before), played > 0 ? played : 0};
}

void PlaybackCpuPerFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    if (!StartDevice()) {
        state.SkipWithError("no device");
        return;
    }
    const std::string clip = MakeClip(width, height);
    std::ifstream file(clip, std::ios::binary);
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        state.SkipWithError("the ffmpeg tool made no clip");
        return;
    }
    double ourCpu = 0;
    double ourFirstCpu = 0;
    LONG frames = 0;
    LONG plays = 0;
    for (auto _ : state) {
        // The whole clip at its own pace: wait until every frame has been presented. This thread
        // sleeps through the clip's length at once, so that its own wake-ups stay out of the
        // figure, and then looks every 20 ms.
        const PlayResult whole = PlayClip(bytes, [](IMediaControl* control, VideoAllocatorPresenter* presenter) {
            const auto start = std::chrono::steady_clock::now();
            control->Run();
            const auto length = std::chrono::milliseconds(ClipFrames * 1000 / ClipFramesPerSecond);
            std::this_thread::sleep_until(start + length - std::chrono::milliseconds(100));
            const auto until = start + length + std::chrono::seconds(5);
            while (presenter->CopiedFrames() < ClipFrames && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        // The same graph built, shown its first frame and taken down, as the tool's first-frame run.
        const PlayResult first = PlayClip(bytes, [](IMediaControl* control, VideoAllocatorPresenter* presenter) {
            control->Pause();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (presenter->CopiedFrames() < 1 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        if (whole.frames <= 1 || first.frames != 1) continue;
        ourCpu += whole.cpu;
        ourFirstCpu += first.cpu;
        frames += whole.frames;
        ++plays;
    }
    const std::vector<double> toolSeconds = MedianToolCpu(
        {{"ffmpeg", "-loglevel", "error", "-threads", "1", "-i", clip, "-f", "null", "-"},
         {"ffmpeg", "-loglevel", "error", "-threads", "1", "-i", clip, "-frames:v", "1", "-f", "null", "-"}},
        ToolRuns);
    const double whole = toolSeconds[0];
    const double first = toolSeconds[1];
    std::error_code ignored;
    std::filesystem::remove(clip, ignored);
    if (plays == 0 || whole <= 0 || first < 0) {
        state.SkipWithError("no frames played, or the ffmpeg tool failed");
        return;
    }
    const double ours = (ourCpu - ourFirstCpu) / (frames - plays);
    state.counters["our_cpu_ms_per_frame_with_start"] = ourCpu / frames * 1e3;
    const double tool = (whole - first) / (ClipFrames - 1);
    state.counters["our_cpu_ms_per_frame"] = ours * 1e3;
    state.counters["ffmpeg_cpu_ms_per_frame"] = tool * 1e3;
    state.counters["ratio"] = tool > 0 ? ours / tool : 0;
    bench::ReportGoal(state, "CPU per frame against the ffmpeg tool (ratio)", tool > 0 ? ours / tool : 1e9,
                      bench::Bound::AtMost, 1.5);
}

BENCHMARK(PlaybackCpuPerFrame)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Iterations(GraphPlays)
    ->Unit(benchmark::kMillisecond);

}  // namespace
