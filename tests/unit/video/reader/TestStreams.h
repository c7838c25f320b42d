// Byte streams for the reader tests: a MemoryByteStream that can be held inside Read until the
// test opens its gate, with a chosen alignment, a result code of the test's choice, and reads
// cut short on purpose.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "video/reader/MemoryByteStream.h"

inline std::vector<BYTE> PatternBytes(std::size_t size, std::uint32_t seed = 1) {
    std::vector<BYTE> bytes(size);
    std::uint32_t x = seed;
    for (BYTE& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<BYTE>(x >> 24);
    }
    return bytes;
}

class GatedStream : public MemoryByteStream {
public:
    GatedStream(const std::vector<BYTE>& bytes, DWORD alignment = 1)
        : MemoryByteStream(bytes.data(), static_cast<LONGLONG>(bytes.size()), MemoryByteStreamUnlimited),
          alignment(alignment) {}

    HRESULT Read(BYTE* buffer, DWORD count, BOOL aligned, LPDWORD bytesRead) override {
        {
            std::unique_lock lock(mutex);
            ++readsStarted;
            changed.notify_all();
            changed.wait(lock, [&] { return open; });
        }
        if (shortBy > 0 && count > shortBy) {
            count -= shortBy;
        }
        const HRESULT result = MemoryByteStream::Read(buffer, count, aligned, bytesRead);
        return SUCCEEDED(result) && forcedResult != S_OK ? forcedResult : result;
    }
    DWORD Alignment() override { return alignment; }

    void Close() {
        std::lock_guard lock(mutex);
        open = false;
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // Waits until `n` reads have started (and are held at the gate when it is closed).
    void WaitForReads(int n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return readsStarted >= n; });
    }
    int ReadsStarted() {
        std::lock_guard lock(mutex);
        return readsStarted;
    }

    DWORD shortBy = 0;            // every read delivers this many bytes fewer than asked
    HRESULT forcedResult = S_OK;  // a success code Read answers in place of S_OK

private:
    DWORD alignment;
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int readsStarted = 0;
};
