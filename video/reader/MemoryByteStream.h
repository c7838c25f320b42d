// An AsyncByteStream over bytes already in memory (an archive entry's mapped data), optionally
// released at a given rate: with a limit, byte k becomes readable k / rate milliseconds after the
// stream was made, and a read that asks for bytes not yet due sleeps until they are, holding the
// stream's lock (every other reader waits with it, as a slow source would make it).
#pragma once

#include "platform/win32/Win32System.h"
#include "video/reader/AsyncByteStream.h"

// MemoryByteStream's rate: no limit. A rate of 0 means the same.
constexpr DWORD MemoryByteStreamUnlimited = 0xFFFFFFFFu;

class MemoryByteStream : public AsyncByteStream {
public:
    // `data` is not owned and must outlive the stream; a negative length counts as 0.
    // `rate` in bytes per millisecond.
    MemoryByteStream(const BYTE* data, LONGLONG length, DWORD rate);
    ~MemoryByteStream() override;
    MemoryByteStream(const MemoryByteStream&) = delete;
    MemoryByteStream& operator=(const MemoryByteStream&) = delete;

    // Any position from 0 to the length (the end itself included) is taken; takes no lock.
    HRESULT SetPointer(LONGLONG position) override;
    // E_POINTER for a null buffer or count, E_INVALIDARG for a count above 0x7FFFFFFF (no sample
    // holds that many bytes: such a count is a negative length gone unsigned); nothing is read then.
    HRESULT Read(BYTE* buffer, DWORD count, BOOL aligned, LPDWORD bytesRead) override;
    // The available count is the smaller of the length and (elapsed milliseconds x rate), so that
    // nothing is available within the first millisecond, even without a limit.
    LONGLONG Size(LONGLONG* available) override;
    DWORD Alignment() override { return 1; }
    void Lock() override;
    void Unlock() override;

    DWORD Rate() const { return rate; }

private:
    CRITICAL_SECTION streamLock;
    const BYTE* data;
    LONGLONG length;
    LONGLONG position = 0;
    DWORD rate;
    DWORD startTime;
};
