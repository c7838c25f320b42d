// The memory byte stream: positions, short reads at the end, refused counts and the rate limit.
#include "video/reader/MemoryByteStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

namespace {

std::vector<BYTE> Counting(std::size_t size) {
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<BYTE>(i * 7 + 3);
    }
    return bytes;
}

TEST(MemoryByteStream, SetPointerTakesZeroToLengthOnly) {
    const std::vector<BYTE> bytes = Counting(100);
    MemoryByteStream stream(bytes.data(), 100, MemoryByteStreamUnlimited);
    struct Case {
        LONGLONG position;
        HRESULT expected;
    };
    const Case cases[] = {{0, S_OK}, {50, S_OK}, {100, S_OK}, {101, S_FALSE}, {-1, S_FALSE}, {INT64_MIN, S_FALSE}};
    for (const Case& c : cases) {
        ASSERT_EQ(stream.SetPointer(40), S_OK);
        EXPECT_EQ(stream.SetPointer(c.position), c.expected) << c.position;
        // A refused position leaves the old one: the next byte read is still byte 40.
        BYTE b = 0;
        DWORD n = 0;
        ASSERT_EQ(stream.Read(&b, 1, FALSE, &n), S_OK);
        if (c.expected == S_OK && c.position == 100) {
            EXPECT_EQ(n, 0u);
        } else {
            ASSERT_EQ(n, 1u);
            EXPECT_EQ(b, bytes[c.expected == S_OK ? c.position : 40]) << c.position;
        }
    }
}

TEST(MemoryByteStream, ReadsAreCutAtTheEnd) {
    const std::vector<BYTE> bytes = Counting(1000);
    MemoryByteStream stream(bytes.data(), 1000, MemoryByteStreamUnlimited);
    struct Case {
        LONGLONG position;
        DWORD count;
        DWORD expected;
    };
    const Case cases[] = {{990, 100, 10}, {0, 1000, 1000}, {0, 1001, 1000},
                          {1000, 5, 0},   {999, 0, 0},     {500, 0x7FFFFFFF, 500}};
    for (const Case& c : cases) {
        std::vector<BYTE> out(1100, 0xEE);
        ASSERT_EQ(stream.SetPointer(c.position), S_OK);
        DWORD n = 12345;
        ASSERT_EQ(stream.Read(out.data(), c.count, FALSE, &n), S_OK);
        ASSERT_EQ(n, c.expected) << c.position << " " << c.count;
        for (DWORD i = 0; i < n; ++i) {
            ASSERT_EQ(out[i], bytes[c.position + i]);
        }
        EXPECT_EQ(out[n], 0xEE) << "a byte past the count was written";
        // The position moved by what was read: reading on continues after it.
        DWORD more = 0;
        BYTE b = 0;
        ASSERT_EQ(stream.Read(&b, 1, FALSE, &more), S_OK);
        EXPECT_EQ(more, c.position + n < 1000 ? 1u : 0u);
    }
}

TEST(MemoryByteStream, RefusesCountsNoSampleHoldsAndNullPointers) {
    const std::vector<BYTE> bytes = Counting(64);
    MemoryByteStream stream(bytes.data(), 64, MemoryByteStreamUnlimited);
    std::vector<BYTE> out(8, 0xEE);
    DWORD n = 99;
    // A length of -1 passed on as a count: it must not copy the rest of the stream into the buffer.
    EXPECT_EQ(stream.Read(out.data(), static_cast<DWORD>(-1), FALSE, &n), E_INVALIDARG);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(out, std::vector<BYTE>(8, 0xEE));
    EXPECT_EQ(stream.Read(out.data(), 0x80000000u, FALSE, &n), E_INVALIDARG);
    EXPECT_EQ(stream.Read(nullptr, 4, FALSE, &n), E_POINTER);
    EXPECT_EQ(stream.Read(out.data(), 4, FALSE, nullptr), E_POINTER);
    // None of them moved the position.
    ASSERT_EQ(stream.Read(out.data(), 1, FALSE, &n), S_OK);
    EXPECT_EQ(out[0], bytes[0]);
}

