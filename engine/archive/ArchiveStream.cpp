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

void ArchiveStream::Close()
{
    if (m_Inflating) {
        inflateEnd(&m_Zip);
        m_Inflating = 0;
    }
}

std::uint32_t ArchiveStream::Read(void* buffer, std::uint32_t n)
{
    if (n == 0) {
        return 1;
    }
    if (m_Compressed) {
        if (!m_Inflating) {
            return 0;  // ended, failed, or never initialised
        }
        m_Zip.next_out = static_cast<Bytef*>(buffer);
        m_Zip.avail_out = n;
        const int result = inflate(&m_Zip, Z_SYNC_FLUSH);
        if (result == Z_OK && m_Zip.avail_out == 0) {
            return 1;
        }
        // Z_OK with room left means the input ran out before the deflate data ended: the
        // entry is truncated, which is a failed read, not a short success.
        inflateEnd(&m_Zip);
        m_Inflating = 0;
        return result == Z_STREAM_END ? 1 : 0;
    }
    const std::uint32_t m = n < m_BytesLeft ? n : m_BytesLeft;
    if (m) {
        std::memcpy(buffer, m_ReadPointer, m);
        m_ReadPointer += m;
        m_Position += m;
        m_BytesLeft -= m;
    }
    return m;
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
    return m_Compressed ? static_cast<std::uint32_t>(m_Zip.total_out) : m_Position;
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
