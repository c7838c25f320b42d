// The video source's hot paths: 64 KiB reads queued and collected through the request queue and
// through the reader pin's IAsyncReader from an unlimited memory stream (against a plain memcpy
// of the same bytes), a GetBuffer and Release round trip on a committed allocator, and the memory
// stream's rate limit: a limited stream keeps its pace, an unlimited one never sleeps.
// Each benchmark states its goal beside its figure (make bench runs five repetitions: read the medians).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/bench/BenchGoal.h"
#include "tests/unit/video/filters/FakeParserPin.h"
#include "video/allocator/MemoryAllocator.h"
#include "video/reader/ArchiveReadFilter.h"
#include "video/reader/AsyncIo.h"
#include "video/reader/MemoryByteStream.h"

namespace {

constexpr LONG ChunkSize = 64 * 1024;
constexpr std::size_t StreamSize = 32u << 20;  // 32 MiB: more than the caches hold

std::vector<BYTE> StreamBytes() {
    std::vector<BYTE> bytes(StreamSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<BYTE>(i * 131 + (i >> 12));
    }
    return bytes;
}

const std::vector<BYTE>& SharedBytes() {
    static const std::vector<BYTE> bytes = StreamBytes();
    return bytes;
}

void ReportReadGoal(benchmark::State& state, double seconds) {
    const double perRequestUs = seconds / static_cast<double>(state.iterations()) * 1e6;
    const double gbPerSecond = static_cast<double>(state.iterations()) * ChunkSize / seconds / 1e9;
    state.counters["us_per_request"] = perRequestUs;
    state.counters["GB_per_s"] = gbPerSecond;
    bench::ReportGoal(state, "GB/s through Request/WaitForNext (and < 20 us a request)", gbPerSecond,
                      bench::Bound::AtLeast, 1.0);
    if (perRequestUs >= 20.0) {
        state.counters["meets"] = 0.0;
    }
}

// Keeps four requests in flight, as a parser reading ahead does, and collects them in order.
void BM_RequestWaitForNext64K(benchmark::State& state) {
    const std::vector<BYTE>& bytes = SharedBytes();
    MemoryByteStream stream(bytes.data(), static_cast<LONGLONG>(bytes.size()), MemoryByteStreamUnlimited);
    AsyncIo io(&stream);
    constexpr int InFlight = 4;
    std::vector<std::vector<BYTE>> buffers(InFlight, std::vector<BYTE>(ChunkSize));
    const LONGLONG chunks = static_cast<LONGLONG>(bytes.size()) / ChunkSize;
    LONGLONG next = 0;
    for (int i = 0; i < InFlight; ++i, ++next) {
        io.Request((next % chunks) * ChunkSize, ChunkSize, FALSE, buffers[i].data(), nullptr, i);
    }
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        IMediaSample* context = nullptr;
        DWORD_PTR user = 0;
        LONG got = 0;
        if (io.WaitForNext(INFINITE, &context, &user, &got) != S_OK || got != ChunkSize) {
            state.SkipWithError("a read failed");
            break;
        }
        benchmark::DoNotOptimize(buffers[user][got - 1]);
        io.Request((next % chunks) * ChunkSize, ChunkSize, FALSE, buffers[user].data(), nullptr, user);
        ++next;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    io.BeginFlush();
    state.SetBytesProcessed(state.iterations() * ChunkSize);
    ReportReadGoal(state, seconds);
}
BENCHMARK(BM_RequestWaitForNext64K);

// The same reads as a parser makes them: samples of a lent allocator, timed in stream units,
// through the output pin's IAsyncReader of an ArchiveReadFilter.
void BM_ReaderPinRequestWaitForNext64K(benchmark::State& state) {
    const std::vector<BYTE>& bytes = SharedBytes();
    MemoryByteStream stream(bytes.data(), static_cast<LONGLONG>(bytes.size()), MemoryByteStreamUnlimited);
    MediaType type;
    type.majortype = MEDIATYPE_Stream;
    type.subtype = MEDIASUBTYPE_Avi;
    HRESULT made = S_OK;
    ArchiveReadFilter* filter = new ArchiveReadFilter(&stream, &type, &made);
    IBaseFilter* baseFilter = nullptr;
    filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&baseFilter));
    IPin* output = static_cast<IPin*>(static_cast<AsyncReaderPin*>(filter->GetPin(0)));
    FakeParserPin parser;
    parser.asksForReader = true;
    IMemAllocator* allocator = nullptr;
    ALLOCATOR_PROPERTIES request{4, ChunkSize, 1, 0};
    HRESULT allocatorMade = S_OK;
    MemoryAllocator* preferredObject = new MemoryAllocator(nullptr, nullptr, &allocatorMade);
    IMemAllocator* preferred = nullptr;
    preferredObject->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&preferred));
    if (made != S_OK || output->Connect(&parser, nullptr) != S_OK ||
        parser.reader->RequestAllocator(preferred, &request, &allocator) != S_OK || allocator->Commit() != S_OK) {
        state.SkipWithError("the reader could not be connected");
        preferred->Release();
        baseFilter->Release();
        return;
    }
    preferred->Release();
    IAsyncReader* reader = parser.reader;
    const LONGLONG chunks = static_cast<LONGLONG>(bytes.size()) / ChunkSize;
    LONGLONG next = 0;
    auto queue = [&](IMediaSample* sample) {
        REFERENCE_TIME start = (next % chunks) * ChunkSize * ReaderUnitsPerByte;
        REFERENCE_TIME stop = start + ChunkSize * ReaderUnitsPerByte;
        sample->SetTime(&start, &stop);
        ++next;
        return reader->Request(sample, 0);
    };
    for (int i = 0; i < 4; ++i) {
        IMediaSample* sample = nullptr;
        allocator->GetBuffer(&sample, nullptr, nullptr, 0);
        queue(sample);
    }
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        IMediaSample* sample = nullptr;
        DWORD_PTR user = 0;
        if (reader->WaitForNext(INFINITE, &sample, &user) != S_OK || sample->GetActualDataLength() != ChunkSize) {
            state.SkipWithError("a read failed");
            break;
        }
        queue(sample);  // the parser keeps its reference on the sample while it is queued
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    reader->BeginFlush();
    for (int i = 0; i < 4; ++i) {
        IMediaSample* sample = nullptr;
        DWORD_PTR user = 0;
        reader->WaitForNext(1000, &sample, &user);
        if (sample) {
            sample->Release();
        }
    }
    reader->EndFlush();
    allocator->Decommit();
    allocator->Release();
    output->Disconnect();
    parser.Disconnect();
    baseFilter->Release();
    state.SetBytesProcessed(state.iterations() * ChunkSize);
    ReportReadGoal(state, seconds);
}
BENCHMARK(BM_ReaderPinRequestWaitForNext64K);

