// Bitmaps from BMP files and module resources, bitmap facts, and the bitmap services the other
// families use (filled and resized surfaces).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win32/Win32Resources.h"

using namespace gdi;

namespace {

// Creates bitmaps from BMP bytes, module resources or a plain colour, and resizes or describes
// existing ones. LoadBitmapA finds the resource and passes its bytes to CreateBitmapFromBmpFile,
// which checks the headers and sizes before it allocates or reads any pixels. New bitmaps become
// valid handles through Publish, which is called with the GDI lock held because it changes the
// shared set of live objects.
std::uint32_t Read32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Read16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

HBITMAP Publish(Bitmap* bm) {
    Register(bm);
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(bm));
}

}  // namespace

HBITMAP CreateBitmapFromBmpFile(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    // The smallest input is a 14-byte file header plus a 40-byte info header, so the fixed offsets
    // read below, up to byte 33, lie inside the data.
    if (!p || size < 14 + 40 || p[0] != 'B' || p[1] != 'M') return nullptr;
    const std::uint64_t offset = Read32(p + 10);
    const std::uint32_t headerSize = Read32(p + 14);
    if (headerSize < 40 || 14 + static_cast<std::uint64_t>(headerSize) > size) return nullptr;
    const auto width = static_cast<std::int32_t>(Read32(p + 18));
    const auto height = static_cast<std::int32_t>(Read32(p + 22));
    const unsigned bits = Read16(p + 28);
    const std::uint32_t compression = Read32(p + 30);
    if (Read16(p + 26) != 1 || (bits != 24 && bits != 32)) return nullptr;
    // BI_RGB, or BI_BITFIELDS for 32 bits (read as the usual B, G, R, X order).
    if (compression != 0 && !(compression == 3 && bits == 32)) return nullptr;
    // A negative height marks rows stored top down. INT32_MIN is refused because its positive
    // counterpart does not fit in 32 bits.
    if (width <= 0 || height == 0 || height == INT32_MIN) return nullptr;
    const bool topDown = height < 0;
    const std::int64_t rows = topDown ? -static_cast<std::int64_t>(height) : height;
    if (static_cast<std::int64_t>(width) * rows > (1LL << 26)) return nullptr;
    // File rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words,
    // so 12 bytes for 9 bytes of colour.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    // Pixels may not overlap the headers, and the last row must be present with its padding. The
    // 64-bit sums cannot wrap after the pixel limit above.
    if (offset < 14 + static_cast<std::uint64_t>(headerSize) || offset + stride * rows > size) return nullptr;
    std::lock_guard guard(gdi::Lock());
    auto* bm = new Bitmap(width, static_cast<int>(rows));
    const unsigned step = bits / 8;
    for (std::int64_t y = 0; y < rows; ++y) {
        // Bottom-up files are flipped, since our bitmaps start at the top: with 2 rows, y = 0
        // reads file row 1.
        const unsigned char* row = p + offset + stride * static_cast<std::uint64_t>(topDown ? y : rows - 1 - y);
        std::uint32_t* out = bm->pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const unsigned char* px = row + static_cast<std::size_t>(x) * step;
            out[x] = (static_cast<std::uint32_t>(px[2]) << 16) | (static_cast<std::uint32_t>(px[1]) << 8) | px[0];
        }
    }
    return Publish(bm);
}

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
    WORD id = 0;
    if (!module || !ResourceIdFromName(name, &id)) return nullptr;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!FindModuleResource(module, RESOURCE_TYPE_BITMAP, id, &data, &size)) return nullptr;
    // The resource must hold a whole BMP file, including the 14-byte header that starts with "BM".
    return CreateBitmapFromBmpFile(data, size);
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
    std::lock_guard guard(gdi::Lock());
    auto* bm = As<Bitmap>(object, Kind::Bitmap);
    if (!bm || !out || size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP info{};
    info.bmType = 0;
    info.bmWidth = bm->width;
    info.bmHeight = bm->height;
    info.bmWidthBytes = bm->width * 4;
    info.bmPlanes = 1;
    info.bmBitsPixel = 32;
    info.bmBits = nullptr;
    // Filled locally and copied as bytes, so out needs no particular alignment. A larger size
    // still writes only sizeof(BITMAP) bytes.
    std::memcpy(out, &info, sizeof(info));
    return static_cast<int>(sizeof(BITMAP));
}

namespace gdiinternal {

// colour is a stored pixel value (0x00RRGGBB), written as it is, not a COLORREF.
HBITMAP CreateFilledBitmap(int width, int height, std::uint32_t colour) {
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1LL << 26)) return nullptr;
    std::lock_guard guard(gdi::Lock());
    auto* bm = new Bitmap(width, height);
    std::fill(bm->pixels.begin(), bm->pixels.end(), colour);
    return Publish(bm);
}

// Keeps the top-left part that fits and fills the rest with colour: going from 4 x 2 to 3 x 3
// keeps 3 columns of 2 rows and fills the third row. The Bitmap object stays the same, so its
// handle and the DCs that hold it remain valid.
bool ResizeBitmap(HBITMAP bitmap, int width, int height, std::uint32_t colour) {
    std::lock_guard guard(gdi::Lock());
    auto* bm = As<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm || width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1LL << 26)) return false;
    // Built in a separate array because the row length changes, which moves pixels to other
    // indexes.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, colour);
    for (int y = 0; y < std::min(height, bm->height); ++y) {
        for (int x = 0; x < std::min(width, bm->width); ++x) {
            pixels[static_cast<std::size_t>(y) * width + x] = bm->pixels[static_cast<std::size_t>(y) * bm->width + x];
        }
    }
    bm->pixels = std::move(pixels);
    bm->width = width;
    bm->height = height;
    return true;
}

}  // namespace gdiinternal
