/*
 * Delivers the bytes of one mapped entry in order, by copying them or by inflating raw deflate,
 * and handles length-prefixed strings in streams and in C files. The constructor fixes the mode;
 * Read serves small requests inline and passes the rest to ReadMore, which refills the read-ahead
 * block through Inflate. For compressed data the flags ended, broken and endReported carry the
 * outcome from one read to the next. ReadShortString and EntryBuffer::Load go through Read, so
 * they advance the same stream.
 */
#include "engine/archive/ArchiveStream.h"

#include <cstring>
#include <new>

// The entry's data pointer is captured here, so mapping the entry afterwards has no effect on this
// stream. A null entry leaves a stored stream with no bytes left, whose reads return 0 for any n
// above 0.
ArchiveStream::ArchiveStream(ArchiveEntry* openedEntry) : entry(openedEntry) {
    zip = z_stream{};
    zip.zalloc = Z_NULL;
    zip.zfree = Z_NULL;
    zip.opaque = Z_NULL;
    if (!entry) {
        return;
    }
    if (entry->flags & EntryFlagCompressed) {
        compressed = 1;
        zip.next_in = const_cast<Bytef*>(entry->data);
        zip.avail_in = entry->data ? entry->storedSize : 0;
        // Raw deflate: no zlib header, no checksum.
        inflating = inflateInit2(&zip, -15) == Z_OK ? 1 : 0;
    } else {
        readPointer = entry->data;
        bytesLeft = entry->data ? entry->uncompressedSize : 0;
        position = 0;
    }
}

namespace {

// Read-ahead sizes: the whole entry when it is small enough, never less than a page.
constexpr std::uint32_t kMinReadAhead = 4096;
constexpr std::uint32_t kMaxReadAhead = 16u << 20;

}  // namespace

// The flag makes inflateEnd run once per successful inflateInit2, although both Inflate and Close
// come here.
void ArchiveStream::EndInflate() {
    if (inflating) {
        inflateEnd(&zip);
        inflating = 0;
    }
}

// Clearing the offsets together with the block matters: Read's inline path looks only at aheadEnd
// - aheadStart before it copies from the block.
void ArchiveStream::Close() {
    EndInflate();
    ahead.reset();
    aheadCapacity = aheadStart = aheadEnd = 0;
}

std::uint32_t ArchiveStream::Inflate(std::uint8_t* out, std::uint32_t n, bool* ended, bool* broken) {
    *ended = false;
    *broken = false;
    if (!inflating) {
        *broken = true;
        return 0;
    }
    zip.next_out = out;
    zip.avail_out = n;
    const int result = inflate(&zip, Z_SYNC_FLUSH);
    // Counted before the result is judged, so bytes produced ahead of an error are still reported
    // to the caller.
    const std::uint32_t written = n - zip.avail_out;
    if (result == Z_STREAM_END) {
        *ended = true;
        // From here inflating is 0 just as after a failure; the ended flag that ReadMore keeps is
        // what tells a clean end from a dead stream.
        EndInflate();
    } else if (result != Z_OK || zip.avail_out != 0) {
        // An error, or Z_OK with room left: the input ran out before the deflate data ended,
        // so the entry is truncated.
        *broken = true;
        EndInflate();
    }
    return written;
}

std::uint32_t ArchiveStream::ReadMore(void* buffer, std::uint32_t n) {
    if (n == 0) {
        return 1;
    }
    if (!compressed) {
        // With 10 bytes left, a request for 16 copies 10 and returns 10; the next one returns 0.
        const std::uint32_t m = n < bytesLeft ? n : bytesLeft;
        if (m) {
            std::memcpy(buffer, readPointer, m);
            readPointer += m;
            position += m;
            bytesLeft -= m;
        }
        return m;
    }

    auto* out = static_cast<std::uint8_t*>(buffer);
    // Takes at most two passes. With 96 bytes pending in a 4096-byte block, a request for 200
    // copies 96, refills, then copies 104. A refill that falls short sets ended or broken, and the
    // second pass returns on that.
    for (;;) {
        const std::uint32_t pending = aheadEnd - aheadStart;
        if (pending) {
            const std::uint32_t c = n < pending ? n : pending;
            std::memcpy(out, ahead.get() + aheadStart, c);
            aheadStart += c;
            delivered += c;
            out += c;
            n -= c;
        }
        // Read's inline path requires bytes to spare, so a read that exactly empties the block
        // arrives here and can record the end.
        const bool drained = aheadStart == aheadEnd;
        if (n == 0) {
            if (drained && ended) {
                endReported = 1;  // this read took the last bytes
            }
            return 1;
        }
        // More is needed than was inflated ahead.
        if (broken || (!inflating && !ended)) {
            return 0;
        }
        if (ended) {
            // The read that reaches the end succeeds with fewer bytes; every later one fails.
            if (endReported) {
                return 0;
            }
            endReported = 1;
            return 1;
        }
        // Decided once, by the first request that needs inflating. An entry of 1000 bytes gives a
        // capacity of 4096, one of 50000 gives 50000. Loading the latter in one read asks for the
        // full capacity, so no block is allocated.
        if (!ahead && aheadCapacity == 0) {
            const std::uint32_t size = entry ? entry->uncompressedSize : 0;
            aheadCapacity = size < kMinReadAhead ? kMinReadAhead : (size > kMaxReadAhead ? kMaxReadAhead : size);
            if (n < aheadCapacity) {
                ahead.reset(new (std::nothrow) std::uint8_t[aheadCapacity]);
            }
            if (!ahead) {
                aheadCapacity = 1;  // no read-ahead: every request is inflated directly
            }
        }
        bool inflateEnded = false;
        bool inflateBroken = false;
        // The block is drained whenever n is still above 0 here, so writing straight to the caller
        // keeps the bytes in order.
        if (!ahead || n >= aheadCapacity) {
            const std::uint32_t written = Inflate(out, n, &inflateEnded, &inflateBroken);
            delivered += written;
            ended = inflateEnded;
            broken = inflateBroken;
            // The buffer may already hold some inflated bytes, and delivered counts them, but the
            // request as a whole fails.
            if (inflateBroken) {
                return 0;
            }
            if (inflateEnded) {
                endReported = 1;
            }
            return 1;
        }
        aheadStart = 0;
        aheadEnd = Inflate(ahead.get(), aheadCapacity, &inflateEnded, &inflateBroken);
        ended = inflateEnded;
        // Bytes inflated before damage was found are still delivered; the read that needs
        // more than them fails.
        broken = inflateBroken;
    }
}