// The same bytes copied with memcpy, the bound the queue is compared with.
void BM_Memcpy64K(benchmark::State& state) {
    const std::vector<BYTE>& bytes = SharedBytes();
    std::vector<BYTE> buffer(ChunkSize);
    const std::size_t chunks = bytes.size() / ChunkSize;
    std::size_t next = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(buffer.data(), bytes.data() + (next++ % chunks) * ChunkSize, ChunkSize);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetBytesProcessed(state.iterations() * ChunkSize);
    state.counters["us_per_request"] = seconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["GB_per_s"] = static_cast<double>(state.iterations()) * ChunkSize / seconds / 1e9;
    bench::ReportNoGoal(state, "the memcpy bound that the request queue is compared with");
}
BENCHMARK(BM_Memcpy64K);

void BM_GetBufferRelease(benchmark::State& state) {
    HRESULT result = S_OK;
    MemoryAllocator* object = new MemoryAllocator(nullptr, nullptr, &result);
    IMemAllocator* allocator = nullptr;
    object->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&allocator));
    ALLOCATOR_PROPERTIES request{4, ChunkSize, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    if (allocator->SetProperties(&request, &actual) != S_OK || allocator->Commit() != S_OK) {
        state.SkipWithError("the allocator could not be committed");
        allocator->Release();
        return;
    }
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        IMediaSample* sample = nullptr;
        allocator->GetBuffer(&sample, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(sample);
        sample->Release();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    allocator->Decommit();
    allocator->Release();
    const double us = seconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["us_per_round_trip"] = us;
    bench::ReportGoal(state, "us per GetBuffer and Release", us, bench::Bound::AtMost, 1.0);
}
BENCHMARK(BM_GetBufferRelease);

// 2 MB at 1,000 bytes per millisecond, read in 64 KiB pieces from the moment the stream is made:
// the last byte is due after 2 s.
void BM_RateLimited2MB(benchmark::State& state) {
    constexpr std::size_t Size = 2000000;
    const std::vector<BYTE>& bytes = SharedBytes();
    std::vector<BYTE> buffer(ChunkSize);
    double error = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        MemoryByteStream stream(bytes.data(), Size, 1000);
        for (;;) {
            DWORD got = 0;
            stream.Read(buffer.data(), ChunkSize, FALSE, &got);
            if (got == 0) {
                break;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        error = std::max(error, std::fabs(seconds - 2.0) / 2.0 * 100.0);
    }
    state.counters["error_percent"] = error;
    bench::ReportGoal(state, "% off the 2 s that 2 MB take at 1,000 bytes per ms", error, bench::Bound::AtMost, 2.0);
}
BENCHMARK(BM_RateLimited2MB)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The unlimited stream read from its first millisecond on: the slowest single read tells
// whether any of them slept (a sleep lasts a millisecond at least; a 64 KiB copy takes a few us).
void BM_UnlimitedNeverSleeps(benchmark::State& state) {
    const std::vector<BYTE>& bytes = SharedBytes();
    std::vector<BYTE> buffer(ChunkSize);
    double slowestMs = 0;
    for (auto _ : state) {
        MemoryByteStream stream(bytes.data(), 2000000, MemoryByteStreamUnlimited);
        for (;;) {
            DWORD got = 0;
            const auto before = std::chrono::steady_clock::now();
            stream.Read(buffer.data(), ChunkSize, FALSE, &got);
            slowestMs =
                std::max(slowestMs,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
            if (got == 0) {
                break;
            }
        }
    }
    state.counters["slowest_read_ms"] = slowestMs;
    bench::ReportGoal(state, "ms of the slowest 64 KiB read of an unlimited stream", slowestMs, bench::Bound::AtMost,
                      1.0);
}
BENCHMARK(BM_UnlimitedNeverSleeps)->Unit(benchmark::kMillisecond);

}  // namespace
