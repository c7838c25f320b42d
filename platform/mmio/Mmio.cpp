// The mmio buffered-file functions over a byte image held in memory. A disk file is read whole at
// open and written back at close; a memory file is the caller's buffer itself. The I/O buffer that
// mmioGetInfo hands out is a window onto that image, so bytes stored through pchNext land in the
// image directly and the buffer state only has to track positions and the written extent.
#include "platform/mmio/Mmio.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Positions and sizes are handed out as LONG, so no file may grow past the largest positive 32-bit
// value.
constexpr std::int64_t kMaxFileSize = 0x7FFFFFFF;

}  // namespace

// An open file. The current position has no field of its own: it follows from the pointers in
// info, which point into Base(). Whatever resizes storage must therefore call Place afterwards to
// set them again.
struct HMMIO__ {
    bool external = false;  // a caller's memory buffer (fixed size)
    char* externalBytes = nullptr;
    std::size_t externalSize = 0;
    std::vector<char> storage;  // disk files and memory files of our own
    bool writable = false;
    bool diskFile = false;
    bool modified = false;
    std::string path;
    // Can be smaller than storage.size(), since Place pads storage with zeros to back a full
    // window. Only the first fileSize bytes belong to the file.
    std::int64_t fileSize = 0;  // logical size of the file
    std::int64_t window = 0;    // file offset of the I/O buffer (own storage only)
    MMIOINFO info{};

    char* Base() { return external ? externalBytes : storage.data(); }
    std::int64_t Capacity() const {
        return external ? static_cast<std::int64_t>(externalSize) : static_cast<std::int64_t>(storage.size());
    }
    // With the buffer at file offset 8192 and pchNext 100 bytes into it, the position is 8292.
    std::int64_t Position() const { return info.lBufOffset + (info.pchNext - info.pchBuffer); }
    std::int64_t WindowSize() const {
        return external ? static_cast<std::int64_t>(externalSize) : static_cast<std::int64_t>(MMIO_DEFAULTBUFFER);
    }

    // Folds bytes stored through the buffer (marked dirty) into the file size.
    void FoldDirty() {
        // Takes the current position as the end of the bytes stored, so it must run before the
        // position moves. With fileSize 100 and pchNext at 140 the size becomes 140; a position
        // below fileSize leaves the size alone.
        if (info.dwFlags & MMIO_DIRTY) {
            fileSize = std::max(fileSize, Position());
            modified = true;
        }
    }

    // Points the buffer state at the window that holds `position`; a new window starts there.
    void Place(std::int64_t position) {
        // A position inside the window, its end included, keeps that window. With a window of 8192
        // bytes at 0, position 8192 leaves pchNext at the buffer's end, and 8193 starts a new
        // window there.
        if (external) {
            window = 0;
        } else if (position < window || position > window + WindowSize() || info.pchBuffer == nullptr) {
            window = position;
        }
        if (!external) {
            // The window is always backed by storage, so pointers into it stay inside the image.
            std::size_t need = static_cast<std::size_t>(window + WindowSize());
            if (storage.size() < need) storage.resize(need, 0);
        }
        // Read only after the resize, which may have moved the storage.
        char* base = Base();
        std::int64_t cch = WindowSize();
        info.cchBuffer = static_cast<LONG>(cch);
        info.pchBuffer = base + window;
        info.pchNext = base + position;
        // The readable part ends at the logical file size, not at the zero padding: a 100-byte
        // file in a window at 0 ends at base + 100. A file that ends before the window gives an
        // empty readable part.
        std::int64_t endRead = std::clamp<std::int64_t>(fileSize, window, window + cch);
        info.pchEndRead = base + endRead;
        // For a read-only file the writable part is empty, so a caller filling up to pchEndWrite
        // has no room.
        info.pchEndWrite = writable ? base + window + cch : info.pchBuffer;
        info.lBufOffset = static_cast<LONG>(window);
        info.lDiskOffset = static_cast<LONG>(window + cch);
        info.hmmio = this;
    }

