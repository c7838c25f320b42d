// The request queue: its worker thread, completion order, short reads, alignment, flushing
// (with requests queued and with a read in progress, from several threads at once) and what
// destruction does with requests nobody collected.
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/video/reader/TestStreams.h"
#include "video/allocator/MemoryAllocator.h"
#include "video/reader/AsyncIo.h"

namespace {

using namespace std::chrono_literals;

// Exercises AsyncIo on its own, with raw buffers and no filter or pin around it. A test queues
// work with Request and picks it up through Next, which packs one WaitForNext answer into a
// Collected. Where timing matters, a GatedStream holds the worker inside a read: Close shuts the
// gate, WaitForReads waits until the worker has arrived, and Open lets it go on. Flush tests go
// through BeginFlush, collect what comes back, and call EndFlush before queuing again.
struct Collected {
    HRESULT result = E_UNEXPECTED;
    IMediaSample* context = nullptr;
    DWORD_PTR user = 0;
    // Stays -1 when the wait brought no request. A flushed request and an empty wait both answer
    // VFW_E_TIMEOUT, and this value is what tells them apart.
    LONG bytes = -1;
};

// The five-second default turns a request that never completes into a failed check instead of a
// hanging test.
Collected Next(AsyncIo& io, DWORD timeout = 5000) {
    Collected c;
    c.result = io.WaitForNext(timeout, &c.context, &c.user, &c.bytes);
    return c;
}

// True when `f` finished within the time (a call that deadlocks fails the test instead of
// hanging it; its thread is then left behind).
bool FinishesWithin(std::future<void>& f, std::chrono::milliseconds limit) {
    // A limit of 0ms only polls, which the tests use to show that a call is still blocked.
    return f.wait_for(limit) == std::future_status::ready;
}

TEST(AsyncIo, TheWorkerStartsWithTheFirstRequest) {
    const std::vector<BYTE> bytes = PatternBytes(100);
    MemoryByteStream stream(bytes.data(), 100, MemoryByteStreamUnlimited);
    {
        AsyncIo idle(&stream);  // made and destroyed without ever starting its worker
        EXPECT_FALSE(idle.HasWorker());
        std::vector<BYTE> out(10);
        EXPECT_EQ(idle.SyncRead(5, 10, out.data()), S_OK);
        EXPECT_FALSE(idle.HasWorker()) << "synchronous reads run on the caller's thread";
        EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 5, 10));
    }
    AsyncIo io(&stream);
    std::vector<BYTE> out(10);
    // Only queued requests need the worker, so this is the point where it must appear.
    ASSERT_EQ(io.Request(0, 10, FALSE, out.data(), nullptr, 1), S_OK);
    EXPECT_TRUE(io.HasWorker());
    // Collected before the test ends because out is destroyed before io, and the worker must not
    // be writing into it by then.
    EXPECT_EQ(Next(io).result, S_OK);
}

TEST(AsyncIo, RequestsCompleteInOrderWithTheirUserValues) {
    const std::vector<BYTE> bytes = PatternBytes(4096);
    MemoryByteStream stream(bytes.data(), 4096, MemoryByteStreamUnlimited);
    AsyncIo io(&stream);
    std::vector<std::vector<BYTE>> buffers(8, std::vector<BYTE>(512));
    for (int i = 0; i < 8; ++i) {
        // User values are pointer-sized: the high bits must come back too.
        const DWORD_PTR user = (DWORD_PTR{0xABCD} << 48) | static_cast<DWORD_PTR>(i);
        // Eight requests of 512 bytes cover the 4096-byte stream exactly, so none of them is cut
        // at the end.
        ASSERT_EQ(io.Request(i * 512, 512, FALSE, buffers[i].data(), nullptr, user), S_OK);
    }
    for (int i = 0; i < 8; ++i) {
        const Collected c = Next(io);
        ASSERT_EQ(c.result, S_OK);
        EXPECT_EQ(c.user, (DWORD_PTR{0xABCD} << 48) | static_cast<DWORD_PTR>(i));
        EXPECT_EQ(c.bytes, 512);
        EXPECT_EQ(0, std::memcmp(buffers[i].data(), bytes.data() + i * 512, 512)) << i;
    }
    EXPECT_EQ(Next(io, 0).result, VFW_E_TIMEOUT) << "nothing left: a zero timeout answers at once";
}

