/*
 * Runs small workers on real threads to check how Thread starts, reports, joins and restarts them.
 * One worker loops until its release flag is set, so a test can look at the running state; the
 * other returns at once. The flags and counters shared with the worker are atomic, and each
 * destructor joins before they go.
 */
#include "engine/base/Thread.h"

#include "platform/win32/Win32System.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class GatedWorker : public Thread {
public:
    // Release comes before Join: a test that stops early at a failed ASSERT would otherwise wait
    // here for ever.
    ~GatedWorker() override {
        release = true;
        Join();
    }
    DWORD Run() override {
        started = true;
        while (!release) {
            Sleep(1);
        }
        ++runs;
        return 11;
    }
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
};

class QuickWorker : public Thread {
public:
    ~QuickWorker() override { Join(); }
    DWORD Run() override {
        ++runs;
        return 0;
    }
    std::atomic<int> runs{0};
};

TEST(Thread, RunningFromStartUntilTheWorkReturns) {
    GatedWorker worker;
    EXPECT_EQ(worker.handle, nullptr);
    EXPECT_EQ(worker.threadId, 0u);
    EXPECT_FALSE(worker.IsRunning());
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_NE(worker.handle, nullptr);
    while (!worker.started) {
        Sleep(1);
    }
    EXPECT_TRUE(worker.IsRunning());
    worker.release = true;
    while (worker.IsRunning()) {
        Sleep(1);
    }
    // GetExitCodeThread gives STILL_ACTIVE for a live thread, so the handle is waited on before
    // the code is read.
    ASSERT_EQ(WaitForSingleObject(worker.handle, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(worker.handle, &code));
    EXPECT_EQ(code, 11u);  // the thread's exit code is Run's result
    worker.Join();
    EXPECT_EQ(worker.handle, nullptr);
    EXPECT_EQ(worker.runs, 1);
}

TEST(Thread, WorkerReturningAtOnceLeavesRunningClear) {
    QuickWorker worker;
    ASSERT_TRUE(worker.Start());
    while (worker.runs == 0) {
        Sleep(1);
    }
    // runs goes up inside Run, before the thread has ended, hence the wait before the running
    // state is checked.
    WaitForSingleObject(worker.handle, INFINITE);
    EXPECT_FALSE(worker.IsRunning());
}

TEST(Thread, StartAgainJoinsTheEarlierThread) {
    QuickWorker worker;
    // With no Join between the starts, a final count of 3 shows that no run was lost.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(worker.Start());
    }
    worker.Join();
    EXPECT_EQ(worker.runs, 3);
    EXPECT_EQ(worker.handle, nullptr);
    EXPECT_FALSE(worker.IsRunning());
}

TEST(Thread, JoinWithoutAThreadDoesNothing) {
    QuickWorker worker;
    worker.Join();
    EXPECT_EQ(worker.handle, nullptr);
    EXPECT_EQ(worker.runs, 0);
    EXPECT_FALSE(worker.IsRunning());
}

TEST(Thread, JoinClearsRunningAndWaits) {
    GatedWorker worker;
    ASSERT_TRUE(worker.Start());
    worker.release = true;
    worker.Join();
    EXPECT_EQ(worker.runs, 1);  // the work had finished when Join returned
    EXPECT_FALSE(worker.IsRunning());
}

}  // namespace
