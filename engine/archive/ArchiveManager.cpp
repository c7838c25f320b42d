#include "engine/archive/ArchiveManager.h"

#include "engine/archive/ArchiveStream.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32System.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<ArchiveManager*> s_Instance{nullptr};

// Serialises the creation of the manager (never destroyed: DestroyInstance may run at exit).
std::mutex& CreationMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

constexpr std::uint32_t kZipEndSignature = 0x06054b50u;
constexpr std::uint32_t kZipCentralSignature = 0x02014b50u;
constexpr std::uint32_t kZipLocalSignature = 0x04034b50u;
constexpr std::uint32_t kZipEndRecordSize = 22;
constexpr std::uint32_t kZipCentralRecordSize = 46;
constexpr std::uint32_t kZipLocalHeaderSize = 30;
constexpr std::uint32_t kPackedHeaderSize = 15;
constexpr std::uint32_t kZipFlagSizesFollowData = 0x0008;  // general-purpose bit 3: a data descriptor follows
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFFu;        // the real size is in a ZIP64 extra field

// Stands in for the bytes of an empty entry whose view would be empty.
const std::uint8_t kEmptyEntryBytes[1] = {0};

std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

DWORD AllocationGranularity() {
    static const DWORD granularity = [] {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        return info.dwAllocationGranularity ? info.dwAllocationGranularity : FILE_VIEW_GRANULARITY;
    }();
    return granularity;
}

// Whether `size` bytes at `offset` lie inside a file of `fileSize` bytes.
bool InsideFile(std::uint64_t offset, std::uint64_t size, std::uint32_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// One usable record of a ZIP directory, as the second step copies it into an entry.
struct ZipRecord {
    const std::uint8_t* name;
    std::uint32_t nameLength;
    std::uint8_t flags;
    std::uint32_t dataOffset;
    std::uint32_t storedSize;
    std::uint32_t uncompressedSize;
};

// The sizes of one ZIP entry. A writer that streams its output (to a pipe, say) cannot go back
// to fill in the local header: it sets bit 3 of the general-purpose flags, leaves the local sizes
// 0 (or only partly filled) and writes the real ones after the data and in the central record,
// so for such an entry the central record is the one to believe. Otherwise the two records must
// agree: an entry whose records disagree is damaged and refused. Sizes of 0xFFFFFFFF stand for
// ZIP64 fields, which the engine does not read, so such an entry is refused too.
bool TakeZipSizes(const std::uint8_t* central, const std::uint8_t* local, ZipRecord* entry) {
    const std::uint32_t centralStored = ReadU32(central + 20);
    const std::uint32_t centralFull = ReadU32(central + 24);
    const bool sizesFollowData = ((ReadU16(local + 6) | ReadU16(central + 8)) & kZipFlagSizesFollowData) != 0;
    if (!sizesFollowData && (ReadU32(local + 18) != centralStored || ReadU32(local + 22) != centralFull)) {
        return false;
    }
    if (centralStored == kZip64Marker || centralFull == kZip64Marker) {
        return false;
    }
    entry->storedSize = centralStored;
    entry->uncompressedSize = centralFull;
    return true;
}

}  // namespace

bool IsPackedArchive(const ArchiveFile& archive) {
    return archive.view && archive.fileSize >= 4 && std::memcmp(archive.view, "pKd8", 4) == 0;
}

bool IsZipArchive(const ArchiveFile& archive) {
    return archive.view && archive.fileSize >= kZipEndRecordSize &&
           ReadU32(archive.view + archive.fileSize - kZipEndRecordSize) == kZipEndSignature;
}

ArchiveManager* ArchiveManager::Instance() {
    ArchiveManager* manager = s_Instance.load(std::memory_order_acquire);
    if (manager) {
        return manager;
    }
    std::lock_guard<std::mutex> guard(CreationMutex());
    manager = s_Instance.load(std::memory_order_relaxed);
    if (!manager) {
        static bool registered = false;
        manager = new ArchiveManager();
        s_Instance.store(manager, std::memory_order_release);
        if (!registered) {
            registered = true;
            std::atexit(&ArchiveManager::DestroyInstance);
        }
    }
    return manager;
}

