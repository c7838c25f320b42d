// The random-access byte source that the asynchronous reader reads from. The reader brackets every
// positioned read with Lock, SetPointer, Read and Unlock, so that one stream can serve the reader's
// worker thread and the threads that read synchronously at the same time.
#pragma once

#include "platform/win32/Win32Types.h"

class AsyncByteStream {
public:
    virtual ~AsyncByteStream() = default;

    // Moves the read position; S_FALSE (position unchanged) when it lies outside the stream.
    virtual HRESULT SetPointer(LONGLONG position) = 0;
    // Reads up to `count` bytes at the position into `buffer` and advances the position; a read at
    // the end gives S_OK with 0 bytes.
    virtual HRESULT Read(BYTE* buffer, DWORD count, BOOL aligned, LPDWORD bytesRead) = 0;
    // The total length; when `available` is given, the number of bytes readable now.
    virtual LONGLONG Size(LONGLONG* available) = 0;
    // The alignment that positions, lengths and buffers of aligned reads must keep.
    virtual DWORD Alignment() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};
