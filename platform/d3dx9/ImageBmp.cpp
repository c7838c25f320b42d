// Windows bitmap files: the core (12-byte) and the 40, 52, 56, 108 and 124-byte info headers;
// 1, 4 and 8-bit palettes (uncompressed, RLE4, RLE8), 16 and 32-bit with or without bit fields,
// 24-bit. Every read is checked against the file's size.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/d3dx9/ImageDecoder.h"

namespace d3dx9 {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One colour channel held in a bit mask of a 16 or 32-bit pixel.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (mask != 0) {
            shift = std::countr_zero(mask);
            maximum = mask >> shift;
        }
    }
    // A mask must be one run of set bits for its value to mean anything.
    bool Valid() const { return mask == 0 || (maximum & (maximum + 1)) == 0; }
    std::uint8_t Extract(std::uint32_t pixel, std::uint8_t absent) const {
        if (mask == 0) return absent;
        const std::uint32_t value = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) * 255 + maximum / 2) / maximum);
    }
};

struct BmpLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: rows stored top to bottom
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t paletteOffset = 0;
    std::uint32_t paletteCount = 0;
    std::uint32_t paletteEntrySize = 4;
    std::uint32_t pixelOffset = 0;
    Channel red, green, blue, alpha;
};

// Fills in the bit masks of 16 and 32-bit pixels and the file's own format.
bool ChooseMasks(BmpLayout& layout, ImageHeader& header, bool masksGiven, std::uint32_t r, std::uint32_t g,
                 std::uint32_t b, std::uint32_t a) {
    if (!masksGiven) {
        if (layout.bitCount == 16) {
            r = 0x7C00;
            g = 0x03E0;
            b = 0x001F;
        } else {
            r = 0x00FF0000;
            g = 0x0000FF00;
            b = 0x000000FF;
        }
        a = 0;
    }
    layout.red = Channel(r);
    layout.green = Channel(g);
    layout.blue = Channel(b);
    layout.alpha = Channel(a);
    if (!layout.red.Valid() || !layout.green.Valid() || !layout.blue.Valid() || !layout.alpha.Valid()) return false;
    header.hasAlpha = a != 0;
    if (layout.bitCount == 16) {
        if (r == 0xF800 && g == 0x07E0 && b == 0x001F)
            header.sourceFormat = source_format::R5G6B5;
        else if (a == 0x8000)
            header.sourceFormat = source_format::A1R5G5B5;
        else if (a == 0xF000)
            header.sourceFormat = source_format::A4R4G4B4;
        else
            header.sourceFormat = source_format::X1R5G5B5;
    } else {
        if (r == 0x3FF00000 && g == 0x000FFC00 && b == 0x000003FF)
            header.sourceFormat = source_format::A2R10G10B10;
        else
            header.sourceFormat = a != 0 ? source_format::A8R8G8B8 : source_format::X8R8G8B8;
    }
    return true;
}