void ArchiveManager::DestroyInstance() {
    // The instance stays reachable while it is deleted: resources destroyed by the destructor
    // (a music stream, say) unmap their entries through Instance.
    delete s_Instance.load(std::memory_order_acquire);
    s_Instance.store(nullptr, std::memory_order_release);
}

ArchiveManager::~ArchiveManager() {
    for (auto& archive : archives) {
        for (ArchiveEntry& entry : archive->entries) {
            DestroyEntryResource(entry);
        }
        archive->entries.clear();
        archive->entryCount = 0;
        CloseArchive(*archive);
    }
    archives.clear();
    names.Clear();
}

void ArchiveManager::CloseArchive(ArchiveFile& archive) {
    if (archive.view) {
        UnmapViewOfFile(archive.view);
        archive.view = nullptr;
    }
    if (archive.mapping) {
        CloseHandle(archive.mapping);
        archive.mapping = nullptr;
    }
    if (archive.file) {
        CloseHandle(archive.file);
        archive.file = nullptr;
    }
}

void ArchiveManager::DestroyEntryResource(ArchiveEntry& entry) {
    if (entry.resource) {
        if (entry.typeTag) {
            entry.typeTag(entry.resource);
        }
        entry.typeTag = nullptr;
        entry.resource = nullptr;
        entry.refCount = 0;
    }
    if (entry.viewCount > 0) {
        if (entry.data && entry.data != kEmptyEntryBytes) {
            UnmapViewOfFile(entry.data - entry.dataOffset % AllocationGranularity());
        }
        entry.viewCount = 0;
        entry.data = nullptr;
    }
}

void ArchiveManager::Mount(const char* path, std::uint8_t keepMapped) {
    if (!path) {
        return;
    }
    for (const auto& archive : archives) {
        if (archive->path == path) {
            return;
        }
    }

    HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    const DWORD size = GetFileSize(file, nullptr);
    if (size == INVALID_FILE_SIZE) {
        CloseHandle(file);
        return;
    }
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) {
        CloseHandle(file);
        return;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (!view) {
        CloseHandle(mapping);
        CloseHandle(file);
        return;
    }

    auto archive = std::make_unique<ArchiveFile>();
    archive->path = path;
    archive->file = file;
    archive->mapping = mapping;
    archive->view = static_cast<const std::uint8_t*>(view);
    archive->fileSize = size;

    std::uint32_t count = 0;
    if (IsPackedArchive(*archive)) {
        count = ReadPackedDirectory(archive.get());
        archive->flags |= ArchiveFlagPacked;
    } else if (IsZipArchive(*archive)) {
        count = ReadZipDirectory(archive.get());
    }
    if (count == 0) {
        CloseArchive(*archive);
        return;
    }

    if (keepMapped) {
        archive->flags |= ArchiveFlagKeptMapped;
    } else {
        UnmapViewOfFile(archive->view);
        archive->view = nullptr;
        for (ArchiveEntry& entry : archive->entries) {
            entry.data = nullptr;
        }
    }
    for (ArchiveEntry& entry : archive->entries) {
        entry.owner = archive.get();
    }
    archives.push_back(std::move(archive));
}

void ArchiveManager::InsertName(ArchiveEntry* entry) {
    // The first entry of a name stays: earlier archives and earlier records win.
    names.Insert(entry);
}

