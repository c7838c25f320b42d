#include "engine/archive/ArchiveStream.h"

#include <cstring>
#include <new>

ArchiveStream::ArchiveStream(ArchiveEntry* openedEntry) : entry(openedEntry)
{
    m_Zip = z_stream{};
    m_Zip.zalloc = Z_NULL;
    m_Zip.zfree = Z_NULL;
    m_Zip.opaque = Z_NULL;
    if (!entry) {
        return;
    }
    if (entry->flags & EntryFlagCompressed) {
        m_Compressed = 1;
        m_Zip.next_in = const_cast<Bytef*>(entry->data);
        m_Zip.avail_in = entry->data ? entry->storedSize : 0;
        // Raw deflate: no zlib header, no checksum.
        m_Inflating = inflateInit2(&m_Zip, -15) == Z_OK ? 1 : 0;
    } else {
        m_ReadPointer = entry->data;
        m_BytesLeft = entry->data ? entry->uncompressedSize : 0;
        m_Position = 0;
    }
}

namespace {

// Read-ahead sizes: the whole entry when it is small enough, never less than a page.
constexpr std::uint32_t kMinReadAhead = 4096;
constexpr std::uint32_t kMaxReadAhead = 16u << 20;

}  // namespace

void ArchiveStream::EndInflate()
{
    if (m_Inflating) {
        inflateEnd(&m_Zip);
        m_Inflating = 0;
    }
}

void ArchiveStream::Close()
{
    EndInflate();
    delete[] m_Ahead;
    m_Ahead = nullptr;
    m_AheadCapacity = m_AheadStart = m_AheadEnd = 0;
}

std::uint32_t ArchiveStream::Inflate(std::uint8_t* out, std::uint32_t n, bool* ended, bool* broken)
{
    *ended = false;
    *broken = false;
    if (!m_Inflating) {
        *broken = true;
        return 0;
    }
    m_Zip.next_out = out;
    m_Zip.avail_out = n;
    const int result = inflate(&m_Zip, Z_SYNC_FLUSH);
    const std::uint32_t written = n - m_Zip.avail_out;
    if (result == Z_STREAM_END) {
        *ended = true;
        EndInflate();
    } else if (result != Z_OK || m_Zip.avail_out != 0) {
        // An error, or Z_OK with room left: the input ran out before the deflate data ended,
        // so the entry is truncated.
        *broken = true;
        EndInflate();
    }
    return written;
}

std::uint32_t ArchiveStream::Read(void* buffer, std::uint32_t n)
{
    if (n == 0) {
        return 1;
    }
    if (!m_Compressed) {
        const std::uint32_t m = n < m_BytesLeft ? n : m_BytesLeft;
        if (m) {
            std::memcpy(buffer, m_ReadPointer, m);
            m_ReadPointer += m;
            m_Position += m;
            m_BytesLeft -= m;
        }
        return m;
    }

    auto* out = static_cast<std::uint8_t*>(buffer);
    for (;;) {
        const std::uint32_t pending = m_AheadEnd - m_AheadStart;
        if (pending) {
            const std::uint32_t c = n < pending ? n : pending;
            std::memcpy(out, m_Ahead + m_AheadStart, c);
            m_AheadStart += c;
            m_Delivered += c;
            out += c;
            n -= c;
        }
        const bool drained = m_AheadStart == m_AheadEnd;
        if (n == 0) {
            if (drained && m_Ended) {
                m_EndReported = 1;  // this read took the last bytes
            }
            return 1;
        }
        // More is needed than was inflated ahead.
        if (m_Broken || (!m_Inflating && !m_Ended)) {
            return 0;
        }
        if (m_Ended) {
            // The read that reaches the end succeeds with fewer bytes; every later one fails.
            if (m_EndReported) {
                return 0;
            }
            m_EndReported = 1;
            return 1;
        }
        if (!m_Ahead && m_AheadCapacity == 0) {
            const std::uint32_t size = entry ? entry->uncompressedSize : 0;
            m_AheadCapacity = size < kMinReadAhead ? kMinReadAhead : (size > kMaxReadAhead ? kMaxReadAhead : size);
            if (n < m_AheadCapacity) {
                m_Ahead = new (std::nothrow) std::uint8_t[m_AheadCapacity];
            }
            if (!m_Ahead) {
                m_AheadCapacity = 1;  // no read-ahead: every request is inflated directly
            }
        }
        bool ended = false;
        bool broken = false;
        if (!m_Ahead || n >= m_AheadCapacity) {
            const std::uint32_t written = Inflate(out, n, &ended, &broken);
            m_Delivered += written;
            m_Ended = ended;
            m_Broken = broken;
            if (broken) {
                return 0;
            }
            if (ended) {
                m_EndReported = 1;
            }
            return 1;
        }
        m_AheadStart = 0;
        m_AheadEnd = Inflate(m_Ahead, m_AheadCapacity, &ended, &broken);
        m_Ended = ended;
        // Bytes inflated before damage was found are still delivered; the read that needs
        // more than them fails.
        m_Broken = broken;
    }
}

