// Message boxes, the log and leak-report files, the display-mode table and small system queries.
#include "engine/diag/Diagnostics.h"

#include "engine/base/FastMath.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>

std::vector<DisplayMode> g_DisplayModes;
// Kept equal to the size of g_DisplayModes by BuildDisplayModeTable.
std::int32_t g_DisplayModeCount = 0;
// Nonzero once WriteLeakReport has shown its message; from then on the report is appended to.
std::uint8_t g_LeakReportWritten = 0;

namespace {

// Must stay a multiple of 64, because CopyMemoryStaged fills the buffer in 64-byte steps.
constexpr std::uint32_t kStagingSize = 2048;
// One static buffer serves all copies, so two threads must not run CopyMemoryStaged at the same
// time.
alignas(64) unsigned char g_StagingBuffer[kStagingSize];

// Makes the executable's folder the current directory.
void EnterExecutableFolder() {
    char path[MAX_PATH * 4];
    // If the path cannot be had, the current directory stays as it was.
    if (GetModuleFileNameA(nullptr, path, sizeof(path)) == 0) {
        return;
    }
    if (char* separator = FindLastPathSeparator(path)) {
        // A separator at the very start names the root folder itself.
        separator[separator == path ? 1 : 0] = 0;
        SetCurrentDirectoryA(path);
    }
}

bool QueryMemory(MEMORYSTATUSEX& status) {
    std::memset(&status, 0, sizeof(status));
    // Windows requires the structure's size here before the call and fails without it. A failure
    // reaches the callers below as a result of 0.
    status.dwLength = sizeof(MEMORYSTATUSEX);
    return GlobalMemoryStatusEx(&status) != FALSE;
}

// The caller starts and ends the argument list; this function uses it up. With no open file the
// line is dropped without an error.
void WriteFormattedLine(std::FILE* file, const char* format, va_list arguments) {
    if (!file) {
        return;
    }
    std::vfprintf(file, format, arguments);
    std::fputc('\n', file);
    // Flushing after each line hands it to the system at once, so the last lines are not lost if
    // the program crashes.
    std::fflush(file);
}

}  // namespace

void ShowMessage(HWND owner, UINT type, const char* caption, const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);  // longer texts are cut at 1,023 characters
    va_end(arguments);
    // Does not return until the user closes the box.
    MessageBoxA(owner, text, caption, type);
}

void InitSystem() {
    // From here on, relative file names resolve against the executable's folder.
    EnterExecutableFolder();
    InitFastMath();
    BuildDisplayModeTable();
}

void BuildDisplayModeTable() {
    // Starting from an empty table makes a repeated call rebuild it rather than add to it.
    g_DisplayModes.clear();
    g_DisplayModeCount = 0;
    for (DWORD i = 0;; ++i) {
        DEVMODEA mode;
        std::memset(&mode, 0, sizeof(mode));
        mode.dmSize = sizeof(DEVMODEA);
        // The mode index counts up from 0, and the call fails past the last mode, which is what
        // ends the loop.
        if (!EnumDisplaySettingsA(nullptr, i, &mode)) {
            break;
        }
        DisplayMode entry{static_cast<std::int32_t>(mode.dmPelsWidth), static_cast<std::int32_t>(mode.dmPelsHeight),
                          static_cast<std::int32_t>(mode.dmBitsPerPel)};
        // Modes that differ only in a field not kept here, such as the refresh rate, count as
        // duplicates: 1920x1080x32 at 60 Hz and at 75 Hz gives one entry. The search covers the
        // entries added so far.
        if (entry.bitsPerPixel <= 8 || entry.width < 640 ||
            HasDisplayMode(entry.width, entry.height, entry.bitsPerPixel)) {
            continue;
        }
        g_DisplayModes.push_back(entry);
        ++g_DisplayModeCount;
    }
    // Sorting waits until the table is complete; afterwards index 0 is the widest mode.
    std::sort(g_DisplayModes.begin(), g_DisplayModes.end(), CompareDisplayModes);
}

// Equal modes give false both ways, as std::sort requires. 1280x1024x32 comes before 1280x720x32,
// and that before 1280x720x16.
bool CompareDisplayModes(DisplayMode a, DisplayMode b) {
    if (a.width != b.width) {
        return a.width > b.width;
    }
    if (a.height != b.height) {
        return a.height > b.height;
    }
    return a.bitsPerPixel > b.bitsPerPixel;
}

std::int32_t GetDisplayModeCount() { return g_DisplayModeCount; }

// The index is unsigned, so a caller's -1 becomes a huge number and gives 0 like other indices
// past the end.
std::int32_t GetDisplayModeWidth(std::uint32_t i) { return i < g_DisplayModes.size() ? g_DisplayModes[i].width : 0; }

std::int32_t GetDisplayModeHeight(std::uint32_t i) { return i < g_DisplayModes.size() ? g_DisplayModes[i].height : 0; }

std::int32_t GetDisplayModeDepth(std::uint32_t i) {
    return i < g_DisplayModes.size() ? g_DisplayModes[i].bitsPerPixel : 0;
}

bool HasDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits) {
    return std::any_of(g_DisplayModes.begin(), g_DisplayModes.end(), [&](const DisplayMode& m) {
        return m.width == width && m.height == height && m.bitsPerPixel == bits;
    });
}

// A file that exists but may not be read counts as missing.
bool FileExists(const char* path) {
    if (!path) {
        return false;
    }
    std::FILE* file = std::fopen(path, "r");
    if (!file) {
        return false;
    }
    std::fclose(file);
    return true;
}

