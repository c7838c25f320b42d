/*
 * Copies a fixed block of memory out as a seekable stream, pacing reads by the time since
 * construction. SetPointer sets where the next Read starts, and Read advances it. Callers sharing
 * the stream hold Lock across that pair; Read's own entry then nests, as critical sections are
 * re-entrant.
 */
#include "video/reader/MemoryByteStream.h"

#include <algorithm>
#include <cstring>

MemoryByteStream::MemoryByteStream(const BYTE* data, LONGLONG length, DWORD rate)
    : data(data),
      length(data && length > 0 ? length : 0),
      rate(rate == 0 ? MemoryByteStreamUnlimited : rate),
      startTime(timeGetTime()) {
    InitializeCriticalSection(&streamLock);
}

MemoryByteStream::~MemoryByteStream() { DeleteCriticalSection(&streamLock); }

HRESULT MemoryByteStream::SetPointer(LONGLONG newPosition) {
    // S_FALSE passes SUCCEEDED, so callers must compare with S_OK; the old position stays.
    if (newPosition < 0 || newPosition > length) {
        return S_FALSE;
    }
    position = newPosition;
    return S_OK;
}

HRESULT MemoryByteStream::Read(BYTE* buffer, DWORD count, BOOL aligned, LPDWORD bytesRead) {
    if (!bytesRead) {
        return E_POINTER;
    }
    *bytesRead = 0;
    if (!buffer && count != 0) {
        return E_POINTER;
    }
    if (count > 0x7FFFFFFFu) {
        return E_INVALIDARG;
    }
    EnterCriticalSection(&streamLock);
    const DWORD now = timeGetTime();
    // At the end n is 0 and Read still returns S_OK. With length 1000, position 900 and count 300,
    // n is 100; at rate 50 that is due at 20 ms.
    const LONGLONG n = std::min<LONGLONG>(count, length - position);
    if (rate != MemoryByteStreamUnlimited) {
        // The milliseconds after the start at which the last byte asked for is due (64-bit, so
        // that streams past 4 GB keep their pace).
        const ULONGLONG due = static_cast<ULONGLONG>(position + n) / rate;
        // Unsigned subtraction stays right when the tick count wraps past zero.
        const DWORD elapsed = now - startTime;
        if (elapsed < due) {
            // The cap avoids INFINITE, which would never wake.
            Sleep(static_cast<DWORD>(std::min<ULONGLONG>(due - elapsed, INFINITE - 1)));
        }
    }
    if (n > 0) {
        std::memcpy(buffer, data + position, static_cast<std::size_t>(n));
        position += n;
    }
    *bytesRead = static_cast<DWORD>(n);
    LeaveCriticalSection(&streamLock);
    return S_OK;
}

// Needs no lock: the fields read here are fixed at construction.
LONGLONG MemoryByteStream::Size(LONGLONG* available) {
    if (available) {
        const ULONGLONG elapsed = timeGetTime() - startTime;
        const ULONGLONG ready = elapsed * rate;  // at most (2^32 - 1)^2: no overflow
        *available = static_cast<LONGLONG>(std::min<ULONGLONG>(ready, static_cast<ULONGLONG>(length)));
    }
    return length;
}

void MemoryByteStream::Lock() { EnterCriticalSection(&streamLock); }

void MemoryByteStream::Unlock() { LeaveCriticalSection(&streamLock); }