std::int32_t ArchiveStream::Seek(std::int32_t offset, std::int32_t origin)
{
    if (m_Compressed || !entry || !entry->data) {
        return 0;
    }
    const std::int64_t size = entry->uncompressedSize;
    std::int64_t target;
    if (origin == 0) {
        target = offset;
    } else if (origin == 2) {
        target = size + offset;
    } else {
        target = std::int64_t{m_Position} + offset;
    }
    // Kept inside the entry, so that no later read leaves the entry's bytes.
    if (target < 0) {
        target = 0;
    } else if (target > size) {
        target = size;
    }
    m_Position = static_cast<std::uint32_t>(target);
    m_ReadPointer = entry->data + m_Position;
    m_BytesLeft = static_cast<std::uint32_t>(size - target);
    return 0;
}

std::uint32_t ArchiveStream::Tell() const
{
    return m_Compressed ? m_Delivered : m_Position;
}

char* ArchiveStream::ReadShortString()
{
    std::uint8_t length = 0;
    if (Read(&length, 1) == 0) {
        length = 0;
    }
    if (length == 0) {
        return nullptr;
    }
    char* text = new (std::nothrow) char[length + 1]();
    if (!text) {
        return nullptr;
    }
    Read(text, length);
    text[length] = 0;
    return text;
}

void ArchiveStream::SkipShortString()
{
    delete[] ReadShortString();
}

char* ReadShortStringFromFile(std::FILE* file)
{
    std::uint8_t length = 0;
    if (!file || std::fread(&length, 1, 1, file) != 1) {
        return nullptr;
    }
    if (length == 0) {
        return nullptr;
    }
    char* text = new (std::nothrow) char[length + 1]();
    if (!text) {
        return nullptr;
    }
    std::fread(text, 1, length, file);
    text[length] = 0;
    return text;
}

std::uint32_t WriteShortStringToFile(const char* text, std::FILE* file)
{
    if (!file) {
        return 0;
    }
    const std::uint8_t length = text ? static_cast<std::uint8_t>(std::strlen(text) % 256) : 0;
    std::fwrite(&length, 1, 1, file);
    if (length == 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::fwrite(text, 1, length, file));
}

void SkipShortStringInFile(std::FILE* file)
{
    std::uint8_t length = 0;
    if (!file || std::fread(&length, 1, 1, file) != 1) {
        return;
    }
    std::fseek(file, length, SEEK_CUR);
}

bool EntryBuffer::Load(ArchiveStream* stream)
{
    Free();
    if (!stream || !stream->entry) {
        return false;
    }
    size = stream->entry->uncompressedSize;
    bytes = new (std::nothrow) std::uint8_t[size ? size : 1]();
    if (!bytes || stream->Read(bytes, size) == 0) {
        Free();
        return false;
    }
    return true;
}

void EntryBuffer::Free()
{
    delete[] bytes;
    bytes = nullptr;
}
