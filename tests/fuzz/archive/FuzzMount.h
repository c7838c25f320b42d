// Mounts fuzz input as an archive file and reads every entry it indexes, in both mapping modes.
#pragma once

#include "engine/archive/ArchiveManager.h"
#include "engine/archive/ArchiveStream.h"

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace archive_fuzz {

// Removes the scratch files when the fuzzer exits.
struct ScratchFiles {
    std::vector<std::string> paths;
    ~ScratchFiles() {
        for (const std::string& path : paths) {
            std::remove(path.c_str());
        }
    }
};

inline std::string ScratchPath(const char* what) {
    static ScratchFiles files;
    std::string path = "/tmp/skyvorn-fuzz-" + std::to_string(::getpid()) + "-" + what;
    files.paths.push_back(path);
    return path;
}

inline bool WriteFileBytes(const std::string& path, const std::uint8_t* prefix, std::size_t prefixSize,
                           const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    if (prefixSize) {
        std::fwrite(prefix, 1, prefixSize, f);
    }
    if (size) {
        std::fwrite(data, 1, size, f);
    }
    std::fclose(f);
    return true;
}

// Reads an entry through the stream in chunks, up to a bound (sizes come from the input).
inline void ReadEntryBounded(ArchiveManager* manager, ArchiveEntry* entry) {
    if (!manager->MapEntry(entry)) {
        return;
    }
    static std::uint8_t buffer[4096];
    ArchiveStream stream(entry);
    std::uint32_t total = 0;
    std::uint32_t request = 1;
    while (total < entry->uncompressedSize && total < (1u << 18)) {
        const std::uint32_t result = stream.Read(buffer, request);
        if (result == 0) {
            break;
        }
        // Touch the delivered bytes so that a read outside the entry shows up.
        volatile std::uint8_t sink = buffer[0] ^ buffer[request - 1];
        (void)sink;
        total += request;
        request = request * 3 % 4093 + 1;
    }
    stream.Close();
    manager->UnmapEntry(entry);
}

inline void MountAndReadAll(const std::string& path, std::uint8_t keepMapped) {
    ArchiveManager* manager = ArchiveManager::Instance();
    manager->Mount(path, keepMapped);
    for (const auto& archive : manager->Archives()) {
        for (ArchiveEntry& entry : archive->entries) {
            if (manager->FindEntry(entry.name) == nullptr && entry.name.find('\0') == std::string::npos) {
                __builtin_trap();  // the first entry of each name must be found
            }
            ReadEntryBounded(manager, &entry);
        }
    }
    ArchiveManager::DestroyInstance();
}

}  // namespace archive_fuzz
