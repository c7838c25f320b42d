/*
 * Checks how files are opened, created, shared and mapped through the Win32 calls. Each test works
 * in a scratch folder of its own. Control goes from a file handle to a mapping and from there to
 * views, and each of the three is released by itself: the mapping outlives the file handle, and
 * views outlive the mapping handle. A failed open gives INVALID_HANDLE_VALUE while a failed
 * mapping or view gives null, so the two need different checks. GetLastError is read right after
 * the call that failed.
 */
#include "platform/win32/Win32File.h"
#include "tests/unit/archive/ArchiveFixtures.h"

#include <gtest/gtest.h>
#include <cstring>

using namespace archive_fixtures;

namespace {

// Takes just the four arguments that the tests vary and passes fixed values for the rest.
HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(Win32File, NoSharingLocksOutEveryOtherOpen) {
    ScratchFolder scratch;
    const std::string path = scratch.Write("locked.bin", ToBytes("0123456789"));
    HANDLE exclusive = Open(path, GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    struct Case {
        DWORD access;
        DWORD share;
        DWORD disposition;
    };
    // Even the open that offers to share reading and writing is refused, because the first handle
    // allows no sharing at all.
    const Case others[] = {
        {GENERIC_READ, 0, OPEN_EXISTING},
        {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING},
        {GENERIC_WRITE, 0, CREATE_ALWAYS},
        {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, TRUNCATE_EXISTING},
    };
    for (const Case& c : others) {
        EXPECT_EQ(Open(path, c.access, c.share, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    // The refused truncating opens left the file alone.
    EXPECT_EQ(GetFileSize(exclusive, nullptr), 10u);
    // Closing the handle lifts the lock, which lets the shared opens below succeed.
    EXPECT_TRUE(CloseHandle(exclusive));

    HANDLE shared1 = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    HANDLE shared2 = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(shared1, INVALID_HANDLE_VALUE);
    EXPECT_NE(shared2, INVALID_HANDLE_VALUE);
    // The conflict also works the other way round: this open allows no sharing while two readers
    // are still there.
    EXPECT_EQ(Open(path, GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    CloseHandle(shared1);
    CloseHandle(shared2);
}

TEST(Win32File, CreationDispositions) {
    ScratchFolder scratch;
    // Only names a path. Nothing is created yet, as the failing open shows.
    const std::string path = scratch.File("new.bin");
    EXPECT_EQ(Open(path, GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "abcdef", 6, &written, nullptr));
    EXPECT_EQ(written, 6u);
    // Starts at 1 so that the 0 written for the upper half of the size can be noticed.
    DWORD high = 1;
    EXPECT_EQ(GetFileSize(file, &high), 6u);
    EXPECT_EQ(high, 0u);
    CloseHandle(file);
    EXPECT_EQ(Open(path, GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

    HANDLE reader = Open(path, GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &written, nullptr));  // not opened for writing
    CloseHandle(reader);

    // CREATE_ALWAYS accepts the existing file and empties it, so the six bytes written above are
    // gone.
    file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
    CloseHandle(file);
    EXPECT_FALSE(CloseHandle(file));  // a closed handle is not followed
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
}

TEST(Win32File, ViewsOnTheAllocationGranularity) {
    ScratchFolder scratch;
    // 196708 bytes: three whole 64 KiB blocks and 100 bytes more, so the last block is only partly
    // filled.
    const Bytes content = SampleContent(3 * 65536 + 100, 21);
    const std::string path = scratch.Write("mapped.bin", content);
    HANDLE file = Open(path, GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_TRUE(CloseHandle(file));  // the mapping keeps what it needs

    // The count covers all mapped views, so the test compares against its value at this point.
    const DWORD before = Win32FileMappedViewCount();
    // Offset 0 and length 0 map everything up to the end of the file.
    const auto* whole = static_cast<const std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::memcmp(whole, content.data(), content.size()), 0);
    // Starts at 131072 and is 65636 long, so it ends exactly with the file at 196708.
    const auto* part =
        static_cast<const std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 2 * 65536, 65536 + 100));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::memcmp(part, content.data() + 2 * 65536, 65536 + 100), 0);
    EXPECT_EQ(Win32FileMappedViewCount(), before + 2);

    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4096, 10), nullptr);        // off the granularity
    // The offset is allowed, but 196608 + 101 is 196709, one byte more than the file has.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 3 * 65536, 101), nullptr);  // past the end
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4 * 65536, 0), nullptr);    // outside the mapping

    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_EQ(part[5], content[2 * 65536 + 5]);  // views outlive their mapping handle
    EXPECT_TRUE(UnmapViewOfFile(part));
    EXPECT_FALSE(UnmapViewOfFile(part));
    EXPECT_FALSE(UnmapViewOfFile(whole + 1));  // only the address MapViewOfFile returned
    EXPECT_TRUE(UnmapViewOfFile(whole));
    EXPECT_EQ(Win32FileMappedViewCount(), before);
}

TEST(Win32File, EmptyFilesAndWriteOnlyFilesCannotBeMapped) {
    ScratchFolder scratch;
    const std::string empty = scratch.Write("empty.bin", Bytes{});
    HANDLE file = Open(empty, GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Size 0 asks for the file's own size. That is 0 too, so there is nothing to map.
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    CloseHandle(file);

    const std::string full = scratch.Write("full.bin", ToBytes("abc"));
    file = Open(full, GENERIC_WRITE, 0, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A read-only mapping needs read access, which a handle opened just for writing does not have.
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    CloseHandle(file);
    EXPECT_EQ(CreateFileMappingA(nullptr, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
}

}  // namespace
