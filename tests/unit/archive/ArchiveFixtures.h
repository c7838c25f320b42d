// Archive fixtures built in memory with zlib: ZIP files (with every damage the tests need) and
// packed "pKd8" files, written to a scratch folder that is removed afterwards.
#pragma once

#include <unistd.h>
#include <zlib.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace archive_fixtures {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Low byte first, as ZIP stores its numbers. Bits above the sixteenth are dropped: 0x12345 is
// written as 45 23.
inline void PutU16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low byte first as well: 0x04034b50 becomes 50 4b 03 04, the "PK" at the start of a ZIP file.
inline void PutU32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// Overwrites four bytes in place and never grows the buffer, so at + 4 must not exceed its size.
inline void SetU32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Raw deflate (no zlib header, no checksum), as the archive stores it.
inline Bytes RawDeflate(const Bytes& input, int level = Z_DEFAULT_COMPRESSION) {
    z_stream z{};
    // Negative window bits select raw deflate; 15 stands for a window of 32 KiB.
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound covers the worst case for this stream's settings, so one deflate call with
    // Z_FINISH can complete. It depends on those settings and is therefore asked for after the
    // initialisation.
    Bytes out(deflateBound(&z, static_cast<uLong>(input.size())) + 16);
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Deterministic, moderately compressible content.
inline Bytes SampleContent(std::size_t size, std::uint32_t seed) {
    static const char* const words[] = {"sky ", "vorn ", "nebula ", "ion ", "storm ", "warp ", "bio ", "core "};
    Bytes out;
    out.reserve(size);
    // The sequence depends on the seed alone. With seed 0, x starts at 1 and the first step gives
    // 0x41C67EA6: the top four bits are 4, so no noise, and 0x41C6 & 7 = 6 picks "bio ".
    std::uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        if ((x >> 28) == 0) {
            out.push_back(static_cast<std::uint8_t>(x >> 16));  // a little noise
            continue;
        }
        // The size is checked for each character too, so the last word is cut and the result has
        // exactly the requested length: size 2 with seed 0 gives "bi".
        for (const char* w = words[(x >> 16) & 7]; *w && out.size() < size; ++w) {
            out.push_back(static_cast<std::uint8_t>(*w));
        }
    }
    return out;
}

// One entry together with the faults to build into it. The defaults describe a consistent entry;
// each override changes what a record declares, not the data bytes written.
struct ZipItem {
    std::string name;
    Bytes content;
    int method = 0;  // 0 stored, 8 deflated, anything else written as given
    bool badLocalSignature = false;
    bool badCentralSignature = false;
    bool dataDescriptor = false;  // sizes 0 in the local header, real ones after the data
    std::string centralName;      // name in the central record when different ("" = same)
    // Needed as a separate flag because an empty centralName already means "same as the local
    // name".
    bool emptyCentralName = false;
    // All ones means "not set", so that one offset cannot be requested.
    std::uint32_t localOffsetOverride = 0xFFFFFFFFu;  // central record's local offset when set
    // Sizes declared by both the local header and the central record, when set.
    std::optional<std::uint32_t> storedSizeOverride;
    // Being optional, it can declare any value, 0 and 0xFFFFFFFF included.
    std::optional<std::uint32_t> uncompressedSizeOverride;
    // Sizes in the central record only, when set (records that disagree).
    std::optional<std::uint32_t> centralStoredSizeOverride;
    std::optional<std::uint32_t> centralUncompressedSizeOverride;
    // With dataDescriptor: the local header still gives the uncompressed size (as Info-ZIP's zip
    // writes to a pipe), only the stored size is 0.
    bool localUncompressedSizeKept = false;
    // Goes into the local header only; the central record declares no extra field. A reader has to
    // use the local length to find where the data begins.
    Bytes localExtra;
};

// A size of a central record: its own override, else the override of both records, else the real size.
inline std::uint32_t CentralSize(std::optional<std::uint32_t> centralOnly, std::optional<std::uint32_t> both,
                                 std::size_t real) {
    // With a real size of 25 and 10 for both records the result is 10; a central override of 7
    // beats both. An override of 0 counts as set.
    return centralOnly.value_or(both.value_or(static_cast<std::uint32_t>(real)));
}

// Writes a ZIP file: local headers with their data, the central directory, the end record.
class ZipBuilder {
public:
    // The returned reference lets a test set faults on the new item. Use it before the next Add,
    // which may move the vector's storage and leave it dangling.
    ZipItem& Add(std::string name, Bytes content, int method) {
        ZipItem item;
        item.name = std::move(name);
        item.content = std::move(content);
        item.method = method;
        items.push_back(std::move(item));
        return items.back();
    }
    ZipItem& Add(std::string name, std::string_view content, int method) {
        return Add(std::move(name), ToBytes(content), method);
    }
    // The name is written as given, so the trailing '/' that marks a folder in a ZIP must be part
    // of it.
    void AddFolder(std::string name) { Add(std::move(name), Bytes{}, 0); }