TEST(AsyncIo, ShortReadsAreFineOnlyAtTheEnd) {
    const std::vector<BYTE> bytes = PatternBytes(1000);
    GatedStream stream(bytes);
    AsyncIo io(&stream);
    std::vector<BYTE> out(200, 0xEE);
    struct Case {
        LONGLONG position;
        LONG length;
        // How many bytes the stream holds back from what it could deliver: 200 asked with 30 held
        // back gives 170.
        DWORD shortBy;
        HRESULT expected;
        LONG bytes;
    };
    // A short read is accepted only if it stops at the stream's end: 900 + 100 is 1000, so the
    // first row succeeds, while 100 + 170 is 270 and fails. In the last row the count is still the
    // 10 that were asked for, so bytes says nothing about data read when the result is a failure.
    const Case cases[] = {
        {900, 200, 0, S_OK, 100},     // cut at the end of the stream
        {1000, 50, 0, S_OK, 0},       // at the end exactly
        {100, 200, 30, E_FAIL, 170},  // cut short inside the stream
        {1001, 10, 0, E_FAIL, 10},    // past the end: nothing read
    };
    for (const Case& c : cases) {
        // Changed only while no request is outstanding, so the worker is not reading it at the
        // same time.
        stream.shortBy = c.shortBy;
        ASSERT_EQ(io.Request(c.position, c.length, FALSE, out.data(), nullptr, 0), S_OK);
        const Collected got = Next(io);
        EXPECT_EQ(got.result, c.expected) << c.position << "+" << c.length;
        EXPECT_EQ(got.bytes, c.bytes) << c.position << "+" << c.length;
    }
    stream.shortBy = 0;
    // The synchronous read reports the short read itself.
    LONG read = 0;
    // Only 10 bytes remain after 990. Queued, such a cut counts as S_OK; here the caller sees
    // S_FALSE and learns the length from read.
    EXPECT_EQ(io.SyncReadAligned(990, 20, out.data(), &read, nullptr), S_FALSE);
    EXPECT_EQ(read, 10);
    EXPECT_EQ(io.SyncRead(950, 100, out.data()), S_FALSE);
    EXPECT_EQ(io.SyncRead(0, 100, out.data()), S_OK);
}