bool ParseBmpHeader(const std::uint8_t* data, std::size_t size, BmpLayout& layout, ImageHeader& header) {
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
    layout.pixelOffset = Read32(data + 10);
    const std::uint32_t infoSize = Read32(data + 14);
    if (infoSize != 12 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124) {
        return false;
    }
    if (size < 14 + static_cast<std::size_t>(infoSize)) return false;
    const std::uint8_t* info = data + 14;
    std::uint32_t paletteCount = 0;
    bool masksGiven = false;
    std::uint32_t r = 0, g = 0, b = 0, a = 0;
    std::uint32_t afterHeader = 14 + infoSize;
    if (infoSize == 12) {
        layout.width = Read16(info + 4);
        layout.height = Read16(info + 6);
        layout.bitCount = Read16(info + 10);
        layout.paletteEntrySize = 3;
    } else {
        layout.width = static_cast<std::int32_t>(Read32(info + 4));
        layout.height = static_cast<std::int32_t>(Read32(info + 8));
        layout.bitCount = Read16(info + 14);
        layout.compression = Read32(info + 16);
        paletteCount = Read32(info + 32);
        if (layout.compression == kBiBitfields || layout.compression == kBiAlphaBitfields) {
            masksGiven = true;
            const std::uint32_t maskBytes = layout.compression == kBiAlphaBitfields ? 16 : 12;
            const std::uint8_t* masks = info + 40;
            if (infoSize == 40) {
                // The masks follow a 40-byte header.
                if (size < static_cast<std::size_t>(afterHeader) + maskBytes) return false;
                afterHeader += maskBytes;
            } else if (infoSize < 40 + maskBytes) {
                return false;
            }
            r = Read32(masks);
            g = Read32(masks + 4);
            b = Read32(masks + 8);
            // The alpha mask: part of BI_ALPHABITFIELDS, or the version 3 and later headers' own field.
            if (maskBytes == 16 || infoSize >= 56) a = Read32(masks + 12);
        } else if (infoSize >= 56) {
            // A version 3 or later header can give an alpha mask to a plain 32-bit file.
            a = layout.bitCount == 32 ? Read32(info + 52) : 0;
            if (a != 0) {
                masksGiven = true;
                r = 0x00FF0000;
                g = 0x0000FF00;
                b = 0x000000FF;
            }
        }
    }
    if (layout.width <= 0 || layout.height == 0) return false;
    const std::int64_t rows = layout.height < 0 ? -layout.height : layout.height;
    if (!ImageSizeAcceptable(static_cast<std::uint64_t>(layout.width), static_cast<std::uint64_t>(rows))) return false;

    header.fileType = ImageFileType::Bmp;
    header.width = static_cast<std::uint32_t>(layout.width);
    header.height = static_cast<std::uint32_t>(rows);
    header.hasAlpha = false;
    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8: {
        const bool rleFits = (layout.compression == kBiRle8 && layout.bitCount == 8) ||
                             (layout.compression == kBiRle4 && layout.bitCount == 4);
        if (layout.compression != kBiRgb && !rleFits) return false;
        if (rleFits && layout.height < 0) return false;  // compressed bitmaps are always bottom-up
        const std::uint32_t maximum = 1u << layout.bitCount;
        layout.paletteCount = (paletteCount == 0 || paletteCount > maximum) ? maximum : paletteCount;
        // The palette ends where the pixels begin (core headers give no count; many files hold
        // fewer entries than the bit depth allows).
        if (layout.pixelOffset < afterHeader) return false;
        layout.paletteCount =
            std::min(layout.paletteCount, (layout.pixelOffset - afterHeader) / layout.paletteEntrySize);
        layout.paletteOffset = afterHeader;
        const std::uint64_t paletteEnd =
            static_cast<std::uint64_t>(afterHeader) + std::uint64_t{layout.paletteCount} * layout.paletteEntrySize;
        if (paletteEnd > size) return false;
        header.sourceFormat = source_format::P8;
        return true;
    }
    case 16:
    case 32:
        if (layout.compression != kBiRgb && !masksGiven) return false;
        return ChooseMasks(layout, header, masksGiven, r, g, b, a);
    case 24:
        if (layout.compression != kBiRgb) return false;
        header.sourceFormat = source_format::R8G8B8;
        return true;
    default:
        return false;
    }
}

class BmpPixels {
public:
    BmpPixels(const std::uint8_t* data, const BmpLayout& layout, DecodedImage* out)
        : data(data), layout(layout), out(out), width(out->header.width), height(out->header.height) {}

    // The destination row of file row `fileRow` (files store the bottom row first unless the height
    // is negative).
    std::uint8_t* Row(std::uint32_t fileRow) {
        const std::uint32_t y = layout.height < 0 ? fileRow : height - 1 - fileRow;
        return out->pixels.data() + static_cast<std::size_t>(y) * width * 4;
    }

    bool PaletteColour(std::uint32_t index, std::uint8_t* bgra) const {
        if (index >= layout.paletteCount) return false;
        const std::uint8_t* entry = data + layout.paletteOffset + index * layout.paletteEntrySize;
        bgra[0] = entry[0];
        bgra[1] = entry[1];
        bgra[2] = entry[2];
        bgra[3] = 0xFF;
        return true;
    }

