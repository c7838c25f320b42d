// Win32 system services on POSIX: threads, waits, synchronisation objects, clocks, the module
// path, the current directory, shared libraries, memory status and system information.
// Handles point at kernel-object records of our own (see KernelObject.h); CloseHandle closes
// any of them, including the file objects of the file family.
#pragma once

#include "platform/win32/Win32Types.h"

// ---- errors ------------------------------------------------------------------------------
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_TOO_MANY_POSTS = 298;

DWORD GetLastError();
void SetLastError(DWORD error);

// ---- handles and waits -------------------------------------------------------------------
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
constexpr DWORD WAIT_ABANDONED = 0x00000080u;
constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Closes any kernel object handle; FALSE for null, INVALID_HANDLE_VALUE or an unknown handle.
BOOL CloseHandle(HANDLE object);
// Waits for a thread to end, an event to be set or a semaphore count above zero.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// Waits for one (waitAll FALSE: the result is WAIT_OBJECT_0 + its index) or all of the objects.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);

// ---- threads -----------------------------------------------------------------------------
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

constexpr DWORD CREATE_SUSPENDED = 0x00000004u;
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Starts a thread running routine(parameter); the stack size 0 means the default.
// The handle stays valid until CloseHandle, whether or not the thread has ended.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// Starts a thread created with CREATE_SUSPENDED; returns the previous suspend count (1), 0 when
// the thread was running, 0xFFFFFFFF for a bad handle.
DWORD ResumeThread(HANDLE thread);
// Records the priority and applies it to the thread's nice value as far as the system allows
// (raising above normal needs privileges Linux rarely grants; that part is then ignored).
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();

// ---- critical sections -------------------------------------------------------------------
// A recursive lock (the owning thread may enter again); the record holds the lock itself.
struct CRITICAL_SECTION {
    alignas(16) unsigned char storage[64];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// ---- events and semaphores ---------------------------------------------------------------
// Names are accepted and ignored (every object is private to the process).
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCSTR name);
// Adds to the count; FALSE (ERROR_TOO_MANY_POSTS) when the maximum would be passed.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

// ---- interlocked operations --------------------------------------------------------------
LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand);
LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value);

// ---- time --------------------------------------------------------------------------------
void Sleep(DWORD milliseconds);
// The monotonic clock in nanoseconds (frequency 1,000,000,000).
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Milliseconds of the monotonic clock since an arbitrary start (wraps after 49.7 days).
DWORD timeGetTime();
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// ---- module, paths, libraries ------------------------------------------------------------
// The module handle of the program (any name: the program; only the program is a module here).
HMODULE GetModuleHandleA(LPCSTR moduleName);
// The executable's full path (from /proc/self/exe) with '/' separators. Returns the length
// copied; a buffer too small gets a truncated, terminated path and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// The last path separator of a path, '\\' or '/', or null when there is none. Code that cuts a
// path "at its last backslash" uses this so that it works on both kinds of separator.
char* FindLastPathSeparator(char* path);
const char* FindLastPathSeparator(const char* path);

BOOL SetCurrentDirectoryA(LPCSTR path);
// Copies the current directory with its terminator and returns its length; when the buffer is
// too small returns the size needed (with the terminator) and copies nothing.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

// Shared libraries through dlopen. A name without a '/' is searched for beside the program
// first, then by the system's search; a ".dll" name also tries the same name with ".so".
HMODULE LoadLibraryA(LPCSTR fileName);
BOOL FreeLibrary(HMODULE module);
using FARPROC = void (*)();
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// ---- memory ------------------------------------------------------------------------------
struct MEMORYSTATUSEX {
    DWORD dwLength;  // must be sizeof(MEMORYSTATUSEX), 64
    DWORD dwMemoryLoad;
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
};
static_assert(sizeof(MEMORYSTATUSEX) == 64);
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;

// Physical memory and swap from /proc/meminfo; the virtual address space of a 64-bit process.
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;  // 65536, as on Windows
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

void GetSystemInfo(LPSYSTEM_INFO info);

// Reserved and committed memory (mmap). Reservations are rounded to the allocation granularity.
constexpr DWORD MEM_COMMIT = 0x00001000u;
constexpr DWORD MEM_RESERVE = 0x00002000u;
constexpr DWORD MEM_DECOMMIT = 0x00004000u;
constexpr DWORD MEM_RELEASE = 0x00008000u;
constexpr DWORD PAGE_NOACCESS = 0x01u;
constexpr DWORD PAGE_READONLY = 0x02u;
constexpr DWORD PAGE_READWRITE = 0x04u;

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);
