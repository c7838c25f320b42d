// Files and read-only file mappings on POSIX descriptors, flock and mmap.
#include "platform/win32/Win32File.h"

#include "platform/win32/KernelObject.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace {

using win32internal::KernelObject;
using win32internal::KernelObjectKind;

// Created by CreateFileA only once the file is open and locked. It owns its descriptor, and the
// private destructor leaves Close as the way to destroy it, so descriptor and object go together
// and nothing may use the pointer after Close.
class FileObject final : public KernelObject {
public:
    FileObject(int descriptor, bool readable, bool writable)
        : KernelObject(KernelObjectKind::File), fd(descriptor), canRead(readable), canWrite(writable) {}
    bool Close() override {
        // Closing the descriptor also drops its flock.
        ::close(fd);
        delete this;
        return true;
    }

    int fd;
    // Taken from the requested access, not from the descriptor: a file opened with neither read
    // nor write access has an O_RDONLY descriptor, yet both flags are false, and mapping or
    // writing it is refused.
    bool canRead;
    bool canWrite;

private:
    ~FileObject() override = default;
};

class MappingObject final : public KernelObject {
public:
    MappingObject(int descriptor, std::uint64_t bytes)
        : KernelObject(KernelObjectKind::FileMapping), fd(descriptor), size(bytes) {}
    bool Close() override {
        ::close(fd);
        delete this;
        return true;
    }

    int fd;  // a descriptor of its own, so that the mapping outlives the file handle
    // Fixed at creation and never above the file's length at that moment. MapViewOfFile checks
    // offsets and lengths against it, not against the file's present length.
    std::uint64_t size;

private:
    ~MappingObject() override = default;
};

// The length of every live view, by base address (munmap needs it).
std::mutex s_ViewLock;
// Built on first use, so that it does not depend on the order in which static objects are
// constructed. The caller must hold s_ViewLock for as long as it uses the map or an iterator into
// it.
std::unordered_map<const void*, std::size_t>& Views() {
    static std::unordered_map<const void*, std::size_t> views;
    return views;
}

FileObject* FileFromHandle(HANDLE handle) {
    KernelObject* object = win32internal::FromHandle(handle);
    return object && object->Kind() == KernelObjectKind::File ? static_cast<FileObject*>(object) : nullptr;
}

