// Threads, waits, synchronisation objects, clocks, paths, libraries and memory of the Win32
// system stand-in.
#include "platform/win32/KernelObject.h"
#include "platform/win32/Win32System.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The parameter carries the number itself, not an address: 42 cast to a pointer comes back through
// uintptr_t as exit code 42.
DWORD ReturnParameter(LPVOID parameter) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(parameter)); }

// Shared between a test and its WaitForGate thread. It lives on the test's stack, so the test must
// see stage 2 or wait for the thread before it returns.
struct GateArgs {
    HANDLE event;
    // 0 until the thread runs, 1 just before it waits, 2 once the wait has returned. Atomic
    // because the test polls it from another thread.
    std::atomic<int> stage{0};
};

// The exit code tells how the wait ended: 7 when the event was signalled, 8 for any other result.
// After storing stage 2 the thread no longer touches args.
DWORD WaitForGate(LPVOID parameter) {
    auto* args = static_cast<GateArgs*>(parameter);
    args->stage = 1;
    DWORD result = WaitForSingleObject(args->event, INFINITE);
    args->stage = 2;
    return result == WAIT_OBJECT_0 ? 7 : 8;
}

TEST(Win32Threads, ExitCodeAndWait) {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &ReturnParameter, reinterpret_cast<LPVOID>(42), 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    // A finished thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(Win32Threads, SuspendedThreadRunsAfterResume) {
    HANDLE thread = CreateThread(nullptr, 0, &ReturnParameter, reinterpret_cast<LPVOID>(5), CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    // ReturnParameter ends at once when it runs, so a timeout after 30 ms shows that the thread
    // has not started.
    EXPECT_EQ(WaitForSingleObject(thread, 30), WAIT_TIMEOUT);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    // STILL_ACTIVE stands in for the exit code until the thread ends, so the 5 passed as parameter
    // cannot be mistaken for it.
    EXPECT_EQ(code, STILL_ACTIVE);
    // The priority can be set and read back while the thread is still suspended.
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_BELOW_NORMAL);
    // ResumeThread returns the suspend count from before the call. It was 1, so it drops to 0 and
    // the thread starts.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 5u);
    CloseHandle(thread);
}

TEST(Win32Threads, ClosingTheHandleLeavesTheThreadRunning) {
    GateArgs args;
    args.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, &WaitForGate, &args, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // Polls until the thread is running, so that the handle is closed under a live thread and not
    // under one yet to start.
    while (args.stage.load() == 0) {
        Sleep(1);
    }
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(args.event);
    // With the handle gone there is nothing to wait on, so stage 2 is the only sign that the
    // thread is done with args and the event. Closing the event or returning earlier would pull
    // them away from under it.
    while (args.stage.load() != 2) {
        Sleep(1);
    }
    CloseHandle(args.event);
}

TEST(Win32Events, AutoResetWakesOneWaitManualStaysSet) {
    // The second argument picks manual reset, the third the initial state: both events start
    // signalled and differ only in what a successful wait does to them.
    HANDLE autoEvent = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    HANDLE manualEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(autoEvent, nullptr);
    ASSERT_NE(manualEvent, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);  // reset by the first wait
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manualEvent));
    EXPECT_EQ(WaitForSingleObject(manualEvent, 10), WAIT_TIMEOUT);
    CloseHandle(autoEvent);
    CloseHandle(manualEvent);
}

TEST(Win32Events, SetFromAnotherThreadEndsAnInfiniteWait) {
    GateArgs args;
    args.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, &WaitForGate, &args, 0, nullptr);
    while (args.stage.load() == 0) {
        Sleep(1);
    }
    // Stage 1 is stored before the wait call, so this pause gives the thread time to enter the
    // wait. Should it be slower, the set is not lost: an auto-reset event stays signalled until a
    // wait takes it.
    Sleep(5);
    // Still 1 means that the infinite wait has not returned by itself.
    EXPECT_EQ(args.stage.load(), 1);
    SetEvent(args.event);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);
    CloseHandle(args.event);
}