    // Makes room for bytes up to `end`; false when a fixed buffer cannot hold them.
    bool Reserve(std::int64_t end) {
        if (end > kMaxFileSize) return false;
        if (external) return end <= static_cast<std::int64_t>(externalSize);
        // Taken before the resize, while the pointers in info still refer to the current storage.
        std::int64_t position = Position();
        if (static_cast<std::int64_t>(storage.size()) < end) storage.resize(static_cast<std::size_t>(end), 0);
        Place(position);  // the storage may have moved
        return true;
    }
};

namespace {

// Accepts regular files up to the size limit. An empty file succeeds with an empty vector, and a
// short read keeps just the bytes that arrived.
bool ReadWholeFile(const char* name, std::vector<char>& out) {
    struct stat st {};
    if (::stat(name, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) return false;
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    out.resize(got);
    return true;
}

// Stores the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void PutDword(char* p, DWORD v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// False when fewer than four bytes are left; those bytes have then been consumed, as the position
// is not put back.
bool ReadDword(HMMIO file, DWORD* value) {
    unsigned char bytes[4];
    if (mmioRead(file, reinterpret_cast<HPSTR>(bytes), 4) != 4) return false;
    *value = static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) | (static_cast<DWORD>(bytes[2]) << 16) |
             (static_cast<DWORD>(bytes[3]) << 24);
    return true;
}

bool WriteDword(HMMIO file, DWORD value) {
    char bytes[4];
    PutDword(bytes, value);
    return mmioWrite(file, bytes, 4) == 4;
}

}  // namespace

// Chooses between three kinds of file: the caller's buffer (memory type with pchBuffer), a growing
// memory file (memory type without it) and a disk file. Each failure deletes the new object and
// leaves its code in info, if the caller gave one.
HMMIO mmioOpen(LPSTR name, LPMMIOINFO info, DWORD flags) {
    auto fail = [info](UINT error) -> HMMIO {
        if (info) info->wErrorRet = error;
        return nullptr;
    };
    DWORD rw = flags & MMIO_RWMODE;
    bool writable = rw == MMIO_WRITE || rw == MMIO_READWRITE || (flags & MMIO_CREATE);
    auto* file = new HMMIO__();
    file->writable = writable;

    if (info && info->fccIOProc == FOURCC_MEM) {
        if (info->pchBuffer) {
            if (info->cchBuffer < 0) {
                delete file;
                return fail(MMSYSERR_INVALPARAM);
            }
            file->external = true;
            file->externalBytes = info->pchBuffer;
            file->externalSize = static_cast<std::size_t>(info->cchBuffer);
            // With MMIO_CREATE the buffer counts as empty although its full size stays available
            // for writing; otherwise all of it is existing content.
            file->fileSize = (flags & MMIO_CREATE) ? 0 : info->cchBuffer;
        } else {
            // A memory file without a buffer is writable whatever the flags say, and its content
            // is gone at close.
            file->fileSize = 0;
            file->writable = true;
        }
    } else {
        if (!name) {
            delete file;
            return fail(MMSYSERR_INVALPARAM);
        }
        file->diskFile = true;
        file->path = name;
        if (flags & MMIO_CREATE) {
            // Creates or empties the file at once, so a path that cannot be written is reported by
            // the open rather than at close.
            std::FILE* f = std::fopen(name, "wb");
            if (!f) {
                delete file;
                return fail(MMIOERR_CANNOTOPEN);
            }
            std::fclose(f);
            file->modified = true;
        } else if (!ReadWholeFile(name, file->storage)) {
            delete file;
            return fail(MMIOERR_FILENOTFOUND);
        }
        // Has to be read before Place(0), which pads storage to a whole window; afterwards
        // storage.size() would count the padding as content.
        file->fileSize = static_cast<std::int64_t>(file->storage.size());
    }
    file->Place(0);
    if (info) info->wErrorRet = MMSYSERR_NOERROR;
    return file;
}