MappingObject* MappingFromHandle(HANDLE handle) {
    KernelObject* object = win32internal::FromHandle(handle);
    return object && object->Kind() == KernelObjectKind::FileMapping ? static_cast<MappingObject*>(object) : nullptr;
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EWOULDBLOCK:
        return ERROR_SHARING_VIOLATION;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool readable = (desiredAccess & GENERIC_READ) != 0;
    const bool writable = (desiredAccess & GENERIC_WRITE) != 0;
    int flags = O_CLOEXEC;
    flags |= readable && writable ? O_RDWR : (writable ? O_WRONLY : O_RDONLY);
    bool truncate = false;
    switch (creationDisposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT;
        // Left to ftruncate rather than O_TRUNC, which would empty the file inside open, before
        // the lock is tried.
        truncate = true;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        truncate = true;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Checked before open, so that CREATE_ALWAYS without write access fails without creating the
    // file.
    if (truncate && !writable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }

    const int fd = ::open(fileName, flags, 0644);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat info {};
    // A directory opens without error under O_RDONLY, so the mode has to tell it from a file.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // No sharing: an exclusive lock; any sharing: a shared lock, which only an exclusive holder
    // refuses. The lock comes before truncation, so that a locked file is never truncated.
    const int lock = shareMode == 0 ? LOCK_EX : LOCK_SH;
    // LOCK_NB makes a conflict fail at once with EWOULDBLOCK instead of waiting for the other
    // holder. flock is advisory: it holds back only programs that take the lock too.
    if (::flock(fd, lock | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        SetLastError(error == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrorFromErrno(error));
        return INVALID_HANDLE_VALUE;
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        SetLastError(ErrorFromErrno(error));
        return INVALID_HANDLE_VALUE;
    }

    auto* object = new FileObject(fd, readable, writable);
    win32internal::RegisterKernelObject(object);
    SetLastError(ERROR_SUCCESS);
    return win32internal::ToHandle(object);
}

// Returns the low 32 bits and stores the high ones when asked: 5 GiB (0x140000000) gives
// 0x40000000 with *sizeHigh set to 1. The size is read afresh at each call, so earlier writes
// count.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    FileObject* object = FileFromHandle(file);
    struct stat info {};
    if (!object || ::fstat(object->fd, &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (sizeHigh) {
        *sizeHigh = static_cast<DWORD>(size >> 32);
    }
    return static_cast<DWORD>(size);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPVOID overlapped) {
    if (bytesWritten) {
        *bytesWritten = 0;
    }
    FileObject* object = FileFromHandle(file);
    if (!object || !object->canWrite || (!buffer && bytesToWrite)) {
        SetLastError(object ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    DWORD done = 0;
    while (done < bytesToWrite) {
        // write may take fewer bytes than asked, so the loop carries on behind them: if 4096 of
        // 10000 bytes are taken, the next call starts at bytes + 4096 with 5904 left.
        const ssize_t n = ::write(object->fd, bytes + done, bytesToWrite - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            SetLastError(ErrorFromErrno(errno));
            if (bytesWritten) {
                *bytesWritten = done;
            }
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (bytesWritten) {
        *bytesWritten = done;
    }
    return TRUE;
}

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
    FileObject* object = FileFromHandle(file);
    if (!object || !object->canRead || protect != PAGE_READONLY) {
        SetLastError(object ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(object->fd, &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    // Both halves zero ask for the whole file; high 1 with low 0 means 4 GiB.
    std::uint64_t size = (std::uint64_t{maximumSizeHigh} << 32) | maximumSizeLow;
    if (size == 0) {
        size = fileSize;
    }
    // A read-only mapping cannot grow the file; an empty one cannot exist.
    if (size == 0 || size > fileSize) {
        SetLastError(size == 0 ? ERROR_FILE_INVALID : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The duplicate refers to the same open file description, so the flock taken in CreateFileA
    // stays held until the file's descriptor and this one are both closed.
    const int fd = ::fcntl(object->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    auto* mapping = new MappingObject(fd, size);
    win32internal::RegisterKernelObject(mapping);
    SetLastError(ERROR_SUCCESS);
    return win32internal::ToHandle(mapping);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow,
                     SIZE_T bytesToMap) {
    MappingObject* object = MappingFromHandle(mapping);
    if (!object || desiredAccess != FILE_MAP_READ) {
        SetLastError(object ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::uint64_t offset = (std::uint64_t{fileOffsetHigh} << 32) | fileOffsetLow;
    // mmap itself accepts only page-aligned offsets. Refusing an offset at or past the end also
    // keeps object->size - offset above zero, so that the unsigned subtraction below cannot wrap.
    if (offset % FILE_VIEW_GRANULARITY != 0 || offset >= object->size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::uint64_t length = bytesToMap ? bytesToMap : object->size - offset;
    // Compared with the remainder rather than by adding offset and length, which could overflow.
    // For a 100-byte mapping at offset 0, a request of 0 gives 100 bytes and one of 101 is
    // refused.
    if (length > object->size - offset) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The view keeps its own reference to the file, so it stays valid after the mapping handle is
    // closed and lasts until UnmapViewOfFile.
    void* view = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, object->fd,
                        static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(s_ViewLock);
        Views()[view] = static_cast<std::size_t>(length);
    }
    SetLastError(ERROR_SUCCESS);
    return view;
}

// Takes the exact address MapViewOfFile returned; an address inside a view is not a key of the map
// and fails with ERROR_INVALID_PARAMETER.
BOOL UnmapViewOfFile(LPCVOID baseAddress) {
    std::size_t length = 0;
    {
        std::lock_guard<std::mutex> lock(s_ViewLock);
        auto found = Views().find(baseAddress);
        if (found == Views().end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        length = found->second;
        // Erased before munmap: once unmapped, the address can be handed to another thread's
        // MapViewOfFile, and a later erase would remove that new view's entry.
        Views().erase(found);
    }
    ::munmap(const_cast<void*>(baseAddress), length);
    return TRUE;
}

DWORD Win32FileMappedViewCount() {
    std::lock_guard<std::mutex> lock(s_ViewLock);
    return static_cast<DWORD>(Views().size());
}
