// Win32 system services on POSIX, the second half: clocks, the module path, the current
// directory, shared libraries, memory status, system information and reserved memory.
#include "platform/win32/LoadedLibraries.h"
#include "platform/win32/Win32Resources.h"
#include "platform/win32/Win32System.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

namespace {

// ---- time --------------------------------------------------------------------------------

std::int64_t MonotonicNanoseconds() {
    // Every clock function below derives from this value. CLOCK_MONOTONIC does not follow changes
    // to the wall clock, so differences between two readings are never negative. The seconds are
    // widened to 64 bits before the multiplication: 2 s and 5 ns give 2000000005.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// ---- modules -----------------------------------------------------------------------------

char g_ProgramModule;  // the address stands for the program's module handle

// The functions here only compare this address and never read through it. Null is accepted as
// another way to name the program in GetModuleFileNameA, but not in GetProcAddress.
HMODULE ProgramModule() { return reinterpret_cast<HMODULE>(&g_ProgramModule); }

// Returns the folder without its trailing slash, so "/opt/app/run" gives "/opt/app". An empty
// result tells OpenLibrary to skip the search beside the program.
std::string ExecutableFolder() {
    char path[4096];
    // readlink writes no terminator, so one byte is held back for the zero stored at path[n].
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) {
        return {};
    }
    path[n] = 0;
    char* slash = std::strrchr(path, '/');
    if (!slash) {
        return {};
    }
    return std::string(path, static_cast<std::size_t>(slash - path));
}

// Reservations made by VirtualAlloc: base -> length.
std::mutex& ReservationMutex() {
    // A function-local static is built on first use, so VirtualAlloc also works when it is called
    // during static initialisation elsewhere.
    static std::mutex mutex;
    return mutex;
}
// Hold ReservationMutex while using the returned reference. The ordering of the keys matters: the
// commit path of VirtualAlloc finds the enclosing reservation by looking for the nearest base
// below an address.
std::map<std::uintptr_t, std::size_t>& Reservations() {
    static std::map<std::uintptr_t, std::size_t> reservations;
    return reservations;
}

// Must stay a power of two, because VirtualAlloc aligns addresses by masking with this value minus
// one.
constexpr std::size_t kAllocationGranularity = 65536;

}  // namespace

// ---- time --------------------------------------------------------------------------------

void Sleep(DWORD milliseconds) {
    // Zero gives up the rest of the time slice without sleeping.
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // 1500 ms becomes 1 s and 500000000 ns. The remainder keeps the nanosecond part below one
    // second, which nanosleep requires.
    timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep stores the time left in request, so the next
    // round sleeps only for the remainder.
    while (nanosleep(&request, &request) != 0 && errno == EINTR) {
    }
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) {
        return FALSE;
    }
    count->QuadPart = MonotonicNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) {
        return FALSE;
    }
    // Must match the unit of QueryPerformanceCounter, since callers divide a count by this to get
    // seconds.
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

ULONGLONG GetTickCount64() { return static_cast<ULONGLONG>(MonotonicNanoseconds() / 1000000LL); }
// The cast keeps the low 32 bits, so 4294967296 ms reads as 0. An unsigned difference of two
// readings stays right across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
DWORD timeGetTime() { return static_cast<DWORD>(GetTickCount64()); }

// ---- module, paths, libraries ------------------------------------------------------------

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (!moduleName) {
        return ProgramModule();
    }
    // RTLD_NOLOAD makes this a lookup: it yields a handle only if the library is already in the
    // process, and never loads it. A successful lookup still adds a reference, which the dlclose
    // below gives back.
    void* library = dlopen(moduleName, RTLD_NOW | RTLD_NOLOAD);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(library);  // the module stays loaded by whoever loaded it
    return reinterpret_cast<HMODULE>(library);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (module && module != ProgramModule()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        fileName[0] = 0;
        return 0;
    }
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        fileName[0] = 0;
        return 0;
    }
    auto length = static_cast<DWORD>(n);
    // Equality counts as too small because the terminator needs a byte. A 10-character path with
    // size 10 copies 9 characters and returns 10, the full buffer size; with size 11 it fits and
    // also returns 10.
    if (length >= size) {
        std::memcpy(fileName, path, size - 1);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path, length);
    fileName[length] = 0;
    // Clears any error left by an earlier call, so a caller that checks GetLastError does not
    // mistake this result for a truncated one.
    SetLastError(ERROR_SUCCESS);
    return length;
}

