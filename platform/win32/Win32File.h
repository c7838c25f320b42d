// Win32 files and file mappings on POSIX: CreateFileA (an open with no sharing takes an exclusive
// advisory lock, so that any other open of the same file fails while it is held), GetFileSize,
// WriteFile, read-only file mappings and views. File and mapping handles are kernel objects:
// CloseHandle (Win32System.h) closes them.
#pragma once

#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Types.h"

// ---- access, sharing, creation -----------------------------------------------------------
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD FILE_SHARE_READ = 0x00000001u;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002u;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004u;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001u;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002u;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080u;

constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_FILE_INVALID = 1006;

// ---- mappings ----------------------------------------------------------------------------
// PAGE_READONLY comes from Win32System.h.
constexpr DWORD FILE_MAP_READ = 0x00000004u;

// The granularity that view offsets must be a multiple of (as GetSystemInfo reports it).
constexpr DWORD FILE_VIEW_GRANULARITY = 65536;

// Opens or creates a file. shareMode 0 locks the file exclusively (other opens fail with
// ERROR_SHARING_VIOLATION while this handle is open); a non-zero share mode takes a shared
// lock, which only an exclusive holder refuses. FILE_ATTRIBUTE_HIDDEN is accepted; Linux has no
// such attribute, so a hidden file is an ordinary file here. Returns INVALID_HANDLE_VALUE on
// failure (GetLastError tells why). The security attributes and the template are ignored.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// The low 32 bits of the size and, when sizeHigh is given, the high 32 bits there.
// INVALID_FILE_SIZE for a handle that is not a file.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);

// Writes at the current position of a file opened with GENERIC_WRITE.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPVOID overlapped);

// A read-only mapping (protect PAGE_READONLY) of a file opened with GENERIC_READ. Sizes 0 map the
// whole file as it is now; an empty file cannot be mapped (null, ERROR_FILE_INVALID). The
// mapping stays usable after the file handle is closed. The name is ignored.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);

// Maps a read-only view (access FILE_MAP_READ) of a mapping. The offset must be a multiple of
// FILE_VIEW_GRANULARITY and lie inside the mapping; bytesToMap 0 maps up to the end of the
// mapping; a view reaching past the end of the mapping fails. Returns null on failure. A view
// stays valid until UnmapViewOfFile, also after its mapping handle is closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow, SIZE_T bytesToMap);

// Unmaps the view that begins at baseAddress (the exact address MapViewOfFile returned).
BOOL UnmapViewOfFile(LPCVOID baseAddress);

// Number of views currently mapped by this process (for tests of mapping counts).
DWORD Win32FileMappedViewCount();
