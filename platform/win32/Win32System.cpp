// Win32 system services on POSIX, the first half: kernel objects, waits, threads and the
// synchronisation objects (clocks, paths, libraries and memory are in Win32SystemEnvironment.cpp).
// Every waitable object keeps its signalled state under one process-wide wait lock; the wait
// functions test their objects under that lock and sleep on one condition variable, which every
// change of a signalled state wakes. That keeps waits on several objects (of different kinds)
// simple and free of lost wake-ups.
#include "platform/win32/Win32System.h"

#include "platform/win32/KernelObject.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

using win32internal::KernelObject;
using win32internal::KernelObjectKind;

namespace {

thread_local DWORD t_LastError = ERROR_SUCCESS;

// The wait mutex and condition live for the whole process and are never destroyed: a thread that has
// been joined may still be inside its last notify while the program's static objects go away.
std::mutex& WaitMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::condition_variable& WaitCondition() {
    static std::condition_variable* condition = new std::condition_variable;
    return *condition;
}

// The registry of live kernel objects. Handles are closed by exit handlers and static destructors too, and
// those run in the reverse order of their registration: the registry is therefore built while the program's
// static objects are initialised (below), before main can register any handler, so that it is destroyed after
// every one of them. Objects still registered when it goes are leaks, and the leak checker reports them.
std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<KernelObject*>& Registry() {
    static std::unordered_set<KernelObject*> registry;
    return registry;
}

[[maybe_unused]] const bool g_RegistryBuiltEarly = (RegistryMutex(), Registry(), true);

pid_t CurrentTid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// ---- threads -----------------------------------------------------------------------------

// Shared by the handle and the running thread: freed when both have let go of it.
class ThreadObject final : public KernelObject {
public:
    ThreadObject(LPTHREAD_START_ROUTINE routine, LPVOID parameter, bool suspended)
        : KernelObject(KernelObjectKind::Thread), routine(routine), parameter(parameter), suspended(suspended) {}

    bool IsSignalled() override { return ended; }

    bool Close() override {
        Release();
        return true;
    }

    void Release() {
        if (references.fetch_sub(1) == 1) {
            delete this;
        }
    }

    static void* Entry(void* argument) {
        auto* self = static_cast<ThreadObject*>(argument);
        self->RunThread();
        return nullptr;
    }

    void RunThread() {
        {
            std::unique_lock lock(WaitMutex());
            tid = CurrentTid();
            ApplyPriority();
            WaitCondition().wait(lock, [this] { return !suspended; });
        }
        DWORD code = routine(parameter);
        {
            std::lock_guard lock(WaitMutex());
            exitCode = code;
            ended = true;
        }
        WaitCondition().notify_all();
        Release();
    }

    DWORD Resume() {
        DWORD previous;
        {
            std::lock_guard lock(WaitMutex());
            previous = suspended ? 1 : 0;
            suspended = false;
        }
        WaitCondition().notify_all();
        return previous;
    }

    void SetPriority(int priority) {
        std::lock_guard lock(WaitMutex());
        currentPriority = priority;
        ApplyPriority();
    }

    int Priority() {
        std::lock_guard lock(WaitMutex());
        return currentPriority;
    }

    bool ExitCode(DWORD* code) {
        std::lock_guard lock(WaitMutex());
        *code = ended ? exitCode : STILL_ACTIVE;
        return true;
    }

    std::atomic<int> references{2};  // the handle and the thread
    pthread_t pthread{};

private:
    // Called with the wait lock held. Linux threads have their own nice value; lowering it is
    // always allowed, raising it only with privileges, so a refused raise is ignored.
    void ApplyPriority() {
        if (tid == 0) {
            return;
        }
        int nice = 0;
        if (currentPriority <= THREAD_PRIORITY_IDLE) {
            nice = 19;
        } else if (currentPriority >= THREAD_PRIORITY_TIME_CRITICAL) {
            nice = -15;
        } else {
            nice = -5 * currentPriority;
        }
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
    }

    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
    bool suspended;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    int currentPriority = THREAD_PRIORITY_NORMAL;
    pid_t tid = 0;
};

// ---- events and semaphores ---------------------------------------------------------------

class EventObject final : public KernelObject {
public:
    EventObject(bool manualReset, bool initial)
        : KernelObject(KernelObjectKind::Event), manualReset(manualReset), signalState(initial) {}
    bool IsSignalled() override { return signalState; }
    void ConsumeSignal() override {
        if (!manualReset) {
            signalState = false;
        }
    }
    void Set(bool signalled) { signalState = signalled; }

private:
    bool manualReset;
    bool signalState;
};

class SemaphoreObject final : public KernelObject {
public:
    SemaphoreObject(LONG initial, LONG maximum)
        : KernelObject(KernelObjectKind::Semaphore), currentCount(initial), maximum(maximum) {}
    bool IsSignalled() override { return currentCount > 0; }
    void ConsumeSignal() override { --currentCount; }
    // Called with the wait lock held.
    bool Release(LONG count, LONG* previous) {
        if (count <= 0 || count > maximum - currentCount) {
            return false;
        }
        if (previous) {
            *previous = currentCount;
        }
        currentCount += count;
        return true;
    }

private:
    LONG currentCount;
    LONG maximum;
};

template <typename T>
T* ObjectOf(HANDLE handle, KernelObjectKind kind) {
    KernelObject* object = win32internal::FromHandle(handle);
    if (!object || object->Kind() != kind) {
        return nullptr;
    }
    return static_cast<T*>(object);
}

}  // namespace

// ---- kernel-object registry --------------------------------------------------------------