const char* FindLastPathSeparator(const char* path) {
    if (!path) {
        return nullptr;
    }
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    // With one kind of separator absent, the other search decides, and its result is null when the
    // path has neither.
    if (!slash) {
        return backslash;
    }
    if (!backslash) {
        return slash;
    }
    // Both pointers lie in the same string, so the greater one is the later separator. In
    // "data\maps/a.txt" the slash at index 9 wins over the backslash at index 4.
    return slash > backslash ? slash : backslash;
}

char* FindLastPathSeparator(char* path) {
    // The cast to const char* selects the other overload; without it this function would call
    // itself. Removing const from the result is valid because the caller passed a writable string.
    return const_cast<char*>(FindLastPathSeparator(static_cast<const char*>(path)));
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    // The current directory belongs to the whole process, so a change affects relative paths in
    // every thread.
    if (!path || chdir(path) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    char path[4096];
    if (!getcwd(path, sizeof(path))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    auto length = static_cast<DWORD>(std::strlen(path));
    // "/tmp" has length 4: size 4 returns 5 and copies nothing, while size 5 copies and returns 4.
    // A result of at least size therefore means that the buffer was not filled.
    if (!buffer || size <= length) {
        return length + 1;
    }
    std::memcpy(buffer, path, length + 1);
    return length;
}

// Tries the name as given before its ".so" form, and for each form the program's folder before the
// system search. "foo.dll" is tried as folder/foo.dll, foo.dll, folder/foo.so and foo.so; the
// first that opens wins, and null means that none did.
static void* OpenLibrary(const std::string& name) {
    std::string candidates[2] = {name, {}};
    // The length test demands at least one character before the extension, and the comparison
    // ignores case, so "FOO.DLL" also gets a ".so" candidate.
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dll") == 0) {
        candidates[1] = name.substr(0, name.size() - 4) + ".so";
    }
    bool bare = name.find('/') == std::string::npos;
    std::string folder = bare ? ExecutableFolder() : std::string();
    for (const std::string& candidate : candidates) {
        // The second slot stays empty for names without the extension, and an empty name must not
        // reach dlopen.
        if (candidate.empty()) {
            continue;
        }
        if (bare && !folder.empty()) {
            // RTLD_NOW resolves function symbols during loading, so a library with missing ones
            // fails here instead of at a later call. RTLD_LOCAL keeps its symbols out of the
            // global scope, so they are reached through its handle.
            if (void* library = dlopen((folder + "/" + candidate).c_str(), RTLD_NOW | RTLD_LOCAL)) {
                return library;
            }
        }
        if (void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return library;
        }
    }
    return nullptr;
}

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* library = OpenLibrary(fileName);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // FreeLibrary refuses handles that were not noted, so each successful load has to be recorded
    // before the handle is returned.
    win32internal::NoteLibraryLoaded(reinterpret_cast<HMODULE>(library));
    return reinterpret_cast<HMODULE>(library);
}

