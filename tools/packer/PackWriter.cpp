#include "tools/packer/PackWriter.h"

#include <zlib.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace packer {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxNameLength = 1023;  // the longest name the engine indexes
constexpr std::size_t kMaxZipEntries = 0xFFFF;

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool GlobMatch(std::string_view pattern, std::string_view text) {
    // Iterative matcher with one back-track point for the last '*'.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || pattern[p] == text[t] || (IsSeparator(pattern[p]) && IsSeparator(text[t])))) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool MatchesAny(const std::vector<std::string>& patterns, std::string_view path) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return MatchesPattern(pattern, path); });
}

// Raw deflate (window bits -15, no header or checksum), as the engine inflates it.
bool RawDeflate(const Bytes& input, int level, Bytes* out) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    out->resize(deflateBound(&z, static_cast<uLong>(input.size())) + 64);
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out->data();
    z.avail_out = static_cast<uInt>(out->size());
    const int result = deflate(&z, Z_FINISH);
    out->resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END;
}

struct Prepared {
    const PackFile* file;
    bool compressed;
    Bytes deflated;  // the stored bytes when compressed
    std::uint32_t crc;
    const Bytes& Stored() const { return compressed ? deflated : file->content; }
};

bool WriteAll(std::FILE* out, const Bytes& bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

// Checks each file's name and size, takes its CRC and deflates it unless a store pattern names it
// (a deflated copy no smaller than the file is dropped: the file is stored). False with *error
// for an unusable name, a file past 4 GB, a failed deflate or an archive that would pass 4 GB.
bool PrepareFiles(const std::vector<PackFile>& files, const PackOptions& options, std::vector<Prepared>* prepared,
                  std::string* error) {
    const int level = std::clamp(options.level, 1, 9);
    prepared->reserve(files.size());
    std::uint64_t total = 0;
    for (const PackFile& file : files) {
        if (file.name.empty() || file.name.size() > kMaxNameLength || IsSeparator(file.name.back())) {
            *error = "unusable archive name: '" + file.name + "'";
            return false;
        }
        if (file.content.size() > 0xFFFFFFFFull) {
            *error = "file too large: " + file.name;
            return false;
        }
        Prepared p{&file, false, {}, 0};
        p.crc = static_cast<std::uint32_t>(crc32_z(0, file.content.data(), file.content.size()));
        if (!MatchesAny(options.storePatterns, file.name) && !file.content.empty()) {
            Bytes deflated;
            if (!RawDeflate(file.content, level, &deflated)) {
                *error = "deflate failed: " + file.name;
                return false;
            }
            if (deflated.size() < file.content.size()) {
                p.compressed = true;
                p.deflated = std::move(deflated);
            }
        }
        total += p.Stored().size() + 64 + 2 * file.name.size();
        prepared->push_back(std::move(p));
    }
    if (total > 0xFFFFFFF0ull) {
        *error = "archive would pass 4 GB";
        return false;
    }
    return true;
}

// The local header of one ZIP entry, its name included (the sizes are in the header, not after the data).
Bytes ZipLocalHeader(const Prepared& p) {
    const std::string& name = p.file->name;
    Bytes local;
    PutU32(local, 0x04034b50u);
    PutU16(local, 20);  // version needed
    PutU16(local, 0);   // flags: sizes are in this header
    PutU16(local, p.compressed ? 8 : 0);
    PutU16(local, 0);       // time 00:00
    PutU16(local, 0x0021);  // date 1980-01-01
    PutU32(local, p.crc);
    PutU32(local, static_cast<std::uint32_t>(p.Stored().size()));
    PutU32(local, static_cast<std::uint32_t>(p.file->content.size()));
    PutU16(local, static_cast<std::uint32_t>(name.size()));
    PutU16(local, 0);
    local.insert(local.end(), name.begin(), name.end());
    return local;
}

// Appends the central directory record of one ZIP entry whose local header starts at `offset`.
void AppendZipCentralRecord(const Prepared& p, std::uint32_t offset, Bytes* central) {
    const std::string& name = p.file->name;
    PutU32(*central, 0x02014b50u);
    PutU16(*central, 20);  // made by
    PutU16(*central, 20);  // needed
    PutU16(*central, 0);
    PutU16(*central, p.compressed ? 8 : 0);
    PutU16(*central, 0);
    PutU16(*central, 0x0021);
    PutU32(*central, p.crc);
    PutU32(*central, static_cast<std::uint32_t>(p.Stored().size()));
    PutU32(*central, static_cast<std::uint32_t>(p.file->content.size()));
    PutU16(*central, static_cast<std::uint32_t>(name.size()));
    PutU16(*central, 0);  // extra
    PutU16(*central, 0);  // comment
    PutU16(*central, 0);  // disk
    PutU16(*central, 0);  // internal attributes
    PutU32(*central, 0);  // external attributes
    PutU32(*central, offset);
    central->insert(central->end(), name.begin(), name.end());
}

// A ZIP archive: each entry's local header and stored bytes, then the central directory and the
// end record. False when a write fails.
bool WriteZip(std::FILE* out, const std::vector<Prepared>& prepared) {
    bool ok = true;
    Bytes central;
    std::uint32_t offset = 0;
    for (const Prepared& p : prepared) {
        const Bytes local = ZipLocalHeader(p);
        ok = ok && WriteAll(out, local) && WriteAll(out, p.Stored());
        AppendZipCentralRecord(p, offset, &central);
        offset += static_cast<std::uint32_t>(local.size()) + static_cast<std::uint32_t>(p.Stored().size());
    }
    Bytes end;
    PutU32(end, 0x06054b50u);
    PutU16(end, 0);
    PutU16(end, 0);
    PutU16(end, static_cast<std::uint32_t>(prepared.size()));
    PutU16(end, static_cast<std::uint32_t>(prepared.size()));
    PutU32(end, static_cast<std::uint32_t>(central.size()));
    PutU32(end, offset);
    PutU16(end, 0);  // no archive comment: the engine finds the end record 22 bytes from the end
    return ok && WriteAll(out, central) && WriteAll(out, end);
}

// A packed archive: the "pKd8" directory (count, then per entry name length, compressed flag,
// stored and full sizes, data offset and name), then every entry's stored bytes in order.
bool WritePacked(std::FILE* out, const std::vector<Prepared>& prepared) {
    Bytes directory = {'p', 'K', 'd', '8'};
    PutU32(directory, static_cast<std::uint32_t>(prepared.size()));
    std::uint32_t offset = 8;
    for (const Prepared& p : prepared) {
        offset += 15 + static_cast<std::uint32_t>(p.file->name.size());
    }
    for (const Prepared& p : prepared) {
        PutU16(directory, static_cast<std::uint32_t>(p.file->name.size()));
        directory.push_back(p.compressed ? 1 : 0);
        PutU32(directory, static_cast<std::uint32_t>(p.Stored().size()));
        PutU32(directory, static_cast<std::uint32_t>(p.file->content.size()));
        PutU32(directory, offset);
        directory.insert(directory.end(), p.file->name.begin(), p.file->name.end());
        offset += static_cast<std::uint32_t>(p.Stored().size());
    }
    bool ok = WriteAll(out, directory);
    for (const Prepared& p : prepared) {
        ok = ok && WriteAll(out, p.Stored());
    }
    return ok;
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view path) {
    const bool patternHasSeparator = std::any_of(pattern.begin(), pattern.end(), IsSeparator);
    if (patternHasSeparator) {
        return GlobMatch(pattern, path);
    }
    std::size_t cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1])) {
        --cut;
    }
    return GlobMatch(pattern, path.substr(cut));
}