std::uint32_t ArchiveManager::ReadZipDirectory(ArchiveFile* archive) {
    const std::uint8_t* view = archive->view;
    const std::uint32_t fileSize = archive->fileSize;
    if (!IsZipArchive(*archive)) {
        return 0;
    }
    const std::uint32_t endPosition = fileSize - kZipEndRecordSize;
    const std::uint32_t recordCount = ReadU16(view + endPosition + 8);
    const std::uint32_t directorySize = ReadU32(view + endPosition + 12);
    if (recordCount < 1 || directorySize > endPosition) {
        return 0;
    }

    // First pass: check every record; the usable ones are collected for the second step.
    std::vector<ZipRecord> usable;
    usable.reserve(recordCount);
    std::uint64_t position = endPosition - directorySize;
    for (std::uint32_t i = 0; i < recordCount; ++i) {
        if (!InsideFile(position, kZipCentralRecordSize, fileSize)) {
            return 0;  // the directory runs past the end of the file
        }
        const std::uint8_t* record = view + position;
        const std::uint32_t nameLength = ReadU16(record + 28);
        const std::uint32_t extraLength = ReadU16(record + 30);
        const std::uint32_t commentLength = ReadU16(record + 32);
        if (ReadU32(record) != kZipCentralSignature || nameLength == 0) {
            return 0;
        }
        if (!InsideFile(position + kZipCentralRecordSize, nameLength, fileSize)) {
            return 0;
        }
        const std::uint8_t* name = record + kZipCentralRecordSize;
        position += kZipCentralRecordSize + nameLength + extraLength + commentLength;

        const std::uint8_t last = name[nameLength - 1];
        if (last == '/' || last == '\\' || nameLength > MaxEntryNameLength) {
            continue;  // folder record, or a name longer than any the engine looks up
        }
        const std::uint32_t localOffset = ReadU32(record + 42);
        if (!InsideFile(localOffset, kZipLocalHeaderSize, fileSize)) {
            continue;
        }
        const std::uint8_t* local = view + localOffset;
        const std::uint32_t method = ReadU16(local + 8);
        if (ReadU32(local) != kZipLocalSignature || (method != 0 && method != 8)) {
            continue;
        }
        ZipRecord entry{};
        entry.name = name;
        entry.nameLength = nameLength;
        entry.flags = method == 8 ? EntryFlagCompressed : 0;
        if (!TakeZipSizes(record, local, &entry)) {
            continue;
        }
        const std::uint64_t dataOffset =
            std::uint64_t{localOffset} + kZipLocalHeaderSize + ReadU16(local + 26) + ReadU16(local + 28);
        // The stored bytes must lie inside the file, and a stored entry is read by its
        // uncompressed size, so both sizes must agree.
        if (!InsideFile(dataOffset, entry.storedSize, fileSize) ||
            (method == 0 && entry.storedSize != entry.uncompressedSize)) {
            continue;
        }
        entry.dataOffset = static_cast<std::uint32_t>(dataOffset);
        usable.push_back(entry);
    }
    if (usable.empty()) {
        return 0;
    }

    archive->entries.clear();
    archive->entries.resize(usable.size());
    archive->entryCount = static_cast<std::uint32_t>(usable.size());
    names.Reserve(usable.size());
    for (std::size_t i = 0; i < usable.size(); ++i) {
        const ZipRecord& record = usable[i];
        ArchiveEntry& entry = archive->entries[i];
        entry.name.assign(reinterpret_cast<const char*>(record.name), record.nameLength);
        for (char& c : entry.name) {
            if (c == '/') {
                c = '\\';
            }
        }
        entry.flags = record.flags;
        entry.data = view + record.dataOffset;
        entry.storedSize = record.storedSize;
        entry.uncompressedSize = record.uncompressedSize;
        entry.resource = nullptr;
        entry.typeTag = nullptr;
        entry.viewCount = 0;
        entry.dataOffset = record.dataOffset;
        InsertName(&entry);
    }
    return archive->entryCount;
}