TEST(Win32Semaphores, CountAndMaximum) {
    // Starts with a count of 1 and a maximum of 2, so one wait succeeds and the next times out.
    HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 2, nullptr);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // The count is 0 here, so adding 2 lands exactly on the maximum, and previous receives the 0
    // from before.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));  // would pass the maximum
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    // The refused release added nothing: the count is still 2, enough for two waits and not a
    // third.
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(semaphore);
    // An initial count above the maximum is refused, here 3 against 2.
    EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, nullptr), nullptr);
}

TEST(Win32Waits, AnyReportsTheSignalledIndexAllNeedsEveryObject) {
    // Manual-reset events, so that a successful wait does not use up a signal the later waits
    // count on.
    HANDLE events[3] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr),
                        CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(events[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    // Only event 2 is set. Waiting for all therefore runs out its 5 ms although waiting for any
    // succeeds.
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 5), WAIT_TIMEOUT);
    SetEvent(events[0]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_OBJECT_0);
    for (HANDLE event : events) {
        CloseHandle(event);
    }
}

TEST(Win32Handles, BadAndStaleHandlesFail) {
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    // A readable address which was never registered as a kernel object must be refused just like
    // null.
    int notAnObject = 0;
    EXPECT_FALSE(CloseHandle(&notAnObject));
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_TRUE(CloseHandle(event));
    // No other kernel object is created after the first close, so none can take over the address
    // and make the stale handle valid again.
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
}

// Other families (files, mappings) derive their objects from KernelObject; CloseHandle closes them.
class CountingObject final : public win32internal::KernelObject {
public:
    // The count lives outside the object because Close deletes the object. The int must outlive
    // it.
    explicit CountingObject(int* closes) : KernelObject(win32internal::KernelObjectKind::File), closes(closes) {}
    // The object frees itself, so it has to come from new and must not be used after this call.
    // The count goes up before the delete because the pointer to it is a member.
    bool Close() override {
        ++*closes;
        delete this;
        return true;
    }

private:
    int* closes;
};

TEST(Win32Handles, CloseHandleClosesRegisteredObjectsOfOtherFamilies) {
    int closes = 0;
    auto* object = new CountingObject(&closes);
    // Registration is what lets FromHandle and CloseHandle find the object. From here on
    // CloseHandle ends its life, and the test does not delete it.
    win32internal::RegisterKernelObject(object);
    HANDLE handle = win32internal::ToHandle(object);
    EXPECT_EQ(win32internal::FromHandle(handle), object);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_TIMEOUT);  // never signalled
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_EQ(closes, 1);
    // The object is freed by now. The lookup answers null for its old handle, and object itself
    // must not be followed any more.
    EXPECT_EQ(win32internal::FromHandle(handle), nullptr);
}

// The value is a plain long on purpose: the critical section is its only protection, so a failure
// to exclude shows up as a wrong total.
struct SharedCounter {
    CRITICAL_SECTION section;
    long value = 0;
};

DWORD AddMany(LPVOID parameter) {
    auto* counter = static_cast<SharedCounter*>(parameter);
    for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&counter->section);
        EnterCriticalSection(&counter->section);  // the owner may enter again
        // Reading and writing in separate steps leaves a gap in which a second thread inside the
        // section would make an increment get lost.
        long v = counter->value;
        counter->value = v + 1;
        // Undoes only the inner entry. The section becomes free for other threads with the second
        // leave, so the calls must stay paired.
        LeaveCriticalSection(&counter->section);
        LeaveCriticalSection(&counter->section);
    }
    return 0;
}

// A handle made after an exit handler was registered, and closed by that handler: the close must still find
// the object (the program's handles are closed that way at exit). The child process starts afresh, so nothing
// has built the kernel-object registry before it registers the handler.
HANDLE g_ClosedAtExit = nullptr;

// Leaves at once with 0 if the close worked and 3 if not. _exit is used because calling exit again
// from an exit handler is undefined.
void CloseAtExit() { _exit(CloseHandle(g_ClosedAtExit) ? 0 : 3); }