// Only a disk file that is writable and was modified is written back. The handle is gone after
// this call even when the result reports an error.
MMRESULT mmioClose(HMMIO file, UINT) {
    if (!file) return MMSYSERR_INVALPARAM;
    file->FoldDirty();
    MMRESULT result = MMSYSERR_NOERROR;
    if (file->diskFile && file->writable && file->modified) {
        std::FILE* f = std::fopen(file->path.c_str(), "wb");
        std::size_t n = static_cast<std::size_t>(file->fileSize);
        if (!f) {
            result = MMIOERR_CANNOTWRITE;
        } else {
            // Writes the logical size, which leaves out the padding behind it. An empty file is
            // still opened for writing and so ends up with length 0.
            if (n > 0 && std::fwrite(file->storage.data(), 1, n, f) != n) result = MMIOERR_CANNOTWRITE;
            if (std::fclose(f) != 0) result = MMIOERR_CANNOTCLOSE;
        }
    }
    delete file;
    return result;
}

// Returns the number of bytes copied, which is smaller near the end: at position 90 of 100, a
// request for 20 gives 10, and the next one 0. Bad arguments give -1.
LONG mmioRead(HMMIO file, HPSTR buffer, LONG count) {
    if (!file || count < 0 || (count > 0 && !buffer)) return -1;
    file->FoldDirty();
    std::int64_t position = file->Position();
    std::int64_t available = std::max<std::int64_t>(0, file->fileSize - position);
    std::int64_t n = std::min<std::int64_t>(count, available);
    if (n > 0) std::memcpy(buffer, file->Base() + position, static_cast<std::size_t>(n));
    file->Place(position + n);
    return static_cast<LONG>(n);
}

// Writes at the current position and moves past the bytes. Overwriting inside the file keeps its
// size; only writing beyond the end extends it.
LONG mmioWrite(HMMIO file, const char* buffer, LONG count) {
    if (!file || count < 0 || (count > 0 && !buffer) || !file->writable) return -1;
    file->FoldDirty();
    std::int64_t position = file->Position();
    std::int64_t n = count;
    if (!file->Reserve(position + n)) {
        if (!file->external) return -1;
        // A fixed buffer takes what still fits: with 100 bytes, position 95 and count 10, five are
        // written and 5 is returned. Storage of our own that would pass the size limit fails as a
        // whole.
        n = std::max<std::int64_t>(0, static_cast<std::int64_t>(file->externalSize) - position);
    }
    // Base() is asked again after Reserve, because growing the storage may have moved it.
    if (n > 0) std::memcpy(file->Base() + position, buffer, static_cast<std::size_t>(n));
    file->fileSize = std::max(file->fileSize, position + n);
    file->modified = true;
    file->Place(position + n);
    return static_cast<LONG>(n);
}

LONG mmioSeek(HMMIO file, LONG offset, int origin) {
    if (!file) return -1;
    file->FoldDirty();
    std::int64_t base;
    switch (origin) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = file->Position();
        break;
    case SEEK_END:
        base = file->fileSize;
        break;
    default:
        return -1;
    }
    std::int64_t target = base + offset;
    // The end of the file itself is a valid target, anything past it is not, so a seek never
    // extends the file. A refused seek leaves the position as it was.
    if (target < 0 || target > file->fileSize) return -1;
    file->Place(target);
    return static_cast<LONG>(target);
}

// The caller gets a copy. Moving pchNext in it has no effect on the file until it is handed back
// through mmioSetInfo or mmioAdvance.
MMRESULT mmioGetInfo(HMMIO file, LPMMIOINFO info, UINT) {
    if (!file || !info) return MMSYSERR_INVALPARAM;
    *info = file->info;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO file, LPCMMIOINFO info, UINT) {
    if (!file || !info) return MMSYSERR_INVALPARAM;
    // Only the position inside the buffer and the dirty mark are taken back.
    char* low = file->info.pchBuffer;
    char* high = file->info.pchBuffer + file->info.cchBuffer;
    // The end of the buffer is allowed, as it is where pchNext stands once the buffer has been
    // used up.
    if (info->pchNext < low || info->pchNext > high) return MMSYSERR_INVALPARAM;
    // A read-only file may not be moved beyond its valid bytes into the padding. A writable one
    // may, since the caller can have stored new bytes there.
    if (!file->writable && info->pchNext > file->info.pchEndRead) return MMSYSERR_INVALPARAM;
    file->info.pchNext = info->pchNext;
    file->info.dwFlags = (file->info.dwFlags & ~MMIO_DIRTY) | (info->dwFlags & MMIO_DIRTY);
    if (file->info.dwFlags & MMIO_DIRTY) {
        if (!file->writable) return MMIOERR_CANNOTWRITE;
        // Counted right away and the mark then dropped, so the file size already includes the
        // stored bytes when this call returns.
        file->FoldDirty();
        file->info.dwFlags &= ~MMIO_DIRTY;
    }
    return MMSYSERR_NOERROR;
}