namespace win32internal {

KernelObject* FromHandle(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    auto* object = static_cast<KernelObject*>(handle);
    std::lock_guard lock(RegistryMutex());
    return Registry().count(object) ? object : nullptr;
}

void RegisterKernelObject(KernelObject* object) {
    std::lock_guard lock(RegistryMutex());
    Registry().insert(object);
}

void UnregisterKernelObject(KernelObject* object) {
    std::lock_guard lock(RegistryMutex());
    Registry().erase(object);
}

void NotifyWaiters() {
    // Taking the lock once orders this wake-up after any waiter's test of its objects.
    { std::lock_guard lock(WaitMutex()); }
    WaitCondition().notify_all();
}

}  // namespace win32internal

// ---- errors ------------------------------------------------------------------------------

DWORD GetLastError() { return t_LastError; }
void SetLastError(DWORD error) { t_LastError = error; }

// ---- handles and waits -------------------------------------------------------------------

BOOL CloseHandle(HANDLE object) {
    KernelObject* record = win32internal::FromHandle(object);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    win32internal::UnregisterKernelObject(record);
    return record->Close() ? TRUE : FALSE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !objects) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    KernelObject* records[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < count; ++i) {
        records[i] = win32internal::FromHandle(objects[i]);
        if (!records[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    auto ready = [&]() -> DWORD {
        if (waitAll) {
            for (DWORD i = 0; i < count; ++i) {
                if (!records[i]->IsSignalled()) {
                    return WAIT_TIMEOUT;
                }
            }
            for (DWORD i = 0; i < count; ++i) {
                records[i]->ConsumeSignal();
            }
            return WAIT_OBJECT_0;
        }
        for (DWORD i = 0; i < count; ++i) {
            if (records[i]->TryAcquireSignal()) {
                return WAIT_OBJECT_0 + i;
            }
        }
        return WAIT_TIMEOUT;
    };

    std::unique_lock lock(WaitMutex());
    DWORD result = ready();
    if (result != WAIT_TIMEOUT || milliseconds == 0) {
        return result;
    }
    if (milliseconds == INFINITE) {
        for (;;) {
            WaitCondition().wait(lock);
            result = ready();
            if (result != WAIT_TIMEOUT) {
                return result;
            }
        }
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        bool timedOut = WaitCondition().wait_until(lock, deadline) == std::cv_status::timeout;
        result = ready();
        if (result != WAIT_TIMEOUT || timedOut) {
            return result;
        }
    }
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}

// ---- threads -----------------------------------------------------------------------------

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    if (!routine) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* thread = new (std::nothrow) ThreadObject(routine, parameter, (creationFlags & CREATE_SUSPENDED) != 0);
    if (!thread) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize > 0) {
        pthread_attr_setstacksize(&attributes, std::max<SIZE_T>(stackSize, PTHREAD_STACK_MIN));
    }
    // Registered before the thread starts, so that a handle is valid as soon as it exists.
    win32internal::RegisterKernelObject(thread);
    int rc = pthread_create(&thread->pthread, &attributes, &ThreadObject::Entry, thread);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        win32internal::UnregisterKernelObject(thread);
        thread->references = 1;
        thread->Release();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId) {
        // Thread identifiers only need to tell threads apart; the object's address does.
        *threadId = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(thread) >> 4);
    }
    return win32internal::ToHandle(thread);
}

DWORD ResumeThread(HANDLE thread) {
    auto* record = ObjectOf<ThreadObject>(thread, KernelObjectKind::Thread);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFFu;
    }
    return record->Resume();
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    auto* record = ObjectOf<ThreadObject>(thread, KernelObjectKind::Thread);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    record->SetPriority(priority);
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    auto* record = ObjectOf<ThreadObject>(thread, KernelObjectKind::Thread);
    return record ? record->Priority() : 0x7FFFFFFF;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    auto* record = ObjectOf<ThreadObject>(thread, KernelObjectKind::Thread);
    if (!record || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return record->ExitCode(exitCode) ? TRUE : FALSE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(CurrentTid()); }

// ---- critical sections -------------------------------------------------------------------

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::storage));

static pthread_mutex_t* MutexOf(LPCRITICAL_SECTION section) {
    return std::launder(reinterpret_cast<pthread_mutex_t*>(section->storage));
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    auto* mutex = new (section->storage) pthread_mutex_t;
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_lock(MutexOf(section)); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    return pthread_mutex_trylock(MutexOf(section)) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_unlock(MutexOf(section)); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(MutexOf(section)); }

// ---- events and semaphores ---------------------------------------------------------------

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
    auto* event = new (std::nothrow) EventObject(manualReset != FALSE, initialState != FALSE);
    if (!event) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    win32internal::RegisterKernelObject(event);
    return win32internal::ToHandle(event);
}

static BOOL SetEventState(HANDLE event, bool signalled) {
    auto* record = ObjectOf<EventObject>(event, KernelObjectKind::Event);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard lock(WaitMutex());
        record->Set(signalled);
    }
    if (signalled) {
        WaitCondition().notify_all();
    }
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* semaphore = new (std::nothrow) SemaphoreObject(initialCount, maximumCount);
    if (!semaphore) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    win32internal::RegisterKernelObject(semaphore);
    return win32internal::ToHandle(semaphore);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount) {
    auto* record = ObjectOf<SemaphoreObject>(semaphore, KernelObjectKind::Semaphore);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool ok;
    {
        std::lock_guard lock(WaitMutex());
        ok = record->Release(releaseCount, previousCount);
    }
    if (!ok) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    WaitCondition().notify_all();
    return TRUE;
}

// ---- interlocked operations --------------------------------------------------------------

LONG InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand) {
    LONG expected = comparand;
    __atomic_compare_exchange_n(destination, &expected, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return expected;
}
LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value) {
    return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