BOOL FreeLibrary(HMODULE module) {
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The program's handle did not come from dlopen and must not go to dlclose, so freeing it
    // succeeds without doing anything.
    if (module == ProgramModule()) {
        return TRUE;
    }
    // dlclose must see only handles dlopen gave us.
    if (!win32internal::IsLoadedLibrary(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // This bookkeeping comes before dlclose, which may unmap the library and let a later load
    // receive the same handle value.
    if (win32internal::NoteLibraryFreed(module)) {
        UnregisterModuleResources(module);
    }
    return dlclose(reinterpret_cast<void*>(module)) == 0 ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (!module || !procName) {
        return nullptr;
    }
    // RTLD_DEFAULT searches the global scope, so a symbol of the program is found only if it is
    // exported dynamically. Libraries opened by LoadLibraryA need their own handle.
    void* library = module == ProgramModule() ? RTLD_DEFAULT : reinterpret_cast<void*>(module);
    void* symbol = dlsym(library, procName);
    return reinterpret_cast<FARPROC>(symbol);
}

// ---- memory ------------------------------------------------------------------------------

namespace {

// A "Name:   value kB" line of a /proc file, in bytes; -1 when absent.
long long ReadProcValue(const char* file, const char* name) {
    std::FILE* f = std::fopen(file, "r");
    if (!f) {
        return -1;
    }
    char line[256];
    long long result = -1;
    std::size_t nameLength = std::strlen(name);
    while (std::fgets(line, sizeof(line), f)) {
        // The colon test rejects longer names that merely begin with the requested one. A full
        // match of nameLength characters guarantees that line[nameLength] is inside the string.
        if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':') {
            // atoll skips the padding and stops at the unit, so "   16 kB" gives 16384.
            result = std::atoll(line + nameLength + 1) * 1024LL;
            break;
        }
    }
    std::fclose(f);
    return result;
}

// The user address space of a 64-bit Windows process (128 TiB), which the callers expect.
constexpr DWORDLONG kTotalVirtual = 0x7FFFFFFE0000ull;

}  // namespace

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
    // The caller must set dwLength before the call.
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    long long total = ReadProcValue("/proc/meminfo", "MemTotal");
    long long available = ReadProcValue("/proc/meminfo", "MemAvailable");
    // Some kernels do not report MemAvailable; MemFree is a lower substitute because it leaves out
    // reclaimable cache.
    if (available < 0) {
        available = ReadProcValue("/proc/meminfo", "MemFree");
    }
    // An absent value arrives as -1 and is raised to 0, so it cannot reduce the sums below.
    long long swapTotal = std::max(0LL, ReadProcValue("/proc/meminfo", "SwapTotal"));
    long long swapFree = std::max(0LL, ReadProcValue("/proc/meminfo", "SwapFree"));
    // total is a divisor further down, so it must be positive. The test precedes the first write,
    // leaving the caller's record unchanged on failure.
    if (total <= 0 || available < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    long long used = std::max(0LL, ReadProcValue("/proc/self/status", "VmSize"));
    status->ullTotalPhys = static_cast<DWORDLONG>(total);
    status->ullAvailPhys = static_cast<DWORDLONG>(std::min(available, total));
    // Available memory was capped at the total, so the subtraction cannot drop below zero. With 4
    // GiB available of 16 GiB the quotient is 25 and the load 75.
    status->dwMemoryLoad = static_cast<DWORD>(100 - (status->ullAvailPhys * 100) / status->ullTotalPhys);
    status->ullTotalPageFile = static_cast<DWORDLONG>(total + swapTotal);
    status->ullAvailPageFile = static_cast<DWORDLONG>(std::min(available, total) + swapFree);
    status->ullTotalVirtual = kTotalVirtual;
    // The cap on the used size prevents the unsigned subtraction from wrapping.
    status->ullAvailVirtual = kTotalVirtual - std::min<DWORDLONG>(kTotalVirtual, static_cast<DWORDLONG>(used));
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info) {
    if (!info) {
        return;
    }
    std::memset(info, 0, sizeof(*info));
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 when it cannot tell, and callers are given at least one processor.
    if (processors < 1) {
        processors = 1;
    }
    info->wProcessorArchitecture = 9;  // x64
    info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(0x10000));
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(0x7FFFFFFEFFFFull));
    info->dwNumberOfProcessors = static_cast<DWORD>(processors);
    // Sets one bit per processor, so 4 processors give 0xF. From 64 on the mask is all ones,
    // because shifting a 64-bit value by 64 is undefined.
    info->dwActiveProcessorMask =
        processors >= 64 ? ~DWORD_PTR{0} : ((DWORD_PTR{1} << static_cast<unsigned>(processors)) - 1);
    info->dwProcessorType = 8664;
    info->dwAllocationGranularity = static_cast<DWORD>(kAllocationGranularity);
    info->wProcessorLevel = 6;
}

