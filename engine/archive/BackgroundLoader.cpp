#include "engine/archive/BackgroundLoader.h"

#include <cstdlib>
#include <new>

namespace {

std::atomic<BackgroundLoader*> s_Instance{nullptr};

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
    static bool registered = false;
    BackgroundLoader* loader = s_Instance.load();
    if (!loader) {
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
    stop = 0;
    if (Start() && handle) {
        SetThreadPriority(handle, THREAD_PRIORITY_BELOW_NORMAL);
    }
}

BackgroundLoader::~BackgroundLoader() {
    stop = 1;
    Join();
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
}

void BackgroundLoader::Stop() {
    stop = 1;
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
            Sleep(10);
        }
    }
    FreeQueuedJobs();
    return 0;
}