std::uint32_t ArchiveManager::ReadPackedDirectory(ArchiveFile* archive) {
    const std::uint8_t* view = archive->view;
    const std::uint32_t fileSize = archive->fileSize;
    if (!view || fileSize < 8) {
        return 0;
    }
    const std::uint32_t count = ReadU32(view + 4);
    // Every header takes at least 15 bytes: a count that cannot fit is a broken directory.
    if (count == 0 || count > (fileSize - 8) / kPackedHeaderSize) {
        return 0;
    }

    struct PackedHeader {
        std::uint32_t position;
        std::uint32_t nameLength;
    };
    std::vector<PackedHeader> usable;
    usable.reserve(count);
    std::uint64_t position = 8;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!InsideFile(position, kPackedHeaderSize, fileSize)) {
            return 0;
        }
        const std::uint8_t* header = view + position;
        const std::uint32_t nameLength = ReadU16(header);
        if (!InsideFile(position + kPackedHeaderSize, nameLength, fileSize)) {
            return 0;
        }
        const std::uint8_t flags = header[2];
        const std::uint32_t storedSize = ReadU32(header + 3);
        const std::uint32_t uncompressedSize = ReadU32(header + 7);
        const std::uint32_t offset = ReadU32(header + 11);
        const bool compressed = (flags & EntryFlagCompressed) != 0;
        if (nameLength <= MaxEntryNameLength && InsideFile(offset, storedSize, fileSize) &&
            (compressed || storedSize == uncompressedSize)) {
            usable.push_back({static_cast<std::uint32_t>(position), nameLength});
        }
        position += kPackedHeaderSize + nameLength;
    }
    if (usable.empty()) {
        return 0;
    }

    archive->entries.clear();
    archive->entries.resize(usable.size());
    archive->entryCount = static_cast<std::uint32_t>(usable.size());
    names.Reserve(usable.size());
    for (std::size_t i = 0; i < usable.size(); ++i) {
        const std::uint8_t* header = view + usable[i].position;
        ArchiveEntry& entry = archive->entries[i];
        // Only the compression bit is taken: the other bits of `flags` are the caches' loading
        // bits, and a file must not be able to mark an entry as being loaded.
        entry.flags = header[2] & EntryFlagCompressed;
        entry.storedSize = ReadU32(header + 3);
        entry.uncompressedSize = ReadU32(header + 7);
        entry.dataOffset = ReadU32(header + 11);
        entry.data = view + entry.dataOffset;
        entry.viewCount = 0;
        entry.resource = nullptr;
        entry.typeTag = nullptr;
        entry.name.assign(reinterpret_cast<const char*>(header + kPackedHeaderSize), usable[i].nameLength);
        InsertName(&entry);
    }
    return archive->entryCount;
}

ArchiveEntry* ArchiveManager::FindEntry(const char* name) const {
    if (!name) {
        return nullptr;
    }
    return names.Find(std::string_view(name));
}

bool ArchiveManager::MapEntry(ArchiveEntry* entry) {
    if (!entry || !entry->owner) {
        return false;
    }
    ArchiveFile* archive = entry->owner;
    if (archive->flags & ArchiveFlagKeptMapped) {
        return true;
    }
    std::lock_guard<std::mutex> guard(viewLock);
    if (entry->viewCount < 1) {
        const DWORD granularity = AllocationGranularity();
        const std::uint32_t lead = entry->dataOffset % granularity;
        const SIZE_T length = SIZE_T{entry->storedSize} + lead;
        if (length == 0) {
            // An empty entry on a granularity boundary (possibly the very end of the file):
            // there is nothing to map.
            entry->data = kEmptyEntryBytes;
        } else {
            void* view = MapViewOfFile(archive->mapping, FILE_MAP_READ, 0, entry->dataOffset - lead, length);
            if (!view) {
                entry->data = nullptr;
                return false;
            }
            entry->data = static_cast<const std::uint8_t*>(view) + lead;
        }
    }
    entry->viewCount += 1;
    return true;
}

void ArchiveManager::UnmapEntry(ArchiveEntry* entry) {
    if (!entry || !entry->owner || (entry->owner->flags & ArchiveFlagKeptMapped)) {
        return;
    }
    std::lock_guard<std::mutex> guard(viewLock);
    if (entry->viewCount > 0) {
        entry->viewCount -= 1;
        if (entry->viewCount == 0) {
            if (entry->data && entry->data != kEmptyEntryBytes) {
                UnmapViewOfFile(entry->data - entry->dataOffset % AllocationGranularity());
            }
            entry->data = nullptr;
        }
    }
}

