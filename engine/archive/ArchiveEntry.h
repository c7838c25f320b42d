// One file of a mounted archive, together with the resource-cache state of that file: a file and
// the resource built from it share this record.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct ArchiveFile;

// Bits of ArchiveEntry::flags.
constexpr std::uint8_t EntryFlagCompressed = 0x01;      // the stored bytes are a raw deflate stream
constexpr std::uint8_t EntryFlagForegroundLoad = 0x02;  // a cache load that takes a reference is running
constexpr std::uint8_t EntryFlagBackgroundLoad = 0x04;  // a cache load that takes no reference is running

// ArchiveEntry::flags: one byte read and written atomically, so that any thread may test the
// compression bit while a cache load on another thread changes the loading bits (which it does
// only under the resource-load lock). Reads as, and is assigned from, a plain u8.
class EntryFlags {
public:
    EntryFlags(std::uint8_t value = 0) : bits(value) {}
    EntryFlags(const EntryFlags& other) : bits(other.bits.load(std::memory_order_relaxed)) {}
    EntryFlags& operator=(const EntryFlags& other) {
        bits.store(other.bits.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }
    EntryFlags& operator=(std::uint8_t value) {
        bits.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator std::uint8_t() const { return bits.load(std::memory_order_relaxed); }
    EntryFlags& operator|=(std::uint8_t set) {
        bits.fetch_or(set, std::memory_order_relaxed);
        return *this;
    }
    EntryFlags& operator&=(std::uint8_t keep) {
        bits.fetch_and(keep, std::memory_order_relaxed);
        return *this;
    }

private:
    std::atomic<std::uint8_t> bits;
};

// The destroy function of the cache that built an entry's resource; its address tells the type.
using ResourceTypeTag = void (*)(void* resource);

struct ArchiveEntry {
    std::int32_t refCount = 0;           // references held through the caches (meaningful while resource is set)
    std::string name;                    // path inside the archive, '\' separators
    EntryFlags flags = 0;                // EntryFlag* bits; loading bits only under the resource-load lock
    const std::uint8_t* data = nullptr;  // stored bytes; valid while mapped (always for kept-mapped archives)
    std::uint32_t storedSize = 0;        // bytes stored in the archive
    std::uint32_t uncompressedSize = 0;  // bytes after inflation (== storedSize for stored entries)
    void* resource = nullptr;            // the cached resource, or null
    ResourceTypeTag typeTag = nullptr;   // destroy function of the cache that built resource
    ArchiveFile* owner = nullptr;        // the archive that holds this entry
    std::int32_t viewCount = 0;          // MapEntry calls not yet matched by UnmapEntry (0 when kept mapped)
    std::uint32_t dataOffset = 0;        // offset of the stored bytes in the archive file
};