    // Works in two passes, since the central directory needs the offset and stored size of each
    // entry, known only once the local part is written. The items are not changed, so it can be
    // called again after an edit.
    Bytes Build() const {
        Bytes out;
        std::vector<std::uint32_t> offsets;
        std::vector<Bytes> stored;
        for (const ZipItem& item : items) {
            // Only method 8 compresses. Any other number is declared in the headers while the
            // content is stored as it is.
            const Bytes data = item.method == 8 ? RawDeflate(item.content) : item.content;
            const std::uint32_t crc =
                static_cast<std::uint32_t>(crc32(0, item.content.data(), static_cast<uInt>(item.content.size())));
            // Taken before the header is appended, so it points at the entry's signature.
            offsets.push_back(static_cast<std::uint32_t>(out.size()));
            PutU32(out, item.badLocalSignature ? 0x04034b51u : 0x04034b50u);
            PutU16(out, 20);
            // Bit 3 tells the reader that checksum and sizes follow the data instead of standing
            // in the local header.
            PutU16(out, item.dataDescriptor ? 0x0008 : 0);
            PutU16(out, static_cast<std::uint32_t>(item.method));
            PutU32(out, 0);  // time and date
            PutU32(out, item.dataDescriptor ? 0 : crc);
            std::uint32_t storedSize = item.dataDescriptor ? 0 : static_cast<std::uint32_t>(data.size());
            std::uint32_t fullSize = item.dataDescriptor && !item.localUncompressedSizeKept
                                         ? 0
                                         : static_cast<std::uint32_t>(item.content.size());
            // Applied last, so an override also wins over the zero of a data descriptor. Five
            // stored bytes with an override of 100 give a header that says 100, followed by five
            // bytes.
            storedSize = item.storedSizeOverride.value_or(storedSize);
            fullSize = item.uncompressedSizeOverride.value_or(fullSize);
            PutU32(out, storedSize);
            PutU32(out, fullSize);
            PutU16(out, static_cast<std::uint32_t>(item.name.size()));
            PutU16(out, static_cast<std::uint32_t>(item.localExtra.size()));
            out.insert(out.end(), item.name.begin(), item.name.end());
            out.insert(out.end(), item.localExtra.begin(), item.localExtra.end());
            out.insert(out.end(), data.begin(), data.end());
            // The descriptor carries the real sizes, whatever the overrides say.
            if (item.dataDescriptor) {
                PutU32(out, 0x08074b50u);
                PutU32(out, crc);
                PutU32(out, static_cast<std::uint32_t>(data.size()));
                PutU32(out, static_cast<std::uint32_t>(item.content.size()));
            }
            stored.push_back(data);
        }
        const std::uint32_t directoryStart = static_cast<std::uint32_t>(out.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const ZipItem& item = items[i];
            const std::string name =
                item.emptyCentralName ? std::string() : (item.centralName.empty() ? item.name : item.centralName);
            PutU32(out, item.badCentralSignature ? 0x02014b51u : 0x02014b50u);
            PutU16(out, 20);
            PutU16(out, 20);
            PutU16(out, item.dataDescriptor ? 0x0008 : 0);
            PutU16(out, static_cast<std::uint32_t>(item.method));
            PutU32(out, 0);
            // The real checksum stands here even when the local header has 0 because of a data
            // descriptor.
            PutU32(out,
                   static_cast<std::uint32_t>(crc32(0, item.content.data(), static_cast<uInt>(item.content.size()))));
            PutU32(out, CentralSize(item.centralStoredSizeOverride, item.storedSizeOverride, stored[i].size()));
            PutU32(out, CentralSize(item.centralUncompressedSizeOverride, item.uncompressedSizeOverride,
                                    item.content.size()));
            PutU16(out, static_cast<std::uint32_t>(name.size()));
            PutU16(out, 0);  // extra
            PutU16(out, 0);  // comment
            PutU16(out, 0);
            PutU16(out, 0);
            PutU32(out, 0);
            PutU32(out, item.localOffsetOverride != 0xFFFFFFFFu ? item.localOffsetOverride : offsets[i]);
            out.insert(out.end(), name.begin(), name.end());
        }
        // Measured before the end record is appended, as that is not part of the directory.
        const std::uint32_t directorySize = static_cast<std::uint32_t>(out.size()) - directoryStart;
        PutU32(out, 0x06054b50u);
        PutU16(out, 0);
        PutU16(out, 0);
        // Any negative value means the real count, which leaves 0 free as a false one. The field
        // has 16 bits, so an override of 70000 is written as 4464.
        const std::uint32_t recordCount = recordCountOverride >= 0 ? static_cast<std::uint32_t>(recordCountOverride)
                                                                   : static_cast<std::uint32_t>(items.size());
        PutU16(out, recordCount);  // records on this disk (the field the engine reads)
        PutU16(out, recordCount);  // records in all
        PutU32(out, directorySizeOverride != 0xFFFFFFFFu ? directorySizeOverride : directorySize);
        PutU32(out, directoryStart);
        PutU16(out, static_cast<std::uint32_t>(comment.size()));
        out.insert(out.end(), comment.begin(), comment.end());
        return out;
    }

