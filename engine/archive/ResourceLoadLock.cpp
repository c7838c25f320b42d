#include "engine/archive/ResourceLoadLock.h"

#include "engine/archive/BackgroundLoader.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>

CRITICAL_SECTION* g_ResourceLoadLock = nullptr;

namespace {

// Guards the creation of the lock (two loading threads may ask for it first at the same time).
// Never destroyed: it may be needed while other objects are destroyed at exit.
std::mutex& CreationMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::atomic<CRITICAL_SECTION*> s_Lock{nullptr};

// Signalled whenever a load clears its loading bit; waiters wait on it with the load lock, which
// the wait releases. Never destroyed, like the creation mutex.
std::condition_variable_any& LoadEnded() {
    static std::condition_variable_any* condition = new std::condition_variable_any;
    return *condition;
}

// The load lock in the shape the condition variable takes.
struct LoadLockRef {
    void lock() { EnterResourceLoadLock(); }
    void unlock() { LeaveResourceLoadLock(); }
};

}  // namespace

CRITICAL_SECTION* GetResourceLoadLock() {
    CRITICAL_SECTION* lock = s_Lock.load(std::memory_order_acquire);
    if (lock) {
        return lock;
    }
    std::lock_guard<std::mutex> guard(CreationMutex());
    lock = s_Lock.load(std::memory_order_relaxed);
    if (!lock) {
        static bool registered = false;
        lock = new CRITICAL_SECTION;
        InitializeCriticalSection(lock);
        g_ResourceLoadLock = lock;
        s_Lock.store(lock, std::memory_order_release);
        if (!registered) {
            registered = true;
            std::atexit(&DeleteResourceLoadLock);
        }
    }
    return lock;
}

void DeleteResourceLoadLock() {
    std::lock_guard<std::mutex> guard(CreationMutex());
    CRITICAL_SECTION* lock = s_Lock.exchange(nullptr);
    g_ResourceLoadLock = nullptr;
    if (lock) {
        DeleteCriticalSection(lock);
        delete lock;
    }
}

void EnterResourceLoadLock() { EnterCriticalSection(GetResourceLoadLock()); }

void LeaveResourceLoadLock() { LeaveCriticalSection(GetResourceLoadLock()); }

void WaitForEntryLoad(ArchiveEntry* entry, std::uint8_t bit) {
    if (bit & EntryFlagBackgroundLoad) {
        // The main thread waits on a preload: let the loader finish it first. The raised
        // priority stays.
        BackgroundLoader* loader = BackgroundLoader::Existing();
        if (loader && loader->handle) {
            SetThreadPriority(loader->handle, THREAD_PRIORITY_TIME_CRITICAL);
        }
    }
    LoadLockRef lock;
    std::unique_lock<LoadLockRef> held(lock);
    LoadEnded().wait(held, [entry, bit] { return (entry->flags & bit) == 0; });
}

void NotifyEntryLoadEnded() { LoadEnded().notify_all(); }