// Takes back the caller's buffer state, moves the buffer on to the current position and returns
// the new state. Without info it works from the position the file already has.
MMRESULT mmioAdvance(HMMIO file, LPMMIOINFO info, UINT flags) {
    if (!file) return MMSYSERR_INVALPARAM;
    if (info) {
        MMRESULT r = mmioSetInfo(file, info, 0);
        if (r != MMSYSERR_NOERROR) return r;
    }
    std::int64_t position = file->Position();
    if (flags == MMIO_WRITE) {
        if (!file->writable) return MMIOERR_CANNOTWRITE;
        // A full fixed buffer has no next window to write into, and own storage must be able to
        // back a whole further window below the size limit.
        if (file->external && position >= static_cast<std::int64_t>(file->externalSize)) {
            return MMIOERR_CANNOTEXPAND;
        }
        if (!file->external && position + file->WindowSize() > kMaxFileSize) return MMIOERR_CANNOTEXPAND;
    }
    // The next window starts at the current position (a memory file's window is all of it).
    if (!file->external) file->window = position;
    // The window was moved first because Place alone would keep the old one for a position at its
    // end, leaving the caller a buffer with no room.
    file->Place(position);
    // The caller has to go on with these pointers; the earlier ones may refer to storage that has
    // since moved.
    if (info) *info = file->info;
    return MMSYSERR_NOERROR;
}

// Walks the chunks from the current position until one fits. On success the position is at the
// chunk's data, or behind the form type for RIFF and LIST. A failed search does not restore the
// position.
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags) {
    if (!file || !chunk) return MMSYSERR_INVALPARAM;
    file->FoldDirty();
    std::int64_t end = file->fileSize;
    // The search stays inside the parent's data as well as inside the file, so chunks behind the
    // parent are not found.
    if (parent) end = std::min<std::int64_t>(end, static_cast<std::int64_t>(parent->dwDataOffset) + parent->cksize);
    FOURCC wantId = chunk->ckid;
    FOURCC wantType = chunk->fccType;
    for (;;) {
        std::int64_t start = file->Position();
        if (start + 8 > end) return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found{};
        if (!ReadDword(file, &found.ckid) || !ReadDword(file, &found.cksize)) return MMIOERR_CHUNKNOTFOUND;
        // Set before the form type is read, so for RIFF and LIST that type is the first four bytes
        // of the data and is counted in cksize.
        found.dwDataOffset = static_cast<DWORD>(start + 8);
        bool isList = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
        if (isList) {
            if (!ReadDword(file, &found.fccType)) return MMIOERR_CHUNKNOTFOUND;
        }
        bool match;
        if (flags & MMIO_FINDCHUNK) {
            match = found.ckid == wantId;
        } else if (flags & MMIO_FINDRIFF) {
            match = found.ckid == FOURCC_RIFF && found.fccType == wantType;
        } else if (flags & MMIO_FINDLIST) {
            match = found.ckid == FOURCC_LIST && found.fccType == wantType;
        } else {
            // With no search flag the next chunk is taken, whatever it is.
            match = true;
        }
        if (match) {
            *chunk = found;
            return MMSYSERR_NOERROR;
        }
        // Skip the chunk and its pad byte; a size that runs past the end ends the search.
        std::int64_t next = static_cast<std::int64_t>(found.dwDataOffset) + found.cksize + (found.cksize & 1);
        // A data offset of 20 and a size of 5 lead to 20 + 5 + 1 = 26. The search goes from chunk
        // to chunk on one level and does not enter lists.
        if (next > end || mmioSeek(file, static_cast<LONG>(next), SEEK_SET) < 0) return MMIOERR_CHUNKNOTFOUND;
    }
}