TEST(AsyncIo, RefusesBadArgumentsAndQueuesNothing) {
    const std::vector<BYTE> bytes = PatternBytes(256);
    // The stream asks for an alignment of 4, which the aligned rows below break one at a time.
    GatedStream stream(bytes, 4);
    AsyncIo io(&stream);
    // Aligned more strictly than the stream needs, so buffer itself passes and buffer + 1 is
    // certain to fail.
    alignas(16) BYTE buffer[64];
    struct Case {
        LONGLONG position;
        LONG length;
        BOOL aligned;
        BYTE* buffer;
        HRESULT expected;
    };
    // Each row breaks a single rule. Position -4 is a multiple of 4, so only its sign can be the
    // cause; positions, lengths and addresses are then misaligned separately, as 2, 6 and buffer +
    // 1. The last row puts the smallest 64-bit position through the same sign check.
    const Case cases[] = {
        {0, -1, FALSE, buffer, E_INVALIDARG},        {-4, 8, FALSE, buffer, E_INVALIDARG},
        {0, 8, FALSE, nullptr, E_POINTER},           {2, 8, TRUE, buffer, VFW_E_BADALIGN},
        {0, 6, TRUE, buffer, VFW_E_BADALIGN},        {0, 8, TRUE, buffer + 1, VFW_E_BADALIGN},
        {INT64_MIN, 8, FALSE, buffer, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(io.Request(c.position, c.length, c.aligned, c.buffer, nullptr, 0), c.expected)
            << c.position << " " << c.length;
        LONG read = 0;
        if (c.aligned || c.expected != VFW_E_BADALIGN) {
            EXPECT_EQ(io.SyncReadAligned(c.position, c.length, c.buffer, &read, nullptr), c.expected);
        }
        // SyncRead has no alignment rule and would serve these rows, so their expected error does
        // not apply to it.
        if (c.expected != VFW_E_BADALIGN) {
            EXPECT_EQ(io.SyncRead(c.position, c.length, c.buffer), c.expected);
        }
    }
    EXPECT_EQ(Next(io, 0).result, VFW_E_TIMEOUT);
    EXPECT_EQ(stream.ReadsStarted(), 0) << "a refused read reached the stream";
    // Unaligned synchronous reads are served without the alignment.
    EXPECT_EQ(io.SyncRead(3, 5, buffer + 1), S_OK);
    EXPECT_EQ(0, std::memcmp(buffer + 1, bytes.data() + 3, 5));
    LONG alignment = 0;
    EXPECT_EQ(io.Alignment(&alignment), S_OK);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(io.Alignment(nullptr), E_POINTER);
    EXPECT_EQ(io.SyncReadAligned(0, 4, buffer, nullptr, nullptr), E_POINTER);
    LONGLONG total = 0;
    EXPECT_EQ(io.Length(nullptr, nullptr), E_POINTER);
    // The available length may be left out, the total may not.
    EXPECT_EQ(io.Length(&total, nullptr), S_OK);
    EXPECT_EQ(total, 256);
    IMediaSample* context = nullptr;
    DWORD_PTR user = 0;
    LONG got = 0;
    // WaitForNext needs its three outputs, and checks them even when the timeout is zero and
    // nothing is queued.
    EXPECT_EQ(io.WaitForNext(0, nullptr, &user, &got), E_POINTER);
    EXPECT_EQ(io.WaitForNext(0, &context, nullptr, &got), E_POINTER);
    EXPECT_EQ(io.WaitForNext(0, &context, &user, nullptr), E_POINTER);
}

TEST(AsyncIo, AFirstReadMarksItsSampleAsADiscontinuity) {
    const LONG liveAtStart = g_LiveComObjectCount.load();
    {
        HRESULT result = S_OK;
        MemoryAllocator* object = new MemoryAllocator(nullptr, nullptr, &result);
        IMemAllocator* allocator = nullptr;
        object->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&allocator));
        // One buffer of 64 bytes, which is also the size of the stream read into it.
        ALLOCATOR_PROPERTIES request{1, 64, 1, 0};
        ALLOCATOR_PROPERTIES actual{};
        allocator->SetProperties(&request, &actual);
        allocator->Commit();
        IMediaSample* sample = nullptr;
        ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
        BYTE* buffer = nullptr;
        sample->GetPointer(&buffer);

        const std::vector<BYTE> bytes = PatternBytes(64);
        GatedStream stream(bytes);
        // A success code other than S_OK, returned by the stream to announce its first data.
        stream.forcedResult = OLE_S_FIRST;
        AsyncIo io(&stream);
        // The sample travels as the request's context. That is how the worker's side can reach it
        // to set the discontinuity mark, after which the special code is turned into S_OK.
        ASSERT_EQ(io.Request(0, 64, FALSE, buffer, sample, 5), S_OK);
        const Collected c = Next(io);
        EXPECT_EQ(c.result, S_OK);
        EXPECT_EQ(c.context, sample);
        EXPECT_EQ(sample->IsDiscontinuity(), S_OK);
        // Without a sample the code is a plain success.
        EXPECT_EQ(io.SyncRead(0, 8, buffer), S_OK);
        // The sample goes back before the allocator is decommitted and released, so that nothing
        // holds the allocator alive when the count is taken after the block.
        sample->Release();
        allocator->Decommit();
        allocator->Release();
    }
    EXPECT_EQ(g_LiveComObjectCount.load(), liveAtStart);
}

