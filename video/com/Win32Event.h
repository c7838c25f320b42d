// An owned handle of an unnamed Win32 event, created not signalled.
#pragma once

#include "platform/win32/Win32System.h"

class Win32Event {
public:
    // Auto-reset unless manualReset; the handle is null when the event could not be created.
    explicit Win32Event(bool manualReset = false);
    ~Win32Event();
    Win32Event(const Win32Event&) = delete;
    Win32Event& operator=(const Win32Event&) = delete;

    HANDLE Handle() const { return handle; }
    void Set() { SetEvent(handle); }
    void Reset() { ResetEvent(handle); }
    // True when the event was signalled within the time (INFINITE waits for ever).
    bool Wait(DWORD milliseconds = INFINITE) { return WaitForSingleObject(handle, milliseconds) == WAIT_OBJECT_0; }

private:
    HANDLE handle;
};
