#include "engine/archive/BackgroundLoader.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

std::atomic<BackgroundLoader*> s_Instance{nullptr};

// Serialises the creation of the loader (never destroyed: DestroyInstance may run at exit).
std::mutex& CreationMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// Deletes every job in the list and leaves it empty; the caller holds its lock or is its only user.
void DeleteJobs(LoaderJobQueue& jobs) {
    LoaderJob* job = jobs.head.next;
    while (job != &jobs.head) {
        LoaderJob* next = job->next;
        delete job;
        job = next;
    }
    jobs.head.next = jobs.head.prev = &jobs.head;
    jobs.count = 0;
}

}  // namespace

BackgroundLoader* BackgroundLoader::Instance() {
    BackgroundLoader* loader = s_Instance.load();
    if (loader) {
        return loader;
    }
    std::lock_guard<std::mutex> guard(CreationMutex());
    loader = s_Instance.load();
    if (!loader) {
        static bool registered = false;
        loader = new BackgroundLoader();
        s_Instance.store(loader);
        if (!registered) {
            registered = true;
            std::atexit(&BackgroundLoader::DestroyInstance);
        }
    }
    return loader;
}

BackgroundLoader* BackgroundLoader::Existing() { return s_Instance.load(); }

void BackgroundLoader::DestroyInstance() { delete s_Instance.exchange(nullptr); }

BackgroundLoader::BackgroundLoader() {
    jobs.head.next = &jobs.head;
    jobs.head.prev = &jobs.head;
    jobs.count = 0;
    InitializeCriticalSection(&jobs.lock);
    wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    stop = 0;
    if (Start() && handle) {
        SetThreadPriority(handle, THREAD_PRIORITY_BELOW_NORMAL);
    }
}

BackgroundLoader::~BackgroundLoader() {
    Stop();
    if (wake) {
        CloseHandle(wake);
        wake = nullptr;
    }
    DeleteCriticalSection(&jobs.lock);
    // Join has ended the thread: nothing else touches the list now.
    DeleteJobs(jobs);
}

void BackgroundLoader::Enqueue(LoaderJobFunction function, void* argument) {
    auto* job = new (std::nothrow) LoaderJob;
    if (!job) {
        return;
    }
    job->function = function;
    job->argument = argument;
    EnterCriticalSection(&jobs.lock);
    job->next = &jobs.head;
    job->prev = jobs.head.prev;
    jobs.head.prev->next = job;
    jobs.head.prev = job;
    jobs.count += 1;
    LeaveCriticalSection(&jobs.lock);
    SetEvent(wake);
}

void BackgroundLoader::Stop() {
    stop = 1;
    SetEvent(wake);
    Join();
}

std::uint32_t BackgroundLoader::QueuedJobCount() {
    EnterCriticalSection(&jobs.lock);
    const std::uint32_t count = jobs.count;
    LeaveCriticalSection(&jobs.lock);
    return count;
}

void BackgroundLoader::FreeQueuedJobs() {
    EnterCriticalSection(&jobs.lock);
    DeleteJobs(jobs);
    LeaveCriticalSection(&jobs.lock);
}

DWORD BackgroundLoader::Run() {
    while (!stop) {
        EnterCriticalSection(&jobs.lock);
        LoaderJob* job = jobs.head.next;
        if (job != &jobs.head) {
            job->prev->next = job->next;
            job->next->prev = job->prev;
            jobs.count -= 1;
            const LoaderJobFunction function = job->function;
            void* argument = job->argument;
            delete job;
            LeaveCriticalSection(&jobs.lock);
            // Outside the queue lock: a job may take as long as it needs.
            if (function) {
                function(argument, 0);
            }
        } else {
            LeaveCriticalSection(&jobs.lock);
            // Idle until a job is queued or the loader is stopped. The event stays set when that
            // happened since the queue was looked at, so no wake-up is lost. Without an event
            // (it could not be made) the loader falls back to looking every 10 ms.
            if (!wake || WaitForSingleObject(wake, INFINITE) == WAIT_FAILED) {
                Sleep(10);
            }
        }
    }
    FreeQueuedJobs();
    return 0;
}
