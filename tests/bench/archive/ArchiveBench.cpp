// Mounting a large directory, and reading a 50 MB deflated archive through ArchiveStream against
// zlib inflating the same entries in one call each. The archives are generated into /tmp once.
// Each benchmark states its goal beside its figure (make bench runs five repetitions: read the medians).
#include "engine/archive/ArchiveManager.h"
#include "engine/archive/ArchiveStream.h"
#include "tests/bench/BenchGoal.h"
#include "tests/unit/archive/ArchiveFixtures.h"

#include <benchmark/benchmark.h>

#include <zlib.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

using namespace archive_fixtures;

namespace {

// Content that deflates to about two thirds of its size: runs of random symbols from a
// 64-letter alphabet between repeated phrases.
Bytes BenchContent(std::size_t size, std::uint32_t seed) {
    Bytes out;
    out.reserve(size);
    std::uint32_t x = seed * 2654435761u + 7;
    while (out.size() < size) {
        x = x * 1664525u + 1013904223u;
        const std::size_t run = 16 + (x >> 26);
        if (x & 0x700) {  // seven runs in eight are random symbols
            for (std::size_t i = 0; i < run && out.size() < size; ++i) {
                x = x * 1664525u + 1013904223u;
                out.push_back(static_cast<std::uint8_t>('0' + (x >> 26)));
            }
        } else {
            static const char phrase[] = "the pteranodon flies over the nebula; ";
            for (std::size_t i = 0; i < run && out.size() < size; ++i) {
                out.push_back(static_cast<std::uint8_t>(phrase[(i + (x >> 20)) % (sizeof phrase - 1)]));
            }
        }
    }
    return out;
}

std::string MakeOnce(const std::string& name, const std::function<Bytes()>& build) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        const Bytes bytes = build();
        const std::string part = path + ".part";
        std::FILE* f = std::fopen(part.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            std::filesystem::rename(part, path, error);
        }
    }
    return path;
}

// A ZIP archive of `count` small entries (two in three deflated) in 37 folders.
const std::string& DirectoryArchive(int count) {
    static std::map<int, std::string> paths;
    std::string& path = paths[count];
    if (path.empty()) {
        path = MakeOnce("skyvorn-bench-" + std::to_string(count) + "-v1.vrk", [count] {
            ZipBuilder zip;
            for (int i = 0; i < count; ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "graphics/set_%02d/item_%04d.bin", i % 37, i);
                zip.Add(name, SampleContent(64 + i % 200, static_cast<std::uint32_t>(i)), i % 3 ? 8 : 0);
            }
            return zip.Build();
        });
    }
    return path;
}

const std::string& DeflatedArchive() {
    static const std::string path = MakeOnce("skyvorn-bench-50mb-v2.vrk", [] {
        // 240 entries of 256 KB to 384 KB: about 77 MB inflated, 50 MB stored.
        PackedBuilder packed;
        for (int i = 0; i < 240; ++i) {
            PackedItem item;
            item.name = "data\\entry_" + std::to_string(i) + ".bin";
            item.content = BenchContent(256 * 1024 + (i % 5) * 32 * 1024, static_cast<std::uint32_t>(i));
            item.compressed = true;
            packed.items.push_back(std::move(item));
        }
        return packed.Build();
    });
    return path;
}

// The mounted 50 MB archive (kept mapped, as the game mounts data.vrk), its entries and a buffer
// large enough for any of them.
struct Deflated {
    std::vector<ArchiveEntry*> entries;
    Bytes buffer;
    std::uint64_t inflatedBytes = 0;
    std::uint64_t storedBytes = 0;
};

const Deflated& Mounted() {
    static const Deflated deflated = [] {
        Deflated d;
        ArchiveManager* manager = ArchiveManager::Instance();
        manager->Mount(DeflatedArchive(), 1);
        std::uint32_t largest = 0;
        for (const auto& archive : manager->Archives()) {
            for (ArchiveEntry& entry : archive->entries) {
                d.entries.push_back(&entry);
                largest = std::max(largest, entry.uncompressedSize);
                d.inflatedBytes += entry.uncompressedSize;
                d.storedBytes += entry.storedSize;
            }
        }
        d.buffer.resize(largest);
        return d;
    }();
    return deflated;
}

