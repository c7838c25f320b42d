// Holds a critical section for the life of a scope.
#pragma once

#include "platform/win32/Win32System.h"

class AutoLock {
public:
    explicit AutoLock(CRITICAL_SECTION* section) : section(section) { EnterCriticalSection(section); }
    ~AutoLock() { LeaveCriticalSection(section); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

private:
    CRITICAL_SECTION* section;
};