void ArchiveManager::ReleaseCachedResources() {
    for (auto& archive : archives) {
        for (ArchiveEntry& entry : archive->entries) {
            if (entry.resource) {
                DestroyEntryResource(entry);
            }
        }
    }
}

bool ArchiveManager::ExtractEntry(const char* name, const char* outPath) {
    ArchiveEntry* entry = FindEntry(name);
    if (!entry || !outPath || !MapEntry(entry)) {
        return false;
    }
    ArchiveStream stream(entry);
    const std::uint8_t* bytes = entry->data;
    std::unique_ptr<std::uint8_t[]> buffer;
    if (entry->flags & EntryFlagCompressed) {
        // Zero-filled, so that a deflate stream that ends early leaves no stale bytes.
        buffer.reset(new (std::nothrow) std::uint8_t[entry->uncompressedSize ? entry->uncompressedSize : 1]());
        if (!buffer || stream.Read(buffer.get(), entry->uncompressedSize) == 0) {
            stream.Close();
            UnmapEntry(entry);
            return false;
        }
        bytes = buffer.get();
    }
    HANDLE out = CreateFileA(outPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        stream.Close();
        UnmapEntry(entry);
        return false;
    }
    DWORD written = 0;
    WriteFile(out, bytes, entry->uncompressedSize, &written, nullptr);
    CloseHandle(out);
    buffer.reset();
    stream.Close();
    UnmapEntry(entry);
    return true;
}

bool ArchiveManager::WritePackedArchive(const char* archivePath, const char* outPath) {
    if (!archivePath || !outPath) {
        return false;
    }
    ArchiveFile* archive = nullptr;
    for (const auto& candidate : archives) {
        if (candidate->path == archivePath) {
            archive = candidate.get();
            break;
        }
    }
    if (!archive) {
        return false;
    }

    const std::uint32_t count = archive->entryCount;
    std::uint64_t dataStart = 8 + std::uint64_t{kPackedHeaderSize} * count;
    std::uint64_t total = 0;
    for (const ArchiveEntry& entry : archive->entries) {
        dataStart += entry.name.size();
        total += entry.storedSize;
    }
    if (dataStart + total > 0xFFFFFFFFu) {
        return false;  // offsets would not fit the format's 32 bits
    }

    // Opened unshared (not with fopen): a mounted archive holds its file locked, so it cannot be
    // truncated under its own mapping by writing over it.
    HANDLE out = CreateFileA(outPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        return false;
    }

    std::vector<std::uint8_t> directory;
    directory.reserve(static_cast<std::size_t>(dataStart));
    directory.insert(directory.end(), {'p', 'K', 'd', '8'});
    PutU32(directory, count);
    std::uint32_t offset = static_cast<std::uint32_t>(dataStart);
    for (const ArchiveEntry& entry : archive->entries) {
        PutU16(directory, static_cast<std::uint32_t>(entry.name.size()));
        directory.push_back(entry.flags & EntryFlagCompressed);
        PutU32(directory, entry.storedSize);
        PutU32(directory, entry.uncompressedSize);
        PutU32(directory, offset);
        directory.insert(directory.end(), entry.name.begin(), entry.name.end());
        offset += entry.storedSize;
    }
    DWORD written = 0;
    WriteFile(out, directory.data(), static_cast<DWORD>(directory.size()), &written, nullptr);

    // Entries of an archive that is not kept mapped are mapped one at a time for the copy.
    bool ok = true;
    for (ArchiveEntry& entry : archive->entries) {
        if (!MapEntry(&entry)) {
            ok = false;
            break;
        }
        WriteFile(out, entry.data, entry.storedSize, &written, nullptr);
        UnmapEntry(&entry);
    }
    CloseHandle(out);
    if (!ok) {
        std::remove(outPath);
    }
    return ok;
}
