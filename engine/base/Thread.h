// Base class of worker threads: Start runs Run on a new thread; running is 1 from a successful
// start until Run has returned (or until a join).
#pragma once

#include "platform/win32/Win32Types.h"

#include <atomic>
#include <cstdint>

class Thread {
public:
    Thread() = default;
    // Joins the thread first. A derived class whose Run uses its own members must Join in its own
    // destructor: by the time this one runs, the derived part is already gone.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The thread's work; its result is the thread's exit code.
    virtual DWORD Run() = 0;

    // Joins an earlier thread of this object, sets running and creates the thread; false (and
    // running 0) when the thread cannot be created.
    bool Start();
    // With a thread: running = 0, waits for it without a time-out and closes its handle.
    void Join();

    bool IsRunning() const { return running.load() != 0; }

    HANDLE handle = nullptr;
    DWORD threadId = 0;
    std::atomic<std::uint8_t> running{0};

private:
    static DWORD ThreadEntry(LPVOID object);
};