bool CollectFolder(const std::string& folder, const PackOptions& options, std::vector<PackFile>* files,
                   std::string* error) {
    std::error_code code;
    const fs::path root(folder);
    if (!fs::is_directory(root, code)) {
        *error = "not a folder: " + folder;
        return false;
    }
    std::vector<fs::path> paths;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, code), end;
         !code && it != end; it.increment(code)) {
        if (it->is_regular_file(code)) {
            paths.push_back(it->path());
        }
    }
    if (code) {
        *error = "cannot read " + folder + ": " + code.message();
        return false;
    }
    std::vector<std::pair<std::string, fs::path>> named;
    for (const fs::path& path : paths) {
        std::string relative = path.lexically_relative(root).generic_string();
        if (MatchesAny(options.excludePatterns, relative)) {
            continue;
        }
        std::replace(relative.begin(), relative.end(), '/', '\\');
        named.emplace_back(std::move(relative), path);
    }
    std::sort(named.begin(), named.end());
    files->clear();
    for (const auto& [name, path] : named) {
        PackFile file;
        file.name = name;
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (!in) {
            *error = "cannot open " + path.string();
            return false;
        }
        std::uint8_t buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
            file.content.insert(file.content.end(), buffer, buffer + n);
        }
        const bool failed = std::ferror(in) != 0;
        std::fclose(in);
        if (failed) {
            *error = "cannot read " + path.string();
            return false;
        }
        files->push_back(std::move(file));
    }
    return true;
}

bool WriteArchive(const std::string& outPath, const std::vector<PackFile>& files, const PackOptions& options,
                  std::vector<PackedEntryInfo>* written, std::string* error) {
    if (files.empty()) {
        *error = "no files to pack (the engine refuses an empty archive)";
        return false;
    }
    if (options.format == ArchiveFormat::Zip && files.size() > kMaxZipEntries) {
        *error = "too many files for a ZIP archive";
        return false;
    }
    std::vector<Prepared> prepared;
    if (!PrepareFiles(files, options, &prepared, error)) return false;

    // The archive is written beside its place and renamed over it only when complete.
    const std::string temporary = outPath + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        *error = "cannot create " + temporary;
        return false;
    }
    bool ok = options.format == ArchiveFormat::Zip ? WriteZip(out, prepared) : WritePacked(out, prepared);
    ok = (std::fclose(out) == 0) && ok;
    std::error_code code;
    if (ok) {
        fs::rename(temporary, outPath, code);
        ok = !code;
    }
    if (!ok) {
        fs::remove(temporary, code);
        *error = "cannot write " + outPath;
        return false;
    }
    if (written) {
        written->clear();
        for (const Prepared& p : prepared) {
            written->push_back({p.file->name, p.compressed, static_cast<std::uint32_t>(p.Stored().size()),
                                static_cast<std::uint32_t>(p.file->content.size())});
        }
    }
    return true;
}

}  // namespace packer