// Leaves a chunk in one of two ways: one being written gets its size and pad byte completed, one
// being read is skipped to its end. The dirty mark in the chunk decides.
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT) {
    if (!file || !chunk) return MMSYSERR_INVALPARAM;
    file->FoldDirty();
    if (chunk->dwFlags & MMIO_DIRTY) {
        // A chunk made by mmioCreateChunk: its size is what was written since, fixed up here.
        std::int64_t size = file->Position() - static_cast<std::int64_t>(chunk->dwDataOffset);
        if (size < 0) return MMIOERR_CANNOTSEEK;
        // The header is rewritten only when the size given at creation turned out different.
        if (static_cast<DWORD>(size) != chunk->cksize) {
            std::int64_t back = file->Position();
            // The size field is the four bytes just before the data: for a chunk at 12 the id is
            // at 12, the size at 16 and the data at 20.
            if (mmioSeek(file, static_cast<LONG>(chunk->dwDataOffset - 4), SEEK_SET) < 0) return MMIOERR_CANNOTSEEK;
            if (!WriteDword(file, static_cast<DWORD>(size))) return MMIOERR_CANNOTWRITE;
            // Back to the end of the data, where the pad byte and the next chunk belong.
            if (mmioSeek(file, static_cast<LONG>(back), SEEK_SET) < 0) return MMIOERR_CANNOTSEEK;
            chunk->cksize = static_cast<DWORD>(size);
        }
        // Chunks start at even distances, so odd data gets one zero byte that the size does not
        // count: 5 bytes written give size 5 and take up 6.
        if (size & 1) {
            char pad = 0;
            if (mmioWrite(file, &pad, 1) != 1) return MMIOERR_CANNOTWRITE;
        }
        // A second ascend with the same structure then takes the reading path and leaves the
        // header alone.
        chunk->dwFlags &= ~MMIO_DIRTY;
        return MMSYSERR_NOERROR;
    }
    std::int64_t next = static_cast<std::int64_t>(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
    // A chunk whose pad byte is missing at the very end of the file still ascends.
    if (next == file->fileSize + 1 && (chunk->cksize & 1)) next = file->fileSize;
    if (next > file->fileSize || mmioSeek(file, static_cast<LONG>(next), SEEK_SET) < 0) return MMIOERR_CANNOTSEEK;
    return MMSYSERR_NOERROR;
}

// Writes the header at the current position and leaves the file at the point where the data goes.
// The size written is the caller's cksize, which mmioAscend corrects if it proves wrong.
MMRESULT mmioCreateChunk(HMMIO file, LPMMCKINFO chunk, UINT flags) {
    if (!file || !chunk) return MMSYSERR_INVALPARAM;
    if (!file->writable) return MMIOERR_CANNOTWRITE;
    if (flags & MMIO_CREATERIFF) chunk->ckid = FOURCC_RIFF;
    if (flags & MMIO_CREATELIST) chunk->ckid = FOURCC_LIST;
    bool isList = chunk->ckid == FOURCC_RIFF || chunk->ckid == FOURCC_LIST;
    if (!WriteDword(file, chunk->ckid) || !WriteDword(file, chunk->cksize)) return MMIOERR_CANNOTWRITE;
    // Noted before the form type is written, so that mmioAscend counts those four bytes in the
    // size of a RIFF or LIST chunk.
    chunk->dwDataOffset = static_cast<DWORD>(file->Position());
    if (isList && !WriteDword(file, chunk->fccType)) return MMIOERR_CANNOTWRITE;
    // Tells mmioAscend that this chunk was written here and needs its size checked; it replaces
    // whatever flags the caller had set.
    chunk->dwFlags = MMIO_DIRTY;
    return MMSYSERR_NOERROR;
}
