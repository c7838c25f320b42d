// Module resources: bitmaps and icons from a library's exported table and from the program's own
// registered table, and BMP files read safely.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/win32/Win32Resources.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "tests/unit/dialogs/BmpBytes.h"

namespace {

// Loads bitmaps and icons by module and id, or straight from BMP bytes, and compares the resulting
// pixels with the values the files were built from. Resources come either from a library's
// exported table or from a table registered for the program, and both routes end in a bitmap
// handle that the test deletes. The pixels are read through this helper as one top-down list of
// 0x00RRGGBB values. It returns an empty list when a handle cannot be read, so such a failure
// shows up as a mismatch.
std::vector<std::uint32_t> PixelsOf(HBITMAP bitmap, int* width, int* height) {
    const std::uint32_t* p = nullptr;
    if (!gdiinternal::GetBitmapPixels(bitmap, width, height, &p)) return {};
    return std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(*width) * *height);
}

TEST(ResourceLibrary, DllNameLoadsTheSharedObjectBesideTheProgramAndItsBitmaps) {
    HMODULE library = LoadLibraryA("resource_probe.dll");
    ASSERT_NE(library, nullptr) << "resource_probe.so beside the test program";
    // The values repeat those the probe library is built with and have to be changed together with
    // them. The two entries cover both depths and both row orders.
    struct Case {
        WORD id;
        int width, height;
        std::vector<std::uint32_t> pixels;
    } cases[] = {
        {104,
         4,
         3,
         {0x000000, 0x111111, 0x222222, 0x333333, 0x440000, 0x004400, 0x000044, 0x444444, 0xFF0000, 0x00FF00, 0x0000FF,
          0xFFFFFF}},
        {102, 2, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0}},
    };
    for (const Case& k : cases) {
        HBITMAP bitmap = LoadBitmapA(library, MAKEINTRESOURCEA(k.id));
        ASSERT_NE(bitmap, nullptr) << k.id;
        int w = 0, h = 0;
        // PixelsOf fills w and h, so the size checks have to come after it.
        EXPECT_EQ(PixelsOf(bitmap, &w, &h), k.pixels) << k.id;
        EXPECT_EQ(w, k.width);
        BITMAP info{};
        // For a bitmap, GetObjectA returns the number of bytes it wrote, which here is the whole
        // structure.
        EXPECT_EQ(GetObjectA(bitmap, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(info.bmWidth, k.width);
        EXPECT_EQ(info.bmHeight, k.height);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
    EXPECT_EQ(LoadBitmapA(library, MAKEINTRESOURCEA(103)), nullptr);
    // A real string pointer asks for a resource by name, while the table lists its entries by
    // number only.
    EXPECT_EQ(LoadBitmapA(library, "named"), nullptr);
    // Loaded before FreeLibrary and used after it. The icon's bytes are those of the 2 x 2 bitmap
    // file, so a bitmap can be made from them.
    HICON icon = LoadIconA(library, MAKEINTRESOURCEA(104));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(FreeLibrary(library));
    // The icon keeps its own copy of the file: sound after the library went.
    const BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(Win32IconBitmapFile(icon, &data, &size));
    HBITMAP fromIcon = CreateBitmapFromBmpFile(data, size);
    ASSERT_NE(fromIcon, nullptr);
    DeleteObject(fromIcon);
}

TEST(ResourceLibrary, MissingLibraryAndForeignHandlesFailCleanly) {
    EXPECT_EQ(LoadLibraryA("no_such_resources.dll"), nullptr);
    char notALibrary = 0;
    // A non-null address that belongs to no module: lookups must answer null and FreeLibrary
    // false. A null module still offers the system's predefined icons, but no bitmap 104.
    HMODULE fake = reinterpret_cast<HMODULE>(&notALibrary);
    EXPECT_EQ(LoadBitmapA(fake, MAKEINTRESOURCEA(104)), nullptr);
    EXPECT_EQ(LoadIconA(fake, MAKEINTRESOURCEA(104)), nullptr);
    EXPECT_FALSE(FreeLibrary(fake));
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(104)), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
}

TEST(ResourceLibrary, ProgramTableWinsOverLaterLookupsAndLaterEntriesReplaceEarlier) {
    HMODULE program = GetModuleHandleA(nullptr);
    // Static, so the registered bytes stay valid even if a failed ASSERT leaves the test before
    // the table is unregistered.
    static const auto first = testbmp::Make(1, 1, {0x0000FF});
    static const auto second = testbmp::Make(1, 1, {0x00FF00});
    static const ModuleResource entries[] = {
        {RESOURCE_TYPE_BITMAP, 7, static_cast<DWORD>(first.size()), first.data()},
        {RESOURCE_TYPE_BITMAP, 7, static_cast<DWORD>(second.size()), second.data()},
    };
    ASSERT_TRUE(RegisterModuleResources(program, entries, 2));
    HBITMAP bitmap = LoadBitmapA(program, MAKEINTRESOURCEA(7));
    ASSERT_NE(bitmap, nullptr);
    int w = 0, h = 0;
    // Both entries have id 7; the green pixel of the second one shows that the later entry wins.
    EXPECT_EQ(PixelsOf(bitmap, &w, &h), std::vector<std::uint32_t>{0x00FF00});
    DeleteObject(bitmap);
    // An icon of the same id is another resource.
    EXPECT_EQ(LoadIconA(program, MAKEINTRESOURCEA(7)), nullptr);
    UnregisterModuleResources(program);
    EXPECT_EQ(LoadBitmapA(program, MAKEINTRESOURCEA(7)), nullptr);
    EXPECT_FALSE(RegisterModuleResources(nullptr, entries, 2));
    EXPECT_FALSE(RegisterModuleResources(program, nullptr, 1));
}

TEST(BmpFiles, DamagedOrUnsupportedFilesGiveNoBitmap) {
    // A row of three 24-bit pixels takes 9 bytes and is padded to 12, so the file has 54 + 24 = 78
    // bytes. Its last byte is padding, yet a file without it must be refused as well.
    const std::vector<unsigned char> good = testbmp::Make(3, 2, std::vector<std::uint32_t>(6, 0x123456));
    // Patches a copy of the good file at a byte offset, so each case has a single defect. Numbers
    // are written low byte first: {0xFF, 0xFF, 0xFF, 0x7F} at 18 is a width of 2147483647, whose
    // row size does not fit in 32 bits.
    auto with = [&](std::size_t at, std::vector<unsigned char> bytes) {
        std::vector<unsigned char> b = good;
        for (std::size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
        return b;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut short in the pixels", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"cut short in the header", std::vector<unsigned char>(good.begin(), good.begin() + 30)},
        {"wrong magic", with(0, {'M', 'B'})},
        {"8 bits per pixel", with(28, {8, 0})},
        {"run-length compressed", with(30, {1, 0, 0, 0})},
        {"no width", with(18, {0, 0, 0, 0})},
        {"no height", with(22, {0, 0, 0, 0})},
        {"huge", with(18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"pixels past the end", with(10, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"header size past the end", with(14, {0xFF, 0xFF, 0, 0})},
    };
    for (const Case& k : cases) {
        // For the empty case data() may be null and the size is 0.
        HBITMAP b = CreateBitmapFromBmpFile(k.bytes.data(), k.bytes.size());
        EXPECT_EQ(b, nullptr) << k.name;
        if (b) DeleteObject(b);
    }
    // The unpatched file must load; otherwise the refusals above could have some cause other than
    // the patches.
    HBITMAP b = CreateBitmapFromBmpFile(good.data(), good.size());
    EXPECT_NE(b, nullptr);
    DeleteObject(b);
}

TEST(BmpFiles, RowsComeOutTopDownWhicheverWayTheyAreStored) {
    // All 18 colour bytes differ, so exchanged rows, columns or channels would be noticed. Rows
    // take 12 bytes at either depth, but only the 24-bit ones contain padding.
    const std::vector<std::uint32_t> pixels = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    for (int bits : {24, 32}) {
        for (bool topDown : {false, true}) {
            const auto file = testbmp::Make(3, 2, pixels, bits, topDown);
            HBITMAP b = CreateBitmapFromBmpFile(file.data(), file.size());
            ASSERT_NE(b, nullptr);
            int w = 0, h = 0;
            EXPECT_EQ(PixelsOf(b, &w, &h), pixels) << bits << (topDown ? " top-down" : " bottom-up");
            DeleteObject(b);
        }
    }
}

}  // namespace