    std::vector<ZipItem> items;
    std::string comment;
    int recordCountOverride = -1;
    std::uint32_t directorySizeOverride = 0xFFFFFFFFu;
};

struct PackedItem {
    std::string name;
    Bytes content;  // uncompressed content
    bool compressed = false;
    // Combined with the compression bit by OR: 4 on a compressed item gives 5. It can add bits but
    // not clear the compression bit.
    std::uint8_t extraFlagBits = 0;
    std::uint32_t offsetOverride = 0xFFFFFFFFu;
    std::uint32_t storedSizeOverride = 0xFFFFFFFFu;
};

// Writes a packed "pKd8" archive (headers, then the stored bytes back to back).
class PackedBuilder {
public:
    // As with ZipBuilder, the reference is good only until the next Add.
    PackedItem& Add(std::string name, std::string_view content, bool compressed) {
        PackedItem item;
        item.name = std::move(name);
        item.content = ToBytes(content);
        item.compressed = compressed;
        items.push_back(std::move(item));
        return items.back();
    }

    Bytes Build() const {
        Bytes out = {'p', 'K', 'd', '8'};
        PutU32(out, countOverride >= 0 ? static_cast<std::uint32_t>(countOverride)
                                       : static_cast<std::uint32_t>(items.size()));
        std::vector<Bytes> stored;
        // Data offsets count from the start of the file: 8 bytes of magic and count, then 15 fixed
        // bytes (2 + 1 + 4 + 4 + 4) and the name for each header. All headers are summed first
        // because the data follows the last one. Names of 5 and 1 characters put the first data at
        // 8 + 20 + 16 = 44; if that item stores 3 bytes, the second is at 47.
        std::uint32_t offset = 8;
        for (const PackedItem& item : items) {
            offset += 15 + static_cast<std::uint32_t>(item.name.size());
            stored.push_back(item.compressed ? RawDeflate(item.content) : item.content);
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            const PackedItem& item = items[i];
            PutU16(out, static_cast<std::uint32_t>(item.name.size()));
            out.push_back(static_cast<std::uint8_t>((item.compressed ? 1 : 0) | item.extraFlagBits));
            PutU32(out, item.storedSizeOverride != 0xFFFFFFFFu ? item.storedSizeOverride
                                                               : static_cast<std::uint32_t>(stored[i].size()));
            PutU32(out, static_cast<std::uint32_t>(item.content.size()));
            PutU32(out, item.offsetOverride != 0xFFFFFFFFu ? item.offsetOverride : offset);
            out.insert(out.end(), item.name.begin(), item.name.end());
            // Advances by the real stored size even when an override is declared, so a fault in
            // one item leaves the offsets of the others right.
            offset += static_cast<std::uint32_t>(stored[i].size());
        }
        for (const Bytes& s : stored) {
            out.insert(out.end(), s.begin(), s.end());
        }
        return out;
    }

    std::vector<PackedItem> items;
    int countOverride = -1;
};

// A scratch folder under the system's temporary folder, removed with its content.
class ScratchFolder {
public:
    ScratchFolder() {
        static int counter = 0;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            // The process id separates test programs running side by side, the counter separates
            // folders within one. A name left over from an earlier run makes create_directory
            // return false, and the next number is tried.
            path = base / ("skyvorn-archive-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
            std::error_code error;
            if (std::filesystem::create_directory(path, error)) {
                break;
            }
        }
    }
    ~ScratchFolder() {
        std::error_code error;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(path, error);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string file = File(name);
        // Lets the name contain subfolders, as in "a/b.zip".
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (f) {
            // An empty vector may have a null data pointer, so the write is skipped; the open
            // alone has already created the empty file.
            if (!bytes.empty()) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            }
            std::fclose(f);
        }
        return file;
    }

    std::filesystem::path path;
};

// A file that cannot be opened gives the same empty result as an empty file.
inline Bytes ReadWholeFile(const std::string& file) {
    Bytes out;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        return out;
    }
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Appends only the n bytes just read, as the last block is usually short: 70000 bytes
        // arrive as 65536 and then 4464.
        out.insert(out.end(), buffer, buffer + n);
    }
    std::fclose(f);
    return out;
}

}  // namespace archive_fixtures