TEST(Win32HandlesDeathTest, HandleMadeAfterAnExitHandlerIsClosedByIt) {
    // The threadsafe style runs the test program anew for the child instead of only forking it,
    // which gives the fresh start described above.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the registered handler, whose _exit then sets the final code. Code 0
    // therefore means that CloseHandle found the event during exit.
    EXPECT_EXIT(
        {
            std::atexit(&CloseAtExit);
            g_ClosedAtExit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            std::exit(g_ClosedAtExit ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Win32CriticalSections, RecursiveAndExclusive) {
    SharedCounter counter;
    // Must come before the threads start, since they enter the section right away.
    InitializeCriticalSection(&counter.section);
    HANDLE threads[4];
    for (HANDLE& thread : threads) {
        thread = CreateThread(nullptr, 0, &AddMany, &counter, 0, nullptr);
        ASSERT_NE(thread, nullptr);
    }
    EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE thread : threads) {
        CloseHandle(thread);
    }
    // Four threads with 20000 rounds each give 80000 when no increment was lost.
    EXPECT_EQ(counter.value, 80000);
    // Entering without waiting works only if every thread has undone both of its entries.
    EXPECT_TRUE(TryEnterCriticalSection(&counter.section));
    LeaveCriticalSection(&counter.section);
    DeleteCriticalSection(&counter.section);
}

TEST(Win32Interlocked, Operations) {
    LONG value = 5;
    // Increment and decrement return the new value. The exchange calls below return the old one,
    // so the value runs 5, 6, 5, 9, 1, 5.
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 9);  // no match: unchanged
    EXPECT_EQ(value, 9);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 4), 1);
    EXPECT_EQ(value, 5);
}