TEST(AsyncIo, BeginFlushReturnsQueuedRequestsUnreadAndWaitsForTheOneBeingRead) {
    const std::vector<BYTE> bytes = PatternBytes(1024);
    GatedStream stream(bytes);
    // Shut before the first request, or the worker could run through several reads before the
    // flush starts.
    stream.Close();
    AsyncIo io(&stream);
    // The 0xEE fill shows later whether a buffer was written to.
    std::vector<std::vector<BYTE>> buffers(4, std::vector<BYTE>(256, 0xEE));
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(io.Request(i * 256, 256, FALSE, buffers[i].data(), nullptr, i), S_OK);
    }
    stream.WaitForReads(1);  // the worker holds request 0 at the gate
    auto flush = std::async(std::launch::async, [&] { io.BeginFlush(); });
    // Gives the flush time to block. Should its thread start late, the check below still holds, so
    // a slow machine cannot make the test fail here.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(FinishesWithin(flush, 0ms)) << "the flush did not wait for the read in progress";
    stream.Open();
    ASSERT_TRUE(FinishesWithin(flush, 5s)) << "the flush never ended: it holds what the worker needs";
    // Request 0 was read; 1 to 3 come back unread, in order.
    std::vector<Collected> got;
    for (int i = 0; i < 4; ++i) {
        got.push_back(Next(io));
    }
    // The flush can hand back requests 1 to 3 while request 0 is still in its read, so the order
    // of arrival is not fixed and the user values are sorted first.
    std::sort(got.begin(), got.end(), [](const Collected& a, const Collected& b) { return a.user < b.user; });
    EXPECT_EQ(got[0].result, S_OK);
    EXPECT_EQ(0, std::memcmp(buffers[0].data(), bytes.data(), 256));
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(got[i].user, static_cast<DWORD_PTR>(i));
        EXPECT_EQ(got[i].result, VFW_E_TIMEOUT) << "a flushed request carries no result";
        EXPECT_EQ(buffers[i], std::vector<BYTE>(256, 0xEE)) << "a flushed request was read";
    }
    // Only request 0 reached the stream; the flush kept the other three away from it.
    EXPECT_EQ(stream.ReadsStarted(), 1);
    // Flushed and emptied: no waiting, and no new requests until EndFlush.
    EXPECT_EQ(Next(io).result, VFW_E_WRONG_STATE);
    EXPECT_EQ(io.Request(0, 16, FALSE, buffers[0].data(), nullptr, 9), VFW_E_WRONG_STATE);
    EXPECT_EQ(io.EndFlush(), S_OK);
    EXPECT_EQ(Next(io, 0).result, VFW_E_TIMEOUT) << "the refused request was not queued";
    ASSERT_EQ(io.Request(0, 16, FALSE, buffers[0].data(), nullptr, 10), S_OK);
    const Collected after = Next(io);
    EXPECT_EQ(after.result, S_OK);
    EXPECT_EQ(after.user, 10u);
}

TEST(AsyncIo, AWaitForNextBlockedAtTheFlushIsReleased) {
    const std::vector<BYTE> bytes = PatternBytes(64);
    MemoryByteStream stream(bytes.data(), 64, MemoryByteStreamUnlimited);
    AsyncIo io(&stream);
    // An infinite wait on an empty queue: nothing but the flush can end it.
    auto waiter = std::async(std::launch::async, [&] { return Next(io, INFINITE).result; });
    std::this_thread::sleep_for(30ms);
    io.BeginFlush();
    ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiter.get(), VFW_E_WRONG_STATE);
    // Comes after the waiter has answered. Were the flush ended earlier, a waiter that started
    // late would find an open, empty queue and wait for ever.
    io.EndFlush();
}

TEST(AsyncIo, SeveralFlushesWaitingForOneReadAllEnd) {
    const std::vector<BYTE> bytes = PatternBytes(256);
    GatedStream stream(bytes);
    stream.Close();
    AsyncIo io(&stream);
    std::vector<BYTE> out(256);
    ASSERT_EQ(io.Request(0, 256, FALSE, out.data(), nullptr, 0), S_OK);
    stream.WaitForReads(1);
    std::vector<std::future<void>> flushes;
    for (int i = 0; i < 3; ++i) {
        // Three flushes wait for the same read to end, so its completion has to wake all of them;
        // a signal that releases a single waiter would leave two blocked.
        flushes.push_back(std::async(std::launch::async, [&] { io.BeginFlush(); }));
    }
    std::this_thread::sleep_for(30ms);
    stream.Open();
    for (auto& f : flushes) {
        EXPECT_TRUE(FinishesWithin(f, 5s)) << "one flush was never woken";
    }
    // The read was already running when the flushes came, so its request still carries a real
    // result.
    EXPECT_EQ(Next(io).result, S_OK);
    io.EndFlush();
}

