// The memory allocator: properties, the pool of one block, commit and (pending) decommit,
// blocking GetBuffer, the notify callback and the reference a commit holds.
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "tests/unit/video/allocator/AllocatorFixture.h"

namespace {

using namespace std::chrono_literals;

// Drives one allocator through its states: without properties, committed, decommit pending while
// samples are out, and decommitted. Samples are taken and released in between, and the outcome is
// read from return codes, the number of free buffers and the reference counts. The commit itself
// holds a reference on the allocator until the decommit is complete, so most count checks compare
// with a value noted just after the commit. Later tests add threads that wait for, share or return
// samples during these changes.
TEST_F(AllocatorTest, SetPropertiesRoundsToTheAlignmentAndRefusesBadRequests) {
    struct Case {
        ALLOCATOR_PROPERTIES request;
        HRESULT expected;
        ALLOCATOR_PROPERTIES actual;  // when taken
    };
    // A size is accepted after rounding buffer plus prefix up to the alignment: 1000 at 16 becomes
    // 1008, and 999 at 1 stays as it is. 65536 is the largest alignment taken here. In the last
    // row, INT_MAX buffers of 2 bytes come to 4294967294, past the 32-bit limit.
    const Case cases[] = {
        {{4, 1000, 16, 0}, S_OK, {4, 1008, 16, 0}},
        {{2, 999, 1, 0}, S_OK, {2, 999, 1, 0}},
        {{1, 100, 64, 10}, S_OK, {1, 118, 64, 10}},  // 110 rounded up to 128, less the prefix
        {{3, 7, 65536, 0}, S_OK, {3, 65536, 65536, 0}},
        {{4, 1000, 0, 0}, VFW_E_BADALIGN, {}},
        {{4, 1000, -16, 0}, VFW_E_BADALIGN, {}},
        {{4, 1000, 65537, 0}, VFW_E_BADALIGN, {}},
        {{4, 1000, 131072, 0}, VFW_E_BADALIGN, {}},
        {{0, 1000, 1, 0}, E_INVALIDARG, {}},
        {{-3, 1000, 1, 0}, E_INVALIDARG, {}},
        {{4, 0, 1, 0}, E_INVALIDARG, {}},
        {{4, -100, 1, 0}, E_INVALIDARG, {}},
        {{4, 1000, 1, -8}, E_INVALIDARG, {}},         // a prefix in front of the block
        {{1, INT_MAX, 1, 1}, E_INVALIDARG, {}},       // buffer plus prefix overflows 32 bits
        {{1, INT_MAX - 2, 16, 0}, E_INVALIDARG, {}},  // and so does its rounding
        {{3, 1 << 30, 1, 0}, E_INVALIDARG, {}},       // the pool overflows 32 bits
        {{INT_MAX, 2, 1, 0}, E_INVALIDARG, {}},
    };
    for (const Case& c : cases) {
        // The rows run on one allocator, so this holds what the last accepted row left behind.
        ALLOCATOR_PROPERTIES before{};
        ASSERT_EQ(allocator->GetProperties(&before), S_OK);
        ALLOCATOR_PROPERTIES request = c.request;
        // The nines show that a refused call overwrites the result with zeros.
        ALLOCATOR_PROPERTIES actual{9, 9, 9, 9};
        EXPECT_EQ(allocator->SetProperties(&request, &actual), c.expected)
            << c.request.cBuffers << " " << c.request.cbBuffer << " " << c.request.cbAlign << " " << c.request.cbPrefix;
        ALLOCATOR_PROPERTIES now{};
        ASSERT_EQ(allocator->GetProperties(&now), S_OK);
        const ALLOCATOR_PROPERTIES expected = c.expected == S_OK ? c.actual : ALLOCATOR_PROPERTIES{};
        EXPECT_EQ(actual.cBuffers, expected.cBuffers);
        EXPECT_EQ(actual.cbBuffer, expected.cbBuffer);
        EXPECT_EQ(actual.cbAlign, expected.cbAlign);
        EXPECT_EQ(actual.cbPrefix, expected.cbPrefix);
        // From the fifth row on, refusals must leave the fourth row's {3, 65536, 65536, 0} in
        // place.
        const ALLOCATOR_PROPERTIES kept = c.expected == S_OK ? c.actual : before;
        EXPECT_EQ(now.cBuffers, kept.cBuffers) << "a refused request changed the allocator";
        EXPECT_EQ(now.cbBuffer, kept.cbBuffer);
        EXPECT_EQ(now.cbAlign, kept.cbAlign);
        EXPECT_EQ(now.cbPrefix, kept.cbPrefix);
    }
    ALLOCATOR_PROPERTIES request{1, 10, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    EXPECT_EQ(allocator->SetProperties(&request, nullptr), E_POINTER);
    EXPECT_EQ(allocator->SetProperties(nullptr, &actual), E_POINTER);
    EXPECT_EQ(allocator->GetProperties(nullptr), E_POINTER);
}

TEST_F(AllocatorTest, CommitNeedsPropertiesAndLocksThem) {
    EXPECT_EQ(allocator->Commit(), VFW_E_SIZENOTSET);
    IMediaSample* sample = nullptr;
    // Flags of 0 allow waiting, but without a commit the call returns at once and sets the sample
    // to null.
    EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(sample, nullptr);
    EXPECT_EQ(allocator->GetBuffer(nullptr, nullptr, nullptr, 0), E_POINTER);
    Prepare(2, 100);
    ALLOCATOR_PROPERTIES request{4, 100, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_ALREADY_COMMITTED);
    IMediaSample* out = Take();
    // One sample is out, so the decommit is only pending and the properties stay locked with a
    // different error code.
    ASSERT_EQ(allocator->Decommit(), S_OK);
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_BUFFERS_OUTSTANDING);
    out->Release();
    // The last sample has come back and completed the decommit, which frees the properties for a
    // change.
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
}

TEST_F(AllocatorTest, ThePoolIsOneBlockOfEqualStrides) {
    // 1000 + 8 is 1008, already 63 times 16, so rounding adds nothing.
    const ALLOCATOR_PROPERTIES actual = Prepare(4, 1000, 16, 8);
    ASSERT_EQ(actual.cbBuffer, 1000);  // 1008 rounded, less the prefix
    EXPECT_EQ(FreeCount(), 4);
    std::vector<IMediaSample*> samples;
    std::set<std::uintptr_t> addresses;
    for (int i = 0; i < 4; ++i) {
        IMediaSample* sample = Take();
        ASSERT_NE(sample, nullptr);
        BYTE* buffer = nullptr;
        ASSERT_EQ(sample->GetPointer(&buffer), S_OK);
        EXPECT_EQ(sample->GetSize(), 1000);
        // The actual length of a sample just taken is the full buffer size.
        EXPECT_EQ(sample->GetActualDataLength(), 1000);
        buffer[0] = 1;
        buffer[999] = 2;  // the whole buffer is writable
        // The set keeps addresses sorted and drops duplicates: a size of 4 proves distinct
        // buffers, and its ends are the lowest and the highest.
        addresses.insert(reinterpret_cast<std::uintptr_t>(buffer));
        samples.push_back(sample);
    }
    EXPECT_EQ(FreeCount(), 0);
    IMediaSample* none = reinterpret_cast<IMediaSample*>(1);
    // With every buffer out, AM_GBF_NOWAIT turns the wait into a timeout error.
    EXPECT_EQ(allocator->GetBuffer(&none, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(addresses.size(), 4u);
    const std::uintptr_t first = *addresses.begin();
    for (std::uintptr_t a : addresses) {
        EXPECT_EQ((a - first) % 1008, 0u);  // prefix and buffer make one stride
        // GetPointer returns the address behind the prefix. It is the address 8 bytes earlier that
        // is a multiple of 16.
        EXPECT_EQ((a - 8) % 16, 0u) << "each stride starts aligned, the prefix in front of the buffer";
    }
    // Three strides, 3024 bytes, separate the first buffer from the last, so there are no gaps
    // between them.
    EXPECT_EQ(*addresses.rbegin() - first, 3u * 1008u);
    for (IMediaSample* sample : samples) {
        // A result of 0 means the sample went back to the pool; the object itself lives on and can
        // be taken again.
        EXPECT_EQ(sample->Release(), 0u);
    }
    EXPECT_EQ(FreeCount(), 4);
}

TEST_F(AllocatorTest, ASampleComesBackOnlyWithItsLastReference) {
    Prepare(1, 64);
    IMediaSample* sample = Take();
    // A sample is handed out with one reference, so this makes two.
    EXPECT_EQ(sample->AddRef(), 2u);
    EXPECT_EQ(sample->Release(), 1u);
    EXPECT_EQ(FreeCount(), 0);
    EXPECT_EQ(sample->Release(), 0u);
    EXPECT_EQ(FreeCount(), 1);
    IMediaSample* again = Take();
    EXPECT_EQ(again, sample) << "the one buffer is handed out again";
    again->Release();
}

TEST_F(AllocatorTest, DecommitWaitsForTheSamplesStillOut) {
    Prepare(3, 256);
    // Noted while committed, so it includes the commit's reference. The test compares against it
    // instead of fixed counts.
    const LONG committedCount = object->GetReferenceCount();
    IMediaSample* first = Take();
    IMediaSample* second = Take();
    BYTE* buffer = nullptr;
    ASSERT_EQ(first->GetPointer(&buffer), S_OK);
    ASSERT_EQ(allocator->Decommit(), S_OK);
    IMediaSample* none = nullptr;
    // One of the three samples is still free, but a pending decommit refuses it without waiting.
    EXPECT_EQ(allocator->GetBuffer(&none, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(object->GetReferenceCount(), committedCount) << "the commit's reference stays while samples are out";
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(object->GetReferenceCount(), committedCount);
    // The first sample is already back, and the block has to stay allocated while the second is
    // out.
    std::fill(buffer, buffer + 256, 0x5A);  // still our memory
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(object->GetReferenceCount(), committedCount - 1) << "the last sample back completes the decommit";
    EXPECT_EQ(allocator->Decommit(), S_OK);  // nothing left to do
    // A repeated decommit must not drop the commit's reference a second time.
    EXPECT_EQ(object->GetReferenceCount(), committedCount - 1);
}

TEST_F(AllocatorTest, CommitAfterAPendingDecommitCancelsItAndAllocatesNothing) {
    Prepare(2, 128);
    const LONG committedCount = object->GetReferenceCount();
    IMediaSample* out = Take();
    BYTE* before = nullptr;
    out->GetPointer(&before);
    ASSERT_EQ(allocator->Decommit(), S_OK);
    // The sample is still out, so this returns the allocator to the committed state instead of
    // starting a new commit.
    ASSERT_EQ(allocator->Commit(), S_OK);
    EXPECT_EQ(object->GetReferenceCount(), committedCount) << "no second commit reference";
    EXPECT_EQ(out->Release(), 0u);
    // The release that would have completed the decommit is now an ordinary return to the pool.
    EXPECT_EQ(object->GetReferenceCount(), committedCount) << "still committed";
    IMediaSample* a = Take();
    IMediaSample* b = Take();
    BYTE* pa = nullptr;
    BYTE* pb = nullptr;
    a->GetPointer(&pa);
    b->GetPointer(&pb);
    // Either of the two samples may be the one used before, so the old address is looked for in
    // both.
    EXPECT_TRUE(pa == before || pb == before) << "the same buffers";
    a->Release();
    b->Release();
    // A full decommit and commit without a property change reuses the block too.
    ASSERT_EQ(allocator->Decommit(), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    IMediaSample* c = Take();
    BYTE* pc = nullptr;
    c->GetPointer(&pc);
    EXPECT_TRUE(pc == pa || pc == pb);
    c->Release();
}

TEST_F(AllocatorTest, GetBufferWaitsUntilASampleIsReleased) {
    Prepare(1, 32);
    IMediaSample* held = Take();
    // Signals the main thread while the waiter may still be running. The plain pointer beside it
    // is read after the join.
    std::atomic<bool> got{false};
    IMediaSample* received = nullptr;
    std::thread waiter([&] {
        IMediaSample* sample = nullptr;
        if (allocator->GetBuffer(&sample, nullptr, nullptr, 0) == S_OK) {
            received = sample;
            got = true;
        }
    });
    // Gives the waiter time to block inside GetBuffer. The check after it can catch an early
    // return but cannot prove that the thread has arrived there.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(got.load()) << "GetBuffer returned without a free sample";
    held->Release();
    waiter.join();
    ASSERT_TRUE(got.load());
    // The pool has one buffer, so the waiter must receive the one just released.
    EXPECT_EQ(received, held);
    received->Release();
}

TEST_F(AllocatorTest, GetBufferWaitersAreWokenByADecommit) {
    Prepare(1, 32);
    IMediaSample* held = Take();
    // Sized before the threads start: each thread writes to its own element through a reference,
    // which a growing vector would invalidate.
    std::vector<HRESULT> results(3, S_OK);
    std::vector<std::thread> waiters;
    for (HRESULT& result : results) {
        waiters.emplace_back([&] {
            // Starts non-null so that a refusal that leaves the pointer untouched is noticed.
            IMediaSample* sample = reinterpret_cast<IMediaSample*>(1);
            result = allocator->GetBuffer(&sample, nullptr, nullptr, 0);
            if (sample) {
                result = E_UNEXPECTED;  // no sample may come with the refusal
            }
        });
    }
    std::this_thread::sleep_for(50ms);
    // The held sample keeps this decommit pending, yet all three waiters have to wake up. If just
    // one were woken, the joins below would hang.
    ASSERT_EQ(allocator->Decommit(), S_OK);
    for (std::thread& t : waiters) {
        t.join();
    }
    for (HRESULT result : results) {
        EXPECT_EQ(result, VFW_E_NOT_COMMITTED);
    }
    // Completes the decommit. Until then the commit's reference would keep the allocator alive
    // past TearDown.
    held->Release();
}

// Counts its calls; on each call it reads the allocator from another thread, which needs the
// allocator's lock: the callback must run after the lock is left.
struct NotifyProbe : IMemAllocatorNotifyCallbackTemp {
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Counts without owning: the probe lives on the test's stack, so reaching 0 must not delete
    // it.
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override { return static_cast<ULONG>(--count); }
    HRESULT NotifyRelease() override {
        ++calls;
        // Taken during the call, because the allocator's temporary reference is gone again once
        // the call returns.
        countDuringCall = count.load();
        // A separate thread is needed because a lock that its owner may enter again would let the
        // calling thread through. If the allocator still held the lock, the join would never
        // return.
        std::thread reader([&] { allocator->GetFreeCount(&freeSeen); });
        reader.join();
        return S_OK;
    }
    std::atomic<LONG> count{0};
    std::atomic<int> calls{0};
    LONG countDuringCall = 0;
    // Stays at -1 if the callback never reads the count.
    LONG freeSeen = -1;
    IMemAllocatorCallbackTemp* allocator = nullptr;
};

TEST_F(AllocatorTest, TheNotifyCallbackRunsAfterTheLockWithAReferenceOfItsOwn) {
    Prepare(2, 16);
    NotifyProbe probe;
    probe.allocator = allocator;
    ASSERT_EQ(allocator->SetNotify(&probe), S_OK);
    // SetNotify takes a reference on the callback it stores.
    EXPECT_EQ(probe.count.load(), 1);
    IMediaSample* sample = Take();
    sample->Release();
    EXPECT_EQ(probe.calls.load(), 1);
    // One reference is the stored one, the second is held for the duration of the call.
    EXPECT_EQ(probe.countDuringCall, 2) << "the callback is held while it is called";
    // Both buffers are free by the time the callback runs: the sample returns to the pool before
    // the notice goes out.
    EXPECT_EQ(probe.freeSeen, 2);
    EXPECT_EQ(probe.count.load(), 1);
    // The probe has to be detached before it goes out of scope, since TearDown still uses the
    // allocator afterwards.
    ASSERT_EQ(allocator->SetNotify(nullptr), S_OK);
    EXPECT_EQ(probe.count.load(), 0);
    Take()->Release();
    EXPECT_EQ(probe.calls.load(), 1);
    EXPECT_EQ(allocator->GetFreeCount(nullptr), E_POINTER);
}

TEST_F(AllocatorTest, AnswersItsInterfacesWithOneIdentity) {
    IUnknown* viaAllocator = nullptr;
    ASSERT_EQ(allocator->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaAllocator)), S_OK);
    // A query for IUnknown from any interface has to give the one non-delegating object, which is
    // how COM clients compare identity.
    EXPECT_EQ(viaAllocator, object->GetNonDelegatingUnknown());
    viaAllocator->Release();
    IMemAllocator* plain = nullptr;
    ASSERT_EQ(allocator->QueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&plain)), S_OK);
    EXPECT_EQ(static_cast<IMemAllocator*>(allocator), plain);
    // One reference belongs to the fixture and one to plain. Nothing is committed here, so no
    // commit reference is included.
    EXPECT_EQ(object->GetReferenceCount(), 2);
    plain->Release();
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(allocator->QueryInterface(IID_IMediaSample, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

TEST_F(AllocatorTest, TheLastSampleOfAPendingDecommitMayEndTheAllocator) {
    Prepare(2, 64);
    IMediaSample* sample = Take();
    ASSERT_EQ(allocator->Decommit(), S_OK);
    // The user lets go of the allocator; only the commit's reference keeps it alive.
    EXPECT_EQ(allocator->Release(), 1u);
    // TearDown skips its decommit and release when this is null, as the allocator will be gone by
    // then.
    allocator = nullptr;
    // The difference is 1 with a sample still out, so samples are not counted as live objects of
    // their own.
    EXPECT_EQ(g_LiveComObjectCount.load(), liveAtStart + 1);
    EXPECT_EQ(sample->Release(), 0u);  // completes the decommit and drops the last reference
    EXPECT_EQ(g_LiveComObjectCount.load(), liveAtStart);
}

// Many threads take and return samples of a small pool, each sample shared with a helper that
// adds and drops a reference while the taker drops its own: every sample must come back exactly
// once, whichever reference goes last.
TEST_F(AllocatorTest, SharedSamplesComeBackExactlyOnceUnderContention) {
    // Four threads share four samples and each holds one at a time, so a waiting GetBuffer can
    // always be served.
    Prepare(4, 64);
    constexpr int Threads = 4;
    constexpr int Rounds = 2000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i) {
                IMediaSample* sample = nullptr;
                if (allocator->GetBuffer(&sample, nullptr, nullptr, 0) != S_OK) {
                    // Counted and checked after the join, because an assertion here would leave
                    // just this thread's function.
                    ++failures;
                    return;
                }
                BYTE* buffer = nullptr;
                sample->GetPointer(&buffer);
                buffer[0] = static_cast<BYTE>(i);
                // The helper's reference is added before its thread starts. Otherwise the release
                // below could return the sample while the helper is about to use it.
                sample->AddRef();
                // Adds and drops a reference of its own, then drops the one it was given. That
                // last release races with the taker's.
                std::thread helper([sample] {
                    sample->AddRef();
                    sample->Release();
                    sample->Release();
                });
                sample->Release();
                // Ends the helper before the next round, so no reference to this sample outlives
                // it.
                helper.join();
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(FreeCount(), 4);
    // A count of 4 alone could hide one sample pooled twice and another lost. Taking all four and
    // comparing addresses rules that out.
    std::set<IMediaSample*> distinct;
    for (int i = 0; i < 4; ++i) {
        distinct.insert(Take());
    }
    EXPECT_EQ(distinct.size(), 4u) << "a sample was pooled twice";
    IMediaSample* extra = nullptr;
    // A fifth take has to fail, which shows that no extra entry is left in the pool.
    EXPECT_EQ(allocator->GetBuffer(&extra, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
    for (IMediaSample* s : distinct) {
        s->Release();
    }
}

// Samples returned on several threads while another thread decommits and commits: the pool
// stays whole and the allocator's count ends where it began.
TEST_F(AllocatorTest, DecommitAndCommitRaceWithReleases) {
    Prepare(8, 32);
    const LONG committedCount = object->GetReferenceCount();
    std::atomic<bool> stop{false};
    std::vector<std::thread> users;
    for (int t = 0; t < 3; ++t) {
        users.emplace_back([&] {
            // A refusal while the allocator is decommitted is expected here, so the loop simply
            // tries again.
            while (!stop) {
                IMediaSample* sample = nullptr;
                if (allocator->GetBuffer(&sample, nullptr, nullptr, 0) == S_OK) {
                    sample->Release();
                }
            }
        });
    }
    // Each decommit either completes or stays pending, depending on whether a sample is out at
    // that moment, so the commit after it both reallocates and cancels over the rounds. The loop
    // ends on a commit, which leaves the allocator committed.
    for (int i = 0; i < 500; ++i) {
        allocator->Decommit();
        allocator->Commit();
    }
    stop = true;
    for (std::thread& t : users) {
        t.join();
    }
    // All users have stopped and returned their samples. A commit reference taken twice or dropped
    // twice in the race would shift this count.
    EXPECT_EQ(object->GetReferenceCount(), committedCount);
    EXPECT_EQ(FreeCount(), 8);
}

}  // namespace
