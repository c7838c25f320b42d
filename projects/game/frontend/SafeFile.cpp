/*
 * Puts new contents in place by building a whole temporary file and renaming it, and moves an old
 * file to a free name. Failures come back as false or an empty string.
 */
#include "projects/game/frontend/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Makes a rename durable: the directory entry reaches the disk.
void SyncDirectoryOf(const std::string& path) {
    // "save.dat" gives ".", "/save.dat" gives "/" and "a/b/save.dat" gives "a/b".
    const std::size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    // Not reported: the rename has already succeeded, only its durability is less certain.
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool ReplaceFileContents(const char* path, const std::uint8_t* data, std::size_t size,
                         void (*beforeRename)(const char* temporaryPath)) {
    const std::string temporary = std::string(path) + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(data, 1, size, file) == size;
    // `written` stands on the right so that each step runs even after a failure and the file gets
    // closed. The flush comes before fsync, which cannot see bytes still in the stdio buffer.
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written && beforeRename) beforeRename(temporary.c_str());
    if (!written || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    SyncDirectoryOf(path);
    return true;
}

std::string KeepFileAside(const char* path, const char* suffix) {
    const std::string base = std::string(path) + suffix;
    for (int n = 1; n < 100; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        // rename would replace an existing file, so taken names are skipped.
        if (access(name.c_str(), F_OK) == 0) continue;
        return std::rename(path, name.c_str()) == 0 ? name : std::string();
    }
    return {};
}