    bool DecodeUncompressed(std::size_t size) {
        const std::uint64_t stride = ((std::uint64_t{width} * layout.bitCount + 31) / 32) * 4;
        if (layout.pixelOffset > size || stride * height > size - layout.pixelOffset) return false;
        const std::uint32_t bytesPerPixel = layout.bitCount / 8;
        for (std::uint32_t fileRow = 0; fileRow < height; ++fileRow) {
            const std::uint8_t* src = data + layout.pixelOffset + stride * fileRow;
            std::uint8_t* dst = Row(fileRow);
            for (std::uint32_t x = 0; x < width; ++x, dst += 4) {
                if (layout.bitCount < 8) {
                    const std::uint32_t bitPosition = x * layout.bitCount;
                    const std::uint32_t shift = 8 - layout.bitCount - (bitPosition % 8);
                    const std::uint32_t index = (src[bitPosition / 8] >> shift) & ((1u << layout.bitCount) - 1);
                    if (!PaletteColour(index, dst)) return false;
                } else if (layout.bitCount == 8) {
                    if (!PaletteColour(src[x], dst)) return false;
                } else if (layout.bitCount == 24) {
                    const std::uint8_t* p = src + x * 3;
                    dst[0] = p[0];
                    dst[1] = p[1];
                    dst[2] = p[2];
                    dst[3] = 0xFF;
                } else {
                    const std::uint8_t* p = src + x * bytesPerPixel;
                    const std::uint32_t pixel = bytesPerPixel == 2 ? Read16(p) : Read32(p);
                    dst[0] = layout.blue.Extract(pixel, 0);
                    dst[1] = layout.green.Extract(pixel, 0);
                    dst[2] = layout.red.Extract(pixel, 0);
                    dst[3] = layout.alpha.Extract(pixel, 0xFF);
                }
            }
        }
        return true;
    }

    // RLE8 and RLE4: runs and absolute stretches of palette indices, with end-of-line, delta and
    // end-of-bitmap escapes. Pixels that a delta or an early end of line skips stay opaque black.
    // The data must end with the end-of-bitmap escape; running out of bytes first is a truncated file.
    bool DecodeRle(std::size_t size) {
        if (layout.pixelOffset >= size) return false;
        for (std::size_t i = 0; i < out->pixels.size(); i += 4) {
            out->pixels[i + 3] = 0xFF;
        }
        const bool four = layout.compression == kBiRle4;
        std::size_t pos = layout.pixelOffset;
        std::uint32_t x = 0;
        std::uint32_t fileRow = 0;
        auto put = [&](std::uint32_t index) {
            if (x < width && fileRow < height) {
                if (!PaletteColour(index, Row(fileRow) + static_cast<std::size_t>(x) * 4)) return false;
            }
            ++x;
            return true;
        };
        while (true) {
            if (size - pos < 2) return false;
            const std::uint32_t count = data[pos];
            const std::uint32_t value = data[pos + 1];
            pos += 2;
            if (count > 0) {
                for (std::uint32_t i = 0; i < count; ++i) {
                    const std::uint32_t index = four ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value;
                    if (!put(index)) return false;
                }
                continue;
            }
            if (value == 0) {  // end of line
                x = 0;
                ++fileRow;
            } else if (value == 1) {  // end of bitmap
                return true;
            } else if (value == 2) {  // delta: move right and up
                if (size - pos < 2) return false;
                x += data[pos];
                fileRow += data[pos + 1];
                pos += 2;
            } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
                const std::size_t bytes = four ? (value + 1) / 2 : value;
                const std::size_t padded = (bytes + 1) & ~std::size_t{1};
                if (size - pos < padded) return false;
                for (std::uint32_t i = 0; i < value; ++i) {
                    const std::uint32_t byte = data[pos + (four ? i / 2 : i)];
                    const std::uint32_t index = four ? ((i % 2 == 0) ? byte >> 4 : byte & 0x0F) : byte;
                    if (!put(index)) return false;
                }
                pos += padded;
            }
            if (fileRow > height) return false;  // a run that leaves the bitmap: damaged data
        }
    }

private:
    const std::uint8_t* data;
    const BmpLayout& layout;
    DecodedImage* out;
    std::uint32_t width;
    std::uint32_t height;
};

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage* out) {
    if (data == nullptr || out == nullptr) return false;
    BmpLayout layout;
    if (!ParseBmpHeader(data, size, layout, out->header)) return false;
    const bool rle = layout.compression == kBiRle8 || layout.compression == kBiRle4;
    if (!rle) {
        // Check that the rows are all there before making room for them.
        const std::uint64_t stride = ((std::uint64_t{out->header.width} * layout.bitCount + 31) / 32) * 4;
        if (layout.pixelOffset > size || stride * out->header.height > size - layout.pixelOffset) return false;
    }
    out->pixels.assign(static_cast<std::size_t>(out->header.width) * out->header.height * 4, 0);
    BmpPixels pixels(data, layout, out);
    const bool ok = rle ? pixels.DecodeRle(size) : pixels.DecodeUncompressed(size);
    if (!ok) out->pixels.clear();
    return ok;
}

}  // namespace d3dx9
