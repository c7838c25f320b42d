// Diagnostics and system utilities: formatted message boxes, the line log "log.txt", the leak
// report "mem_leaks.log", the display-mode table built at start-up, file and key tests, memory
// status queries and two block-memory routines.
#pragma once

#include "platform/win32/Win32Types.h"

#include <cstdint>
#include <cstdio>
#include <vector>

struct DisplayMode {
    std::int32_t width;
    std::int32_t height;
    std::int32_t bitsPerPixel;
};

extern std::vector<DisplayMode> g_DisplayModes;
extern std::int32_t g_DisplayModeCount;
extern std::uint8_t g_LeakReportWritten;

// Formats (printf rules, at most 1,023 characters) and shows MessageBoxA(owner, text, caption, type).
void ShowMessage(HWND owner, UINT type, const char* caption, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The executable's folder becomes the current directory, InitFastMath runs and the display-mode
// table is built.
void InitSystem();
// The display-mode part of InitSystem: every mode the display reports with more than 8 bits per
// pixel and a width of at least 640, without duplicates, sorted by CompareDisplayModes.
void BuildDisplayModeTable();

// a sorts before b: larger width first, then larger height, then more bits per pixel.
bool CompareDisplayModes(DisplayMode a, DisplayMode b);
std::int32_t GetDisplayModeCount();
// The field of entry i; 0 for an index outside the table.
std::int32_t GetDisplayModeWidth(std::uint32_t i);
std::int32_t GetDisplayModeHeight(std::uint32_t i);
std::int32_t GetDisplayModeDepth(std::uint32_t i);
bool HasDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits);

// The file opens for reading.
bool FileExists(const char* path);
// The high bit of the asynchronous key state.
bool IsKeyDown(std::int32_t virtualKey);
// LoadLibraryA succeeds (the library is freed again).
bool CanLoadLibrary(const char* name);

std::uint64_t GetAvailablePhysicalMemory();
std::uint64_t GetTotalPhysicalMemory();
std::uint64_t GetAvailableVirtualMemory();
std::uint64_t GetTotalVirtualMemory();

// "log.txt" in the executable's folder, replaced at each start; every line is flushed.
class LogFile {
public:
    LogFile();
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteLineCopy(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Close();

    std::FILE* file = nullptr;
};

// The first call shows a message, starts "mem_leaks.log" (in the current directory) with a time
// stamp and writes the text; later calls append the text.
void WriteLeakReport(const char* text);

// Copies size bytes in 2,048-byte blocks through a staging buffer; size a positive multiple of
// 2,048 (any other size copies nothing).
void CopyMemoryStaged(void* destination, const void* source, std::uint32_t size);
// Repeats the 32-bit value over count x 8 bytes; count even and positive (any other count
// writes nothing).
void FillMemory64(void* destination, std::uint32_t value, std::int32_t count);