// One pass of zlib's one-call inflate over every entry; its time in seconds.
double InflateAllOnce(Bytes& buffer) {
    const auto start = std::chrono::steady_clock::now();
    for (ArchiveEntry* entry : Mounted().entries) {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef*>(entry->data);
        z.avail_in = entry->storedSize;
        z.next_out = buffer.data();
        z.avail_out = entry->uncompressedSize;
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        benchmark::DoNotOptimize(buffer.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One pass of ArchiveStream over every entry in requests of `chunk` bytes (0: one request per
// entry); its time in seconds, negative when a read failed.
double StreamAllOnce(Bytes& buffer, std::uint32_t chunk) {
    const auto start = std::chrono::steady_clock::now();
    for (ArchiveEntry* entry : Mounted().entries) {
        ArchiveStream stream(entry);
        std::uint32_t done = 0;
        while (done < entry->uncompressedSize) {
            const std::uint32_t n = chunk ? std::min(chunk, entry->uncompressedSize - done) : entry->uncompressedSize;
            if (stream.Read(buffer.data() + done, n) == 0) {
                return -1;
            }
            done += n;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Mounting a directory of 5,000 or 50,000 entries (the teardown between mounts is not timed).
void BM_MountArchive(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& path = DirectoryArchive(count);
    ArchiveManager::DestroyInstance();
    std::size_t entries = 0;
    double mountSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ArchiveManager* manager = ArchiveManager::Instance();
        manager->Mount(path, 1);
        entries = manager->Archives().empty() ? 0 : manager->Archives()[0]->entryCount;
        benchmark::DoNotOptimize(manager->FindEntry("graphics\\set_00\\item_0000.bin"));
        mountSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        ArchiveManager::DestroyInstance();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["time_per_entry"] = benchmark::Counter(
        static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (count == 5000) {
        bench::ReportGoal(state, "ms per mount", mountSeconds * 1e3 / static_cast<double>(state.iterations()),
                          bench::Bound::AtMost, 1.0);
    } else {
        bench::ReportNoGoal(state, "compare time_per_entry with the 5,000-entry mount (linear growth)");
    }
    if (entries != static_cast<std::size_t>(count)) {
        state.SkipWithError("the archive did not mount every entry");
    }
}
BENCHMARK(BM_MountArchive)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The reference the stream is measured against.
void BM_ZlibOneCallInflate(benchmark::State& state) {
    Bytes buffer(Mounted().buffer.size());
    for (auto _ : state) {
        InflateAllOnce(buffer);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Mounted().inflatedBytes));
    state.counters["stored_MB"] = static_cast<double>(Mounted().storedBytes) / 1e6;
    bench::ReportNoGoal(state, "the reference of BM_ArchiveStreamRead");
}
BENCHMARK(BM_ZlibOneCallInflate)->Unit(benchmark::kMillisecond);

// Every entry through ArchiveStream in requests of `chunk` bytes (0: one request per entry),
// each pass paired with a zlib one-call pass over the same entries, in alternating order; the
// time shown is the stream's, ratio_vs_zlib the stream's time over zlib's in the same pairs.
void BM_ArchiveStreamRead(benchmark::State& state) {
    const std::uint32_t chunk = static_cast<std::uint32_t>(state.range(0));
    Bytes buffer(Mounted().buffer.size());
    double streamTotal = 0;
    double zlibTotal = 0;
    bool failed = false;
    bool zlibFirst = true;
    for (auto _ : state) {
        double zlib = zlibFirst ? InflateAllOnce(buffer) : 0;
        const double stream = StreamAllOnce(buffer, chunk);
        if (!zlibFirst) {
            zlib = InflateAllOnce(buffer);
        }
        zlibFirst = !zlibFirst;
        failed = failed || stream < 0;
        state.SetIterationTime(stream < 0 ? 0 : stream);
        streamTotal += stream;
        zlibTotal += zlib;
    }
    if (failed) {
        state.SkipWithError("a stream read failed");
        return;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Mounted().inflatedBytes));
    state.counters["ratio_vs_zlib"] = streamTotal / zlibTotal;
    bench::ReportGoal(state, "ratio_vs_zlib", streamTotal / zlibTotal, bench::Bound::AtMost, 1.1);
}
BENCHMARK(BM_ArchiveStreamRead)
    ->Arg(0)
    ->Arg(65536)
    ->Arg(4096)
    ->Arg(256)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

}  // namespace