TEST(Win32Time, ClocksAdvanceWithSleep) {
    LARGE_INTEGER frequency{}, before{}, after{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // One count is a nanosecond, which makes the 20 ms sleep below at least 20000000 counts.
    EXPECT_EQ(frequency.QuadPart, 1000000000LL);
    QueryPerformanceCounter(&before);
    DWORD tick = GetTickCount();
    DWORD ms = timeGetTime();
    Sleep(20);
    QueryPerformanceCounter(&after);
    EXPECT_GE(after.QuadPart - before.QuadPart, 20000000LL);
    // The unsigned difference stays right even if the millisecond counter wraps to 0 between the
    // two readings. The limit of 19 leaves one millisecond of slack.
    EXPECT_GE(GetTickCount() - tick, 19u);
    EXPECT_GE(timeGetTime() - ms, 19u);
}

TEST(Win32Paths, ModuleFileNameIsTheExecutable) {
    char path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    ASSERT_GT(length, 0u);
    // The returned length does not count the terminator.
    EXPECT_EQ(std::strlen(path), length);
    const char* separator = FindLastPathSeparator(path);
    ASSERT_NE(separator, nullptr);
    // Tied to the name of the test program: renaming its build target breaks this check.
    EXPECT_STREQ(separator + 1, "win32_system_test");
    EXPECT_EQ(access(path, X_OK), 0);

    char small[8];
    // When the path is cut short the return value is the buffer size, 8, not the path's length.
    // The buffer then holds the first 7 characters and a terminator.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), sizeof(small));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::strlen(small), sizeof(small) - 1);
    EXPECT_EQ(std::strncmp(small, path, sizeof(small) - 1), 0);
}

TEST(Win32Paths, LastSeparatorOfEitherKind) {
    // Each index is the offset of the separator nearest the end, whichever kind it is: in a\b/c
    // the slash at 3 wins over the backslash at 1.
    struct Case {
        const char* path;
        int index;  // -1: none
    } cases[] = {
        {"a/b/c", 3}, {"a\\b\\c", 3}, {"a\\b/c", 3}, {"a/b\\c", 3}, {"abc", -1}, {"/x", 0}, {"dir\\", 3}, {"", -1},
    };
    for (const Case& c : cases) {
        const char* found = FindLastPathSeparator(c.path);
        EXPECT_EQ(found ? static_cast<int>(found - c.path) : -1, c.index) << c.path;
    }
    EXPECT_EQ(FindLastPathSeparator(static_cast<const char*>(nullptr)), nullptr);
}

// The current directory belongs to the whole process, so the test has to restore it for the tests
// after it.
TEST(Win32Paths, CurrentDirectoryRoundTrip) {
    char original[4096];
    DWORD length = GetCurrentDirectoryA(sizeof(original), original);
    ASSERT_GT(length, 0u);
    EXPECT_TRUE(SetCurrentDirectoryA("/tmp"));
    char now[4096];
    GetCurrentDirectoryA(sizeof(now), now);
    EXPECT_STREQ(now, "/tmp");
    // /tmp has 4 characters, so 5 are needed with the terminator. On success the return value
    // leaves the terminator out.
    EXPECT_EQ(GetCurrentDirectoryA(2, now), 5u);  // too small: the size needed with the terminator
    EXPECT_FALSE(SetCurrentDirectoryA("/no/such/folder/here"));
    EXPECT_TRUE(SetCurrentDirectoryA(original));
}

TEST(Win32Libraries, LoadLookUpAndFree) {
    // Under this name glibc installs its maths library, so the test needs a Linux system with
    // glibc.
    HMODULE library = LoadLibraryA("libm.so.6");
    ASSERT_NE(library, nullptr);
    // GetProcAddress knows nothing of the signature. The cast must match the real function, and
    // the pointer is good only until FreeLibrary.
    auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(library, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(GetProcAddress(library, "no_such_symbol_here"), nullptr);
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(LoadLibraryA("no_such_library.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    // A null name stands for the running program itself.
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
}

TEST(Win32Libraries, BareNamesAreFoundBesideTheProgramAlsoUnderTheirDllName) {
    char original[4096];
    GetCurrentDirectoryA(sizeof(original), original);
    // From the root directory a search relative to the current directory cannot find the probe
    // library, so a hit must come from the program's own folder.
    ASSERT_TRUE(SetCurrentDirectoryA("/"));  // not where the program lies
    for (const char* name : {"probe_library.so", "probe_library.dll", "PROBE_LIBRARY.DLL"}) {
        HMODULE library = LoadLibraryA(name);
        // The first letter singles out the upper-case name. It must not load, so there is nothing
        // to look up or free.
        if (name[0] == 'P') {
            EXPECT_EQ(library, nullptr) << name;  // file names keep their case
            continue;
        }
        ASSERT_NE(library, nullptr) << name;
        auto answer = reinterpret_cast<int (*)()>(GetProcAddress(library, "ProbeLibraryAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 4711);
        EXPECT_TRUE(FreeLibrary(library));
    }
    SetCurrentDirectoryA(original);
}

TEST(Win32Memory, StatusFromTheSystem) {
    MEMORYSTATUSEX status{};
    // The caller states the structure's size in dwLength beforehand, and a wrong size makes the
    // call fail.
    status.dwLength = 10;
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
    status.dwLength = sizeof(status);
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_GT(status.ullTotalPhys, 64ull << 20);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_GE(status.ullTotalPageFile, status.ullTotalPhys);
    // Strictly less, because the running program itself takes up address space.
    EXPECT_LT(status.ullAvailVirtual, status.ullTotalVirtual);
}

TEST(Win32Memory, SystemInfoAndReservations) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwAllocationGranularity, 65536u);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));

    // Only reserves addresses. Nothing may be read or written here until a part of it is
    // committed.
    auto* base = static_cast<unsigned char*>(VirtualAlloc(nullptr, 200000, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(base) % 65536, 0u);
    // Commits one page in the second 64 KiB block. An assertion, because the writes below would
    // crash without it.
    ASSERT_EQ(VirtualAlloc(base + 65536, 4096, MEM_COMMIT, PAGE_READWRITE), base + 65536);
    base[65536] = 7;
    base[65536 + 4095] = 9;
    EXPECT_EQ(base[65536] + base[65536 + 4095], 16);
    // Offset 262144 lies past the 200000 bytes reserved, even if those are rounded up to four
    // whole 64 KiB blocks.
    EXPECT_EQ(VirtualAlloc(base + 65536 * 4, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);  // past the reservation
    // Decommitting gives the page back but keeps the reservation, so the release below still has
    // something to free.
    EXPECT_TRUE(VirtualFree(base + 65536, 4096, MEM_DECOMMIT));
    EXPECT_FALSE(VirtualFree(base, 100, MEM_RELEASE));  // a release takes size 0
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(base, 0, MEM_RELEASE));
}

}  // namespace
