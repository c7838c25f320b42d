// Writes a folder as an archive the engine mounts: ZIP (each file stored or raw-deflated, sizes
// in the local headers, no archive comment) or the packed "pKd8" format. The folder's relative
// '/' paths become the archive's names with '\' separators ("graphics\part_00.jpg").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace packer {

enum class ArchiveFormat { Zip, Packed };

struct PackFile {
    std::string name;  // archive name, '\' separators
    std::vector<std::uint8_t> content;
};

struct PackOptions {
    ArchiveFormat format = ArchiveFormat::Zip;
    std::vector<std::string> storePatterns;    // files matching any of these are stored, not deflated
    std::vector<std::string> excludePatterns;  // files matching any of these are left out
    int level = 9;                             // deflate level 1-9
};

// What was written for one file.
struct PackedEntryInfo {
    std::string name;
    bool compressed;
    std::uint32_t storedSize;
    std::uint32_t uncompressedSize;
};

// '*' matches any run of characters (also '/' and '\'), '?' any one character; a pattern
// without a separator is matched against the file name alone, else against the whole path.
// Both '/' and '\' count as separators on either side.
bool MatchesPattern(std::string_view pattern, std::string_view path);

// Reads every regular file below `folder` (sorted by name, so archives are reproducible),
// leaving out files that match an exclude pattern. False with a message when it cannot.
bool CollectFolder(const std::string& folder, const PackOptions& options, std::vector<PackFile>* files,
                   std::string* error);

// Writes the archive to `outPath` (through a temporary file renamed at the end). Files matching a
// store pattern are stored; the others are deflated unless that would not make them smaller.
bool WriteArchive(const std::string& outPath, const std::vector<PackFile>& files, const PackOptions& options,
                  std::vector<PackedEntryInfo>* written, std::string* error);

}  // namespace packer