TEST(MemoryByteStream, SizeAndAlignment) {
    const std::vector<BYTE> bytes = Counting(300);
    MemoryByteStream stream(bytes.data(), 300, MemoryByteStreamUnlimited);
    EXPECT_EQ(stream.Size(nullptr), 300);
    EXPECT_EQ(stream.Alignment(), 1u);
    MemoryByteStream empty(nullptr, 50, MemoryByteStreamUnlimited);
    EXPECT_EQ(empty.Size(nullptr), 0) << "no bytes, no length";
    MemoryByteStream negative(bytes.data(), -5, MemoryByteStreamUnlimited);
    EXPECT_EQ(negative.Size(nullptr), 0);
}

TEST(MemoryByteStream, NothingIsAvailableInTheFirstMillisecondThenEverything) {
    const std::vector<BYTE> bytes = Counting(5000);
    for (DWORD rate : {MemoryByteStreamUnlimited, 0u}) {
        // Construct right after a tick so that the check below falls into the same millisecond.
        const DWORD tick = timeGetTime();
        while (timeGetTime() == tick) {
        }
        MemoryByteStream stream(bytes.data(), 5000, rate);
        LONGLONG available = -1;
        EXPECT_EQ(stream.Size(&available), 5000);
        const bool sameTick = timeGetTime() == tick + 1;
        if (sameTick) {
            EXPECT_EQ(available, 0) << rate;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        EXPECT_EQ(stream.Size(&available), 5000);
        EXPECT_EQ(available, 5000) << rate;
    }
}

TEST(MemoryByteStream, RateZeroCountsAsUnlimited) {
    const std::vector<BYTE> bytes = Counting(1 << 20);
    MemoryByteStream stream(bytes.data(), 1 << 20, 0);
    EXPECT_EQ(stream.Rate(), MemoryByteStreamUnlimited);
    std::vector<BYTE> out(1 << 20);
    DWORD n = 0;
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(stream.Read(out.data(), 1 << 20, FALSE, &n), S_OK);
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(n, 1u << 20);
    EXPECT_EQ(out, bytes);
    // A division by a rate of 0 would crash; an unlimited read does not wait for the clock.
    EXPECT_LT(took, std::chrono::milliseconds(500));
}

TEST(MemoryByteStream, ALimitedRateDelaysBytesNotYetDue) {
    const std::vector<BYTE> bytes = Counting(2000);
    const auto made = std::chrono::steady_clock::now();
    MemoryByteStream stream(bytes.data(), 2000, 4);  // 4 bytes per millisecond
    std::vector<BYTE> out(400);
    DWORD n = 0;
    ASSERT_EQ(stream.Read(out.data(), 400, FALSE, &n), S_OK);  // due 100 ms after construction
    const auto took = std::chrono::steady_clock::now() - made;
    EXPECT_EQ(n, 400u);
    EXPECT_GE(took, std::chrono::milliseconds(98));
    EXPECT_LT(took, std::chrono::milliseconds(400));
    // Bytes already due are read at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const auto again = std::chrono::steady_clock::now();
    ASSERT_EQ(stream.Read(out.data(), 200, FALSE, &n), S_OK);  // due at 150 ms, now ~160 ms
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(50));
    LONGLONG available = 0;
    stream.Size(&available);
    EXPECT_GE(available, 600);
    EXPECT_LT(available, 2000);
}

TEST(MemoryByteStream, AThrottledReadHoldsTheLockWhileItSleeps) {
    const std::vector<BYTE> bytes = Counting(1000);
    MemoryByteStream stream(bytes.data(), 1000, 5);  // all bytes due after 200 ms
    std::thread reader([&] {
        std::vector<BYTE> out(1000);
        DWORD n = 0;
        stream.Read(out.data(), 1000, FALSE, &n);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The reader sleeps inside Read with the lock held: Lock waits until it is done.
    const auto before = std::chrono::steady_clock::now();
    stream.Lock();
    const auto waited = std::chrono::steady_clock::now() - before;
    stream.Unlock();
    reader.join();
    EXPECT_GE(waited, std::chrono::milliseconds(100));
}

}  // namespace
