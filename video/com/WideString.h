// UTF-16 strings (WCHAR, terminated by 0) as pin and filter names travel through the
// interfaces. A null string counts as the empty one.
#pragma once

#include <cstddef>

#include "platform/win32/Win32Types.h"

// Copies at most n - 1 characters and always writes a terminator; n = 0 writes nothing.
// Returns destination.
WCHAR* CopyWideStringBounded(WCHAR* destination, const WCHAR* source, std::size_t n);
// The difference of the first differing characters as unsigned 16-bit values; 0 when equal.
int CompareWideStrings(const WCHAR* a, const WCHAR* b);
// Characters before the terminator.
std::size_t WideStringLength(const WCHAR* s);
// A task-memory copy with its terminator, freed by the caller with CoTaskMemFree (the rule of
// IPin::QueryId). Null out pointer or source: E_POINTER; no memory: E_OUTOFMEMORY (out null).
HRESULT DuplicateWideStringCoTask(const WCHAR* source, WCHAR** copy);
