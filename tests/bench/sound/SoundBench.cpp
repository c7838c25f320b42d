// Costs of the software mixer per voice and of the music refill per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/sound/MusicStream.h"
#include "engine/sound/SoundManager.h"
#include "platform/dsound/DirectSound8.h"
#include "tests/bench/BenchGoal.h"
#include "tests/unit/sound/SoundTestSupport.h"

namespace {

// Processor time of the calling thread, in seconds.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

IDirectSoundBuffer* MakeVoice(IDirectSound8* device, DWORD rate, std::uint32_t seed) {
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, rate * 4, 0, &f, DS3DALG_DEFAULT};
    IDirectSoundBuffer* b = nullptr;
    if (FAILED(device->CreateSoundBuffer(&d, &b, nullptr))) return nullptr;
    void* p = nullptr;
    DWORD n = 0;
    b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    auto* s = static_cast<std::int16_t*>(p);
    for (DWORD i = 0; i < n / 2; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s[i] = static_cast<std::int16_t>(seed >> 18);
    }
    b->Unlock(p, n, nullptr, 0);
    b->SetVolume(-600);
    b->SetPan(static_cast<LONG>(seed % 2000) - 1000);
    b->Play(0, 0, DSBPLAY_LOOPING);
    return b;
}

// Mixing stereo 16-bit voices (range(0) of them; range(1) their rate) into 44,100 Hz output in
// blocks of 1,024 frames. "cpu_per_s" is the processor time of the mixing thread per second of
// sound. Goals for 32 voices: at most 1 ms per second at the output rate, at most 2 ms resampled.
void BM_MixVoices(benchmark::State& state) {
    constexpr DWORD kOutputRate = 44100;
    DirectSoundUseTestBackend(true);
    IDirectSound8* device = nullptr;
    DirectSoundCreate8(nullptr, &device, nullptr);
    std::vector<IDirectSoundBuffer*> voices;
    const auto rate = static_cast<DWORD>(state.range(1));
    for (int i = 0; i < state.range(0); ++i) voices.push_back(MakeVoice(device, rate, i + 1));
    std::vector<SHORT> out(2 * 1024);
    const double cpuStart = ThreadCpuSeconds();
    for (auto _ : state) {
        DirectSoundTestMix(1024);
        DirectSoundTestReadOutput(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const double frames = 1024.0 * static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(frames) * state.range(0));
    // Processor time / seconds of sound.
    state.counters["cpu_per_s"] =
        benchmark::Counter(frames / kOutputRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const double msPerSecond = 1000.0 * cpu / (frames / kOutputRate);
    if (state.range(0) != 32) {
        bench::ReportNoGoal(state, "the goals are for 32 voices");
    } else if (rate == kOutputRate) {
        bench::ReportGoal(state, "ms CPU per s of sound, at the output rate", msPerSecond, bench::Bound::AtMost, 1.0);
    } else {
        bench::ReportGoal(state, "ms CPU per s of sound, resampled", msPerSecond, bench::Bound::AtMost, 2.0);
    }
    for (IDirectSoundBuffer* b : voices) b->Release();
    device->Release();
}
BENCHMARK(BM_MixVoices)->Args({1, 44100})->Args({8, 44100})->Args({32, 44100})->Args({32, 22050});

// One game frame of music: 2,048 frames (one 4,096-byte chunk) played, then the per-frame refill,
// which decodes that chunk. The mixing of one voice is part of the measured time.
void BM_MusicRefillPerFrame(benchmark::State& state) {
    DirectSoundUseTestBackend(true);
    g_SoundManager = new SoundManager();
    g_SoundManager->Initialize(nullptr, DSSCL_PRIORITY);
    g_SoundManager->SetPrimaryFormat(2, 44100, 16);
    std::string path = soundtest::TempPath("bench_music.zip");
    soundtest::WriteFile(path, soundtest::Zip({{"track.ogg", soundtest::EncodeOgg(6 * 44100, 1)}}));
    ArchiveManager::Instance()->Mount(path, 1);
    MusicStream* music = MusicCache::Acquire("track.ogg");
    if (!music) {
        state.SkipWithError("the track did not load");
    } else {
        music->Play(1);
        std::vector<SHORT> out(2 * 2048);
        for (auto _ : state) {
            DirectSoundTestMix(2048);
            DirectSoundTestReadOutput(out.data(), 2048);
            benchmark::DoNotOptimize(music->RefillTick());
        }
        bench::ReportNoGoal(state, "music refill reference");
        MusicCache::Release(music);
    }
    ArchiveManager::DestroyInstance();
    std::remove(path.c_str());
    delete g_SoundManager;
    g_SoundManager = nullptr;
}
BENCHMARK(BM_MusicRefillPerFrame);

}  // namespace