TEST(AsyncIo, DestructionDeletesWhatWasNeverCollected) {
    const std::vector<BYTE> bytes = PatternBytes(4096);
    GatedStream stream(bytes);
    // Declared outside the block because the worker may write into it until io is destroyed.
    std::vector<BYTE> out(4096);
    {
        AsyncIo io(&stream);
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(io.Request(i * 256, 256, FALSE, out.data() + i * 256, nullptr, i), S_OK);
        }
        // Makes sure the destructor meets a worker that has started, not just a list of untouched
        // requests.
        stream.WaitForReads(1);
        // Leaves read, queued and done requests behind: the leak check of the sanitizer build
        // tells whether they were deleted.
    }
    {
        stream.Close();
        // The stream counts reads over its whole life, so the wait below needs the count reached
        // so far as its base.
        const int readsBefore = stream.ReadsStarted();
        // io is local to the lambda, so the future becomes ready only when its destructor has
        // returned, and that must wait for the read at the closed gate.
        auto destroyed = std::async(std::launch::async, [&] {
            AsyncIo io(&stream);
            io.Request(0, 256, FALSE, out.data(), nullptr, 0);
            stream.WaitForReads(readsBefore + 1);  // the worker is inside the read
        });
        std::this_thread::sleep_for(30ms);
        EXPECT_FALSE(FinishesWithin(destroyed, 0ms)) << "destroyed while its worker was still reading";
        stream.Open();
        EXPECT_TRUE(FinishesWithin(destroyed, 5s));
    }
}

// A producer queues, a consumer collects and a third thread flushes over and over: every
// request that was queued comes back exactly once, read or flushed.
TEST(AsyncIo, RequestsSurviveFlushesFromAnotherThread) {
    const std::vector<BYTE> bytes = PatternBytes(1 << 16);
    MemoryByteStream stream(bytes.data(), 1 << 16, MemoryByteStreamUnlimited);
    AsyncIo io(&stream);
    constexpr int Requests = 3000;
    // One buffer per request, so a late or repeated read cannot hide behind another request's
    // bytes.
    std::vector<std::vector<BYTE>> buffers(Requests, std::vector<BYTE>(64));
    std::atomic<int> queued{0};
    std::atomic<bool> producing{true};
    std::vector<std::atomic<int>> seen(Requests);
    std::thread producer([&] {
        for (int i = 0; i < Requests; ++i) {
            // A request refused during a flush is dropped, not tried again, so queued may end
            // below 3000. Positions wrap after 1024 requests: number 1024 reads from 0 again.
            if (io.Request((i * 64) % (1 << 16), 64, FALSE, buffers[i].data(), nullptr, i) == S_OK) {
                ++queued;
            }
        }
        // Set after the last increment of queued, so a consumer that sees it false also sees the
        // final count.
        producing = false;
    });
    std::thread flusher([&] {
        while (producing) {
            io.BeginFlush();
            std::this_thread::yield();
            io.EndFlush();
        }
    });
    std::atomic<int> collected{0};
    std::atomic<int> corrupted{0};
    std::thread consumer([&] {
        for (;;) {
            // The short wait lets the loop look at its end condition again when nothing arrives.
            const Collected c = Next(io, 20);
            if (c.result == S_OK) {
                const int i = static_cast<int>(c.user);
                if (std::memcmp(buffers[i].data(), bytes.data() + (i * 64) % (1 << 16), 64) != 0) {
                    ++corrupted;
                }
            }
            if (c.result == S_OK || c.result == VFW_E_TIMEOUT) {
                // A timeout with a byte count belongs to a flushed request and is counted like a
                // read one. Without a count nothing came, and the consumer may leave once the
                // producer is done and the totals agree.
                if (c.result == VFW_E_TIMEOUT && c.bytes < 0) {
                    // nothing came within the wait
                    if (!producing && collected.load() == queued.load()) {
                        return;
                    }
                    continue;
                }
                ++seen[c.user];
                ++collected;
            } else if (!producing && collected.load() == queued.load()) {
                return;
            }
        }
    });
    // The producer ends first, which lets the flusher leave its loop; the consumer can then drain
    // what remains without further flushes.
    producer.join();
    flusher.join();
    io.EndFlush();
    consumer.join();
    EXPECT_EQ(collected.load(), queued.load());
    EXPECT_EQ(corrupted.load(), 0);
    for (int i = 0; i < Requests; ++i) {
        // No index may be seen twice. Together with the equal totals above, this means each queued
        // request came back exactly once.
        EXPECT_LE(seen[i].load(), 1) << i;
    }
}

}  // namespace
