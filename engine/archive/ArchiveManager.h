// The read-only file system over mounted archives (ZIP with stored and deflated entries, or the
// engine's packed "pKd8" format). Archives are mapped into memory; entries are found by exact,
// case-sensitive name with '\' separators.
//
// Users of an entry call MapEntry before they read `data` or open an ArchiveStream on it, and
// UnmapEntry once when done.
//
// Threads. The game calls everything from the main thread; resource caches may also load on the
// BackgroundLoader thread (or any other), which needs the calls marked "any thread":
//  - Instance: any thread (the first call creates the manager under a lock).
//  - MapEntry, UnmapEntry: any thread; the view counts and `data` of entries that are not kept
//    mapped change under the manager's own lock. An entry's other directory fields (name, sizes,
//    offsets, owner, the compression bit) are fixed once Mount has returned and may be read from
//    any thread.
//  - FindEntry, Archives: any thread while no Mount runs (Mount changes the name table).
//  - Mount, ExtractEntry, WritePackedArchive: the main thread.
//  - ReleaseCachedResources, DestroyInstance: the main thread, once no other thread loads
//    (stop the BackgroundLoader first).
// The cache fields of an entry (the loading bits, resource, refCount, typeTag) belong to the
// resource caches and are guarded by the resource-load lock (ResourceLoadLock.h).
#pragma once

#include "engine/archive/ArchiveEntry.h"
#include "engine/archive/EntryNameTable.h"
#include "platform/win32/Win32Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// ArchiveFile::flags
constexpr std::uint32_t ArchiveFlagPacked = 0x01;      // the file is a packed archive
constexpr std::uint32_t ArchiveFlagKeptMapped = 0x02;  // the whole file stays mapped

// Longest entry name accepted (bytes, without terminator).
constexpr std::uint32_t MaxEntryNameLength = 1023;

// One mounted archive.
struct ArchiveFile {
    std::string path;                    // exactly as given to Mount
    std::uint32_t flags = 0;             // ArchiveFlag* bits
    HANDLE file = nullptr;               // file handle (opened with no sharing)
    HANDLE mapping = nullptr;            // file-mapping handle
    const std::uint8_t* view = nullptr;  // whole-file view while being read or when kept mapped, else null
    std::uint32_t fileSize = 0;
    std::vector<ArchiveEntry> entries;  // allocated once by the directory reader; never resized after
    std::uint32_t entryCount = 0;
};

class ArchiveManager {
public:
    // The single manager, created on first use; DestroyInstance runs at program exit (and may be
    // called earlier, e.g. by tests: the next Instance call then creates a fresh manager).
    static ArchiveManager* Instance();
    static void DestroyInstance();

    // Mounts one archive file. A path mounted before (same string) is ignored; a missing, locked,
    // empty, unknown or damaged file leaves the manager unchanged. keepMapped 1 keeps the whole
    // file mapped, so every entry's data stays valid; 0 maps entries one by one in MapEntry.
    void Mount(const char* path, std::uint8_t keepMapped);
    void Mount(const std::string& path, std::uint8_t keepMapped) { Mount(path.c_str(), keepMapped); }

    // Exact lookup by name (up to its first zero byte); null when no mounted archive holds it.
    // When several archives hold a name the one mounted first wins.
    ArchiveEntry* FindEntry(const char* name) const;
    ArchiveEntry* FindEntry(const std::string& name) const { return FindEntry(name.c_str()); }

    // Makes entry->data valid (counted per call for archives that are not kept mapped).
    bool MapEntry(ArchiveEntry* entry);
    // Drops one mapping of the entry; the view goes with the last one.
    void UnmapEntry(ArchiveEntry* entry);

    // Destroys every cached resource through its entry's typeTag (engine shutdown, before the
    // device is released).
    void ReleaseCachedResources();

    // Writes the entry's uncompressed bytes to a new file (replacing an existing one).
    bool ExtractEntry(const char* name, const char* outPath);
    // Writes a mounted archive (found by its Mount path) as a packed archive.
    bool WritePackedArchive(const char* archivePath, const char* outPath);

    // Mounted archives in mount order.
    const std::vector<std::unique_ptr<ArchiveFile>>& Archives() const { return archives; }

    // Directory readers: number of entries indexed, 0 = archive refused. Entries whose bytes,
    // name or local header lie outside the file are refused; a directory that itself runs past
    // the end of the file refuses the archive. A ZIP entry takes its sizes from its central
    // record: one whose local header gives other sizes is refused, unless general-purpose bit 3
    // says that the local sizes were left 0 (a ZIP written to a pipe).
    std::uint32_t ReadZipDirectory(ArchiveFile* archive);
    std::uint32_t ReadPackedDirectory(ArchiveFile* archive);

    ~ArchiveManager();

private:
    ArchiveManager() = default;
    ArchiveManager(const ArchiveManager&) = delete;
    ArchiveManager& operator=(const ArchiveManager&) = delete;

    void InsertName(ArchiveEntry* entry);
    static void DestroyEntryResource(ArchiveEntry& entry);
    static void CloseArchive(ArchiveFile& archive);

    EntryNameTable names;
    std::vector<std::unique_ptr<ArchiveFile>> archives;
    std::mutex viewLock;  // guards viewCount and data of entries that are not kept mapped
};

// The file begins with "pKd8".
bool IsPackedArchive(const ArchiveFile& archive);
// The file holds the ZIP end-record signature exactly 22 bytes before its end.
bool IsZipArchive(const ArchiveFile& archive);