std::int32_t ArchiveStream::Seek(std::int32_t offset, std::int32_t origin) {
    if (compressed || !entry || !entry->data) {
        return 0;
    }
    // 64-bit arithmetic keeps size plus offset from wrapping before the clamp. For size 100 and
    // origin 2, offset -10 gives position 90 with 10 bytes left, and offset 5 gives 100 with none
    // left.
    const std::int64_t size = entry->uncompressedSize;
    std::int64_t target;
    if (origin == 0) {
        target = offset;
    } else if (origin == 2) {
        target = size + offset;
    } else {
        target = std::int64_t{position} + offset;
    }
    // Kept inside the entry, so that no later read leaves the entry's bytes.
    if (target < 0) {
        target = 0;
    } else if (target > size) {
        target = size;
    }
    position = static_cast<std::uint32_t>(target);
    readPointer = entry->data + position;
    bytesLeft = static_cast<std::uint32_t>(size - target);
    return 0;
}

std::uint32_t ArchiveStream::Tell() const { return compressed ? delivered : position; }

std::unique_ptr<char[]> ArchiveStream::ReadShortString() {
    // Must start at 0: a compressed read that meets the end can return 1 without storing a byte,
    // which then counts as no string.
    std::uint8_t length = 0;
    if (Read(&length, 1) == 0) {
        length = 0;
    }
    if (length == 0) {
        return nullptr;
    }
    // Zero-filled, so if the entry ends inside the string the missing characters read as
    // terminators. The sum is computed as int, so length 255 allocates 256 bytes.
    std::unique_ptr<char[]> text(new (std::nothrow) char[length + 1]());
    if (!text) {
        return nullptr;
    }
    Read(text.get(), length);
    text[length] = 0;
    return text;
}

void ArchiveStream::SkipShortString() { ReadShortString(); }

std::unique_ptr<char[]> ReadShortStringFromFile(std::FILE* file) {
    std::uint8_t length = 0;
    if (!file || std::fread(&length, 1, 1, file) != 1) {
        return nullptr;
    }
    if (length == 0) {
        return nullptr;
    }
    std::unique_ptr<char[]> text(new (std::nothrow) char[length + 1]());
    if (!text) {
        return nullptr;
    }
    std::fread(text.get(), 1, length, file);
    text[length] = 0;
    return text;
}

std::uint32_t WriteShortStringToFile(const char* text, std::FILE* file) {
    if (!file) {
        return 0;
    }
    // A text of 300 characters stores length 44 and its first 44 bytes; one of 256 stores just a
    // zero length byte.
    const std::uint8_t length = text ? static_cast<std::uint8_t>(std::strlen(text) % 256) : 0;
    std::fwrite(&length, 1, 1, file);
    if (length == 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::fwrite(text, 1, length, file));
}

void SkipShortStringInFile(std::FILE* file) {
    std::uint8_t length = 0;
    if (!file || std::fread(&length, 1, 1, file) != 1) {
        return;
    }
    std::fseek(file, length, SEEK_CUR);
}

bool EntryBuffer::Load(ArchiveStream* stream) {
    Free();
    if (!stream || !stream->entry) {
        return false;
    }
    size = stream->entry->uncompressedSize;
    // At least one byte is allocated, so an empty entry still gets a non-null buffer and loads
    // successfully, because a read of 0 bytes returns 1.
    bytes.reset(new (std::nothrow) std::uint8_t[size ? size : 1]());
    if (!bytes || stream->Read(bytes.get(), size) == 0) {
        Free();
        return false;
    }
    return true;
}

void EntryBuffer::Free() { bytes.reset(); }
