// The engine's job thread: runs queued jobs (a function and its argument) one after the other at
// below-normal priority. A job function has the shape of ResourceCache<T>::Load and is called with
// the second argument 0, so that a queued (ResourceCache<T>::LoadJob, entry) pair preloads a
// resource without taking a reference. Created by Instance on first use.
//
// Threads: Instance, Existing, Enqueue and QueuedJobCount are safe from any thread. Stop and
// DestroyInstance run on the thread that owns the loader (the main thread), never from a job.
// Jobs run on the loader's thread, one at a time, outside the queue lock; what they share with
// other threads they guard themselves (the caches use the resource-load lock). The idle thread
// sleeps on an event that Enqueue and Stop set.
#pragma once

#include "engine/base/Thread.h"
#include "platform/win32/Win32System.h"

#include <atomic>
#include <cstdint>

using LoaderJobFunction = void (*)(void* argument, std::uint8_t acquire);

struct LoaderJob {
    LoaderJobFunction function = nullptr;
    void* argument = nullptr;
    LoaderJob* next = nullptr;
    LoaderJob* prev = nullptr;
};

// A doubly linked list of jobs with a head node and a count, guarded by its own critical section.
struct LoaderJobQueue {
    LoaderJob head;  // head.next is the first job, head.prev the last; points at itself when empty
    std::uint32_t count = 0;
    CRITICAL_SECTION lock;
};

class BackgroundLoader : public Thread {
public:
    // Creates and starts the loader on first use; its deletion is registered for program exit.
    static BackgroundLoader* Instance();
    // The loader if it has been created, else null (does not create it).
    static BackgroundLoader* Existing();
    static void DestroyInstance();

    // Appends a job; it runs after every job queued before it.
    void Enqueue(LoaderJobFunction function, void* argument);
    // Sets stop, wakes and joins the thread: a job already taken runs to its end, queued ones are
    // dropped.
    void Stop();

    // Jobs waiting in the queue.
    std::uint32_t QueuedJobCount();

    DWORD Run() override;

    ~BackgroundLoader() override;

    LoaderJobQueue jobs;
    std::atomic<std::uint8_t> stop{0};
    HANDLE wake = nullptr;  // auto-reset event: a job was queued, or stop was set

private:
    BackgroundLoader();
    void FreeQueuedJobs();
};
