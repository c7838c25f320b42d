// skyvorn-pack: writes a folder as an archive the engine mounts.
//   skyvorn-pack --zip OUT [options] FOLDER
//   skyvorn-pack --packed OUT [options] FOLDER
// Options: --store PATTERN (repeatable; matching files are stored, e.g. '*.ogg'),
//          --exclude PATTERN (repeatable), --level N (deflate level 1-9, default 9), --list.
#include "tools/packer/PackWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Returns the exit code 2, so main can leave with "return Usage(...)". A null message prints the
// usage text alone.
int Usage(const char* message) {
    if (message) {
        std::fprintf(stderr, "skyvorn-pack: %s\n", message);
    }
    std::fprintf(stderr,
                 "usage: skyvorn-pack (--zip|--packed) OUT [--store PATTERN]... [--exclude PATTERN]...\n"
                 "                    [--level N] [--list] FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    packer::PackOptions options;
    std::string out;
    std::string folder;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Options with a value test this first, then take the value with ++i, which also keeps the
        // loop from reading it as an argument of its own. The value may itself start with '-'.
        const bool hasValue = i + 1 < argc;
        if (arg == "--zip" || arg == "--packed") {
            if (!hasValue) {
                return Usage("missing output path");
            }
            // Format and output path are set together, so when --zip and --packed are both given,
            // the last one decides both.
            options.format = arg == "--zip" ? packer::ArchiveFormat::Zip : packer::ArchiveFormat::Packed;
            out = argv[++i];
        } else if (arg == "--store" || arg == "--exclude") {
            if (!hasValue) {
                return Usage("missing pattern");
            }
            (arg == "--store" ? options.storePatterns : options.excludePatterns).push_back(argv[++i]);
        } else if (arg == "--level") {
            if (!hasValue) {
                return Usage("missing level");
            }
            char* end = nullptr;
            const long level = std::strtol(argv[++i], &end, 10);
            // A character left after the digits is refused, as in "9x". An empty value parses as 0
            // and fails the range test, as does an overflowing number, which strtol clamps to the
            // limits of long.
            if (!end || *end || level < 1 || level > 9) {
                return Usage("the level is a number from 1 to 9");
            }
            options.level = static_cast<int>(level);
        } else if (arg == "--list") {
            list = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage(("unknown option " + std::string(arg)).c_str());
        } else if (folder.empty()) {
            // A lone "-" is too short to count as an option and ends up here as a folder name.
            folder = argv[i];
        } else {
            return Usage("only one folder can be packed");
        }
    }
    if (out.empty() || folder.empty()) {
        return Usage(nullptr);
    }

    std::string error;
    std::vector<packer::PackFile> files;
    // All files are read into memory before WriteArchive runs, so a failure here leaves an
    // existing output untouched.
    if (!packer::CollectFolder(folder, options, &files, &error)) {
        std::fprintf(stderr, "skyvorn-pack: %s\n", error.c_str());
        return 1;
    }
    std::vector<packer::PackedEntryInfo> written;
    if (!packer::WriteArchive(out, files, options, &written, &error)) {
        std::fprintf(stderr, "skyvorn-pack: %s\n", error.c_str());
        return 1;
    }
    if (list) {
        for (const auto& entry : written) {
            // The stored size comes before the full size. "stored" is padded to the eight
            // characters of "deflated" to keep the columns aligned.
            std::printf("%s %10u %10u %s\n", entry.compressed ? "deflated" : "stored  ", entry.storedSize,
                        entry.uncompressedSize, entry.name.c_str());
        }
    }
    return 0;
}
