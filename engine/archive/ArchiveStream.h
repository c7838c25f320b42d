// Sequential reader of one archive entry: stored entries are copied from the mapped bytes,
// compressed entries are inflated as raw deflate (zlib, window bits -15). Also the engine's short
// strings (a u8 length L, then L bytes, no terminator; L = 0 is "no string") in streams and in
// standard-library files, and EntryBuffer, a whole-entry buffer.
#pragma once

#include "engine/archive/ArchiveEntry.h"

#include <zlib.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

class ArchiveStream {
public:
    // Opens the entry, which must be mapped (ArchiveManager::MapEntry) until the stream is closed.
    explicit ArchiveStream(ArchiveEntry* entry);
    ~ArchiveStream() { Close(); }
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    // Releases the inflate state (also done by the destructor; safe to call twice).
    void Close();

    // Reads up to n bytes. Test the result for non-zero:
    //  - n == 0: 1.
    //  - stored entry: the number of bytes copied (fewer than n at the end; 0 once at the end).
    //  - compressed entry: 1 when all n bytes were delivered, or when the deflate data ended
    //    during this request (fewer bytes delivered); 0 for damaged or truncated data and for
    //    every read after the end.
    std::uint32_t Read(void* buffer, std::uint32_t n) {
        // Small requests that the bytes inflated ahead (or the stored bytes) cover, with bytes to
        // spare, are copied here without a call: readers take files field by field.
        if (compressed) {
            if (n < aheadEnd - aheadStart) {
                std::memcpy(buffer, ahead.get() + aheadStart, n);
                aheadStart += n;
                delivered += n;
                return 1;
            }
        } else if (n != 0 && n <= bytesLeft) {
            std::memcpy(buffer, readPointer, n);
            readPointer += n;
            position += n;
            bytesLeft -= n;
            return n;
        }
        return ReadMore(buffer, n);
    }

    // Stored entries: origin 0 from the start, 2 from the end, anything else from the current
    // position; the position is kept inside 0..size. Always returns 0.
    std::int32_t Seek(std::int32_t offset, std::int32_t origin);
    // Bytes delivered so far.
    std::uint32_t Tell() const;

    // A short string as a new zero-terminated array, or null for L = 0 or at the end of the entry.
    std::unique_ptr<char[]> ReadShortString();
    void SkipShortString();

    ArchiveEntry* entry = nullptr;

private:
    // Read's other cases: the end of the entry, refilling the read-ahead block, large requests.
    std::uint32_t ReadMore(void* buffer, std::uint32_t n);
    // Inflates into `out` with n bytes of room; the number of bytes written, and whether the
    // deflate data ended (`ended`) or turned out damaged or truncated (`broken`).
    std::uint32_t Inflate(std::uint8_t* out, std::uint32_t n, bool* ended, bool* broken);
    void EndInflate();

    // zlib's C record: its input and output pointers point into the entry's mapped bytes and the
    // buffers being filled; it owns none of them.
    z_stream zip{};
    std::uint8_t inflating = 0;                 // 1: compressed entry whose inflate state is live
    std::uint8_t compressed = 0;                // 1: the entry is compressed (also after the state was released)
    const std::uint8_t* readPointer = nullptr;  // stored entries
    std::uint32_t bytesLeft = 0;
    std::uint32_t position = 0;

    // Compressed entries: small requests are served from bytes inflated ahead, so that readers
    // that take a file field by field do not pay one inflate call per field. A request for at
    // least the read-ahead capacity is inflated straight into the caller's buffer.
    std::unique_ptr<std::uint8_t[]> ahead;
    std::uint32_t aheadCapacity = 0;
    std::uint32_t aheadStart = 0;
    std::uint32_t aheadEnd = 0;
    std::uint32_t delivered = 0;
    std::uint8_t ended = 0;        // the deflate data ended cleanly
    std::uint8_t broken = 0;       // damaged or truncated data after the bytes inflated so far
    std::uint8_t endReported = 0;  // the read that reached the end has returned
};

// Short strings in standard-library files. ReadShortStringFromFile returns a new array or null
// (L = 0 or end of file). WriteShortStringToFile writes L = strlen(text) mod 256
// (0 for null) and the first L bytes; returns the number of text bytes written.
std::unique_ptr<char[]> ReadShortStringFromFile(std::FILE* file);
std::uint32_t WriteShortStringToFile(const char* text, std::FILE* file);
void SkipShortStringInFile(std::FILE* file);

// The whole uncompressed content of an entry.
struct EntryBuffer {
    std::uint32_t size = 0;
    std::unique_ptr<std::uint8_t[]> bytes;  // null when empty

    EntryBuffer() = default;
    ~EntryBuffer() { Free(); }
    EntryBuffer(const EntryBuffer&) = delete;
    EntryBuffer& operator=(const EntryBuffer&) = delete;
    // Reads the stream's whole entry; false (and nothing held) when the read fails.
    bool Load(ArchiveStream* stream);
    void Free();
};
