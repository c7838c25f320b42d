/*
 * Checks the loader's thread, which takes jobs from a queue and runs them in order: its creation
 * on first use, its waking from idle, and what becomes of queued jobs when it is stopped or
 * destroyed. Jobs note their number in g_Record, which the tests compare with the expected calls.
 * A GatedJob queued while g_Gate is false holds the thread, so a test can fill the queue behind
 * it. The gate has to open again before Stop or DestroyInstance can finish.
 */
#include "engine/archive/BackgroundLoader.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Record {
    std::mutex lock;
    std::vector<std::pair<int, int>> calls;  // (job number, second argument)
};
Record g_Record;
std::atomic<bool> g_Gate{true};
std::atomic<int> g_GatedStarted{0};

// The argument is no real pointer: it carries the job number that Number() put into it.
void RecordJob(void* argument, std::uint8_t acquire) {
    std::lock_guard<std::mutex> guard(g_Record.lock);
    g_Record.calls.emplace_back(static_cast<int>(reinterpret_cast<std::intptr_t>(argument)), acquire);
}

void GatedJob(void* argument, std::uint8_t acquire) {
    // Counted before the wait, so a test that sees 1 knows the job has left the queue and is being
    // held.
    g_GatedStarted++;
    while (!g_Gate) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RecordJob(argument, acquire);
}

void* Number(std::intptr_t n) { return reinterpret_cast<void*>(n); }

class BackgroundLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old loader goes first, because the record is then cleared without taking its lock.
        BackgroundLoader::DestroyInstance();
        g_Record.calls.clear();
        g_Gate = true;
        g_GatedStarted = 0;
    }
    void TearDown() override {
        // A job still held at the gate would keep DestroyInstance waiting, so the gate opens
        // before it.
        g_Gate = true;
        BackgroundLoader::DestroyInstance();
    }
};

TEST_F(BackgroundLoaderTest, CreatedOnFirstUseAtBelowNormalPriority) {
    // Existing only looks and creates nothing; the first Instance call does.
    EXPECT_EQ(BackgroundLoader::Existing(), nullptr);
    BackgroundLoader* loader = BackgroundLoader::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(BackgroundLoader::Instance(), loader);
    EXPECT_EQ(BackgroundLoader::Existing(), loader);
    ASSERT_NE(loader->handle, nullptr);
    EXPECT_TRUE(loader->IsRunning());
    EXPECT_EQ(GetThreadPriority(loader->handle), THREAD_PRIORITY_BELOW_NORMAL);
}

TEST_F(BackgroundLoaderTest, JobsRunInQueueOrderWithSecondArgumentZero) {
    BackgroundLoader* loader = BackgroundLoader::Instance();
    g_Gate = false;
    loader->Enqueue(&GatedJob, Number(1));  // holds the thread while the others queue up
    for (int i = 2; i <= 5; ++i) {
        loader->Enqueue(&RecordJob, Number(i));
    }
    g_Gate = true;
    // Gives the jobs at least two seconds. If some never run, the loop ends and the comparison
    // below fails instead of the test hanging.
    for (int spin = 0; spin < 2000; ++spin) {
        {
            // The lock is held for the check only; kept during the sleep, it would block
            // RecordJob.
            std::lock_guard<std::mutex> guard(g_Record.lock);
            if (g_Record.calls.size() == 5) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard<std::mutex> guard(g_Record.lock);
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    EXPECT_EQ(g_Record.calls, expected);
    EXPECT_EQ(loader->QueuedJobCount(), 0u);
}

TEST_F(BackgroundLoaderTest, StopWhileIdleEndsTheThread) {
    BackgroundLoader* loader = BackgroundLoader::Instance();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));  // let it reach its idle wait
    const auto start = std::chrono::steady_clock::now();
    loader->Stop();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(loader->IsRunning());
    EXPECT_EQ(loader->handle, nullptr);
    // Stop wakes the idle loader at once; a generous bound that still catches one never woken.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

// A job queued to a loader that has gone idle wakes it; so does each later one.
TEST_F(BackgroundLoaderTest, JobsQueuedToAnIdleLoaderRun) {
    BackgroundLoader* loader = BackgroundLoader::Instance();
    for (int i = 1; i <= 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // idle again
        loader->Enqueue(&RecordJob, Number(i));
        for (int spin = 0; spin < 2000; ++spin) {
            {
                std::lock_guard<std::mutex> guard(g_Record.lock);
                if (g_Record.calls.size() == static_cast<std::size_t>(i)) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    loader->Stop();
    std::lock_guard<std::mutex> guard(g_Record.lock);
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(g_Record.calls, expected);
}

TEST_F(BackgroundLoaderTest, StopDropsQueuedJobsAndFinishesTheRunningOne) {
    BackgroundLoader* loader = BackgroundLoader::Instance();
    g_Gate = false;
    loader->Enqueue(&GatedJob, Number(1));
    // Until job 1 has been taken it may still be in the queue, and the count below could be 4
    // instead of 3.
    while (g_GatedStarted == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 2; i <= 4; ++i) {
        loader->Enqueue(&RecordJob, Number(i));
    }
    EXPECT_EQ(loader->QueuedJobCount(), 3u);
    // Stop waits for the running job, which waits for the gate, so it is called on a second thread
    // while this one opens the gate.
    std::thread stopper([loader] { loader->Stop(); });
    // The gate stays shut until the stop is requested; opened sooner, the loader could finish job
    // 1 and go on to job 2.
    while (!loader->stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_Gate = true;  // the job already taken runs to its end
    stopper.join();
    EXPECT_FALSE(loader->IsRunning());
    EXPECT_EQ(loader->QueuedJobCount(), 0u);
    std::lock_guard<std::mutex> guard(g_Record.lock);
    const std::vector<std::pair<int, int>> expected = {{1, 0}};
    EXPECT_EQ(g_Record.calls, expected);
}

TEST_F(BackgroundLoaderTest, DestroyingWithQueuedJobsFreesThem) {
    BackgroundLoader* loader = BackgroundLoader::Instance();
    g_Gate = false;
    loader->Enqueue(&GatedJob, Number(1));
    while (g_GatedStarted == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loader->Enqueue(&RecordJob, Number(2));
    // DestroyInstance does not return while job 1 is held, so another thread opens the gate during
    // the call.
    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        g_Gate = true;
    });
    BackgroundLoader::DestroyInstance();
    opener.join();
    EXPECT_EQ(BackgroundLoader::Existing(), nullptr);
    std::lock_guard<std::mutex> guard(g_Record.lock);
    // Job 1 ran to its end; job 2 was dropped with the queue.
    EXPECT_EQ(g_Record.calls.size(), 1u);
}

}  // namespace
