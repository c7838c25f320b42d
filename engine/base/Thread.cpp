#include "engine/base/Thread.h"

#include "platform/win32/Win32System.h"

Thread::~Thread() { Join(); }

bool Thread::Start() {
    Join();
    // Set before the thread exists, so that a worker finishing at once still leaves it 0.
    running = 1;
    handle = CreateThread(nullptr, 0, &Thread::ThreadEntry, this, 0, &threadId);
    if (!handle) {
        running = 0;
        return false;
    }
    return true;
}

void Thread::Join() {
    if (!handle) {
        return;
    }
    running = 0;
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
    handle = nullptr;
}

DWORD Thread::ThreadEntry(LPVOID object) {
    auto* self = static_cast<Thread*>(object);
    DWORD result = self->Run();
    self->running = 0;
    return result;
}