// The high bit says that the key is down now; the low bit, about presses since an earlier query,
// is ignored.
bool IsKeyDown(std::int32_t virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// This really loads the library, so its entry point may run.
bool CanLoadLibrary(const char* name) {
    HMODULE module = LoadLibraryA(name);
    if (!module) {
        return false;
    }
    FreeLibrary(module);
    return true;
}

std::uint64_t GetAvailablePhysicalMemory() {
    MEMORYSTATUSEX status;
    return QueryMemory(status) ? status.ullAvailPhys : 0;
}

std::uint64_t GetTotalPhysicalMemory() {
    MEMORYSTATUSEX status;
    return QueryMemory(status) ? status.ullTotalPhys : 0;
}

// Counts the free address space of this process, not free memory in the machine.
std::uint64_t GetAvailableVirtualMemory() {
    MEMORYSTATUSEX status;
    return QueryMemory(status) ? status.ullAvailVirtual : 0;
}

std::uint64_t GetTotalVirtualMemory() {
    MEMORYSTATUSEX status;
    return QueryMemory(status) ? status.ullTotalVirtual : 0;
}

// ---- log file ----------------------------------------------------------------------------

LogFile::LogFile() {
    char previous[4096];
    DWORD length = GetCurrentDirectoryA(sizeof(previous), previous);
    // GetCurrentDirectoryA returns 0 on failure and the needed size when the buffer is too small.
    // In both cases there is no usable path to go back to.
    bool restore = length > 0 && length < sizeof(previous);
    EnterExecutableFolder();
    // The folder is changed only around this open, so the log lands beside the executable while
    // the caller's current directory is put back.
    file = std::fopen("log.txt", "w");
    if (restore) {
        SetCurrentDirectoryA(previous);
    }
    if (!file) {
        ShowMessage(nullptr, 0, "VRK Error", "Can not open file log.txt");
    }
}

LogFile::~LogFile() { Close(); }

void LogFile::WriteLine(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    WriteFormattedLine(file, format, arguments);
    va_end(arguments);
}

// Gives the same result as WriteLine, in the same file.
void LogFile::WriteLineCopy(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    WriteFormattedLine(file, format, arguments);
    va_end(arguments);
}

// May be called more than once, and the destructor calls it too. With the pointer null, later
// writes do nothing.
void LogFile::Close() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

// ---- leak report -------------------------------------------------------------------------

void WriteLeakReport(const char* text) {
    if (!text) {
        return;
    }
    if (!g_LeakReportWritten) {
        ShowMessage(nullptr, 0, "VRK Message", "Memory Leaks Detected in your program\nDumping to file: mem_leaks.log");
        // Set before the file is opened, so the message is not shown again even if opening fails.
        // Later calls then use append mode, which creates a missing file.
        g_LeakReportWritten = 1;
        std::FILE* file = std::fopen("mem_leaks.log", "w");
        if (!file) {
            return;
        }
        // The local time as hours (24-hour clock), minutes, seconds and the time marker.
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        // The hour is not reduced to twelve: five past three in the afternoon gives "15:05:00 PM".
        std::snprintf(stamp, sizeof(stamp), "%02d:%02d:%02d %s", local.tm_hour, local.tm_min, local.tm_sec,
                      local.tm_hour < 12 ? "AM" : "PM");
        std::fprintf(file, "This file was generated on: %s\n\n", stamp);
        // The text is written as it stands, so percent signs in it are not taken as formats.
        std::fputs(text, file);
        std::fclose(file);
        return;
    }
    std::FILE* file = std::fopen("mem_leaks.log", "a+");
    if (!file) {
        return;
    }
    std::fputs(text, file);
    std::fclose(file);
}

// ---- block memory ------------------------------------------------------------------------

void CopyMemoryStaged(void* destination, const void* source, std::uint32_t size) {
    // A size of 4,096 copies two blocks, while 3,000 copies nothing, and the caller is not told.
    if (!destination || !source || size == 0 || size % kStagingSize != 0) {
        return;
    }
    auto* out = static_cast<unsigned char*>(destination);
    const auto* in = static_cast<const unsigned char*>(source);
    for (std::uint32_t block = 0; block < size; block += kStagingSize) {
        for (std::uint32_t offset = 0; offset < kStagingSize; offset += 64) {
            // Prefetching is only a hint and does not fault, even where the last steps point
            // beyond the source.
            __builtin_prefetch(in + block + offset + 64, 0, 0);
            __builtin_prefetch(in + block + offset + 96, 0, 0);
            std::memcpy(g_StagingBuffer + offset, in + block + offset, 64);
        }
        std::memcpy(out + block, g_StagingBuffer, kStagingSize);
    }
}

void FillMemory64(void* destination, std::uint32_t value, std::int32_t count) {
    // count is in units of 8 bytes, not of the 4-byte value: a count of 4 writes 32 bytes, which
    // is the value eight times.
    if (!destination || count <= 0 || count % 2 != 0) {
        return;
    }
    std::uint64_t pattern = (static_cast<std::uint64_t>(value) << 32) | value;
    auto* out = static_cast<unsigned char*>(destination);
    for (std::int32_t i = 0; i < count; ++i) {
        // memcpy lets the destination have any alignment, and the cast keeps the byte offset from
        // overflowing 32 bits.
        std::memcpy(out + static_cast<std::size_t>(i) * 8, &pattern, 8);
    }
}