static int ProtectionOf(DWORD protect) {
    // Only the low byte selects the protection; values other than the two listed map to no access.
    switch (protect & 0xFF) {
    case PAGE_READONLY:
        return PROT_READ;
    case PAGE_READWRITE:
        return PROT_READ | PROT_WRITE;
    default:
        return PROT_NONE;
    }
}

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
    if (size == 0 || !(allocationType & (MEM_COMMIT | MEM_RESERVE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // A null address takes the reservation path even when only MEM_COMMIT is given, so that call
    // reserves and commits in one step.
    if (!address || (allocationType & MEM_RESERVE)) {
        if (address) {
            // Reserving at a chosen address is not offered.
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // A fresh reservation aligned to the allocation granularity: map more and trim.
        std::size_t length = (size + kAllocationGranularity - 1) / kAllocationGranularity * kAllocationGranularity;
        // mmap promises only page alignment. One extra granule guarantees that an aligned block of
        // the full length fits wherever the mapping lands.
        std::size_t mapped = length + kAllocationGranularity;
        // A plain reservation occupies addresses but is inaccessible until a later commit changes
        // its protection.
        int protection = (allocationType & MEM_COMMIT) ? ProtectionOf(protect) : PROT_NONE;
        void* raw = mmap(nullptr, mapped, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (raw == MAP_FAILED) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        auto start = reinterpret_cast<std::uintptr_t>(raw);
        // For size 100000, length is 0x20000 and mapped 0x30000. If start is 0x7F0000003000,
        // aligned is 0x7F0000010000, so 0xD000 bytes are trimmed in front and 0x3000 behind.
        std::uintptr_t aligned = (start + kAllocationGranularity - 1) & ~(kAllocationGranularity - 1);
        if (aligned > start) {
            munmap(raw, aligned - start);
        }
        std::uintptr_t end = start + mapped;
        if (end > aligned + length) {
            munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
        }
        std::lock_guard lock(ReservationMutex());
        // Stores the rounded length, which is what later commits are checked against and what
        // MEM_RELEASE unmaps.
        Reservations()[aligned] = length;
        return reinterpret_cast<LPVOID>(aligned);
    }
    // Commit pages of an existing reservation.
    auto begin = reinterpret_cast<std::uintptr_t>(address) & ~(page - 1);
    // The range grows outwards to whole pages. With 4096-byte pages, address 0x11800 and size
    // 0x1000 cover 0x11000 to 0x13000, which is two pages.
    std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(address) + size + page - 1) & ~(page - 1);
    {
        std::lock_guard lock(ReservationMutex());
        // upper_bound finds the first base above begin, so the entry before it is the only
        // reservation that can contain begin. If there is no entry before it, the address lies
        // below every reservation.
        auto it = Reservations().upper_bound(begin);
        if (it == Reservations().begin()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        --it;
        // Also catches a begin beyond the reservation, since end is larger still. A range crossing
        // into a neighbouring reservation is refused as well.
        if (end > it->first + it->second) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    // Committing only changes the protection, so pages already committed keep their contents and
    // take the new access.
    if (mprotect(reinterpret_cast<void*>(begin), end - begin, ProtectionOf(protect)) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<LPVOID>(begin);
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
    if (!address) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto base = reinterpret_cast<std::uintptr_t>(address);
    // MEM_RELEASE is tested first and wins when both flags are set.
    if (freeType & MEM_RELEASE) {
        std::size_t length;
        {
            std::lock_guard lock(ReservationMutex());
            auto it = Reservations().find(base);
            // A release takes back a whole reservation: size must be 0 and the address exactly the
            // base that VirtualAlloc returned.
            if (size != 0 || it == Reservations().end()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            length = it->second;
            // The entry goes before the memory is unmapped. In the reverse order another thread
            // could be given the same address and register it, and this erase would then remove
            // the new entry.
            Reservations().erase(it);
        }
        munmap(address, length);
        return TRUE;
    }
    if (freeType & MEM_DECOMMIT) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        std::uintptr_t begin = base & ~(page - 1);
        std::uintptr_t end = (base + size + page - 1) & ~(page - 1);
        // Size 0 means the whole reservation, which works only from its base; the end computed
        // above is replaced by the recorded one.
        if (size == 0) {
            std::lock_guard lock(ReservationMutex());
            auto it = Reservations().find(base);
            if (it == Reservations().end()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            end = base + it->second;
        }
        // Dropping the pages discards their contents, so private anonymous memory reads as zeros
        // after a new commit. PROT_NONE then blocks access, while the addresses stay mapped and
        // the reservation stays recorded.
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
        mprotect(reinterpret_cast<void*>(begin), end - begin, PROT_NONE);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
