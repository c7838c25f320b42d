/*
 * Makes small test pictures in memory and encodes them as complete image files, returned as byte
 * vectors. A picture goes into an encoder as B, G, R, A bytes, and the encoder reorders, reduces
 * or drops channels as its format and options need. libpng and libjpeg write two of the formats;
 * for the other two, headers, palettes and run-length packets are put together by hand.
 * Colour-mapped output first goes through one shared palette step that numbers the distinct
 * colours. Nothing is kept between calls, and callers must choose options the format allows and
 * pictures with few enough colours for the index width.
 */
#include "TestImages.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <map>

namespace d3dx9test {

// Sums are cut to their low 8 bits, so values wrap. Red depends only on x and green only on y,
// both with odd factors, so no two pixels share a red and green pair up to 256 x 256, even when
// alpha is dropped. Pixel (1, 1) gets blue 48, green 60, red 129 and alpha 209.
Picture PatternPicture(std::uint32_t width, std::uint32_t height) {
    Picture p{width, height, Bytes(static_cast<std::size_t>(width) * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* px = p.At(x, y);
            px[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
            px[1] = static_cast<std::uint8_t>(y * 53 + 7);
            px[2] = static_cast<std::uint8_t>(x * 29 + 100);
            px[3] = static_cast<std::uint8_t>(255 - (x + y) * 23);
        }
    }
    return p;
}

// Takes the picture by value, so the caller's own copy keeps its alpha. Expected values for files
// without an alpha channel are built from the result, because such files read back as alpha 255.
Picture Opaque(Picture p) {
    for (std::size_t i = 3; i < p.bgra.size(); i += 4) p.bgra[i] = 0xFF;
    return p;
}

Picture QuadrantPicture(std::uint32_t side) {
    Picture p{side, side, Bytes(static_cast<std::size_t>(side) * side * 4)};
    static const std::uint8_t colours[4][4] = {
        {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            // Bit 0 of the index means the right half and bit 1 the lower half. With an odd side
            // the right and lower parts are the larger ones: side 5 splits into 2 and 3.
            const int q = (x >= side / 2 ? 1 : 0) + (y >= side / 2 ? 2 : 0);
            std::memcpy(p.At(x, y), colours[q], 4);
        }
    }
    return p;
}

// Scales to 0..31 and back to 0..255, rounding to the nearest step both times in integer
// arithmetic. For 128 the first step gives 8191 / 510 = 16 and the second 4095 / 31 = 132.
std::uint8_t Through5Bits(std::uint8_t v) {
    const std::uint32_t five = (2u * v * 31 + 255) / 510;
    return static_cast<std::uint8_t>((five * 255 + 15) / 31);
}

namespace {

// Packs the four bytes as 0xAARRGGBB, so writing the value out low byte first gives B, G, R, A
// again. Alpha is widened to unsigned before its shift because it lands in the top bit.
std::uint32_t Key(const std::uint8_t* bgra) {
    return static_cast<std::uint32_t>(bgra[0]) | (bgra[1] << 8) | (bgra[2] << 16) |
           (static_cast<std::uint32_t>(bgra[3]) << 24);
}

// Distinct colours of the picture in first-seen order, and each pixel's index.
struct Palette {
    // Values as Key packs them, with the alpha byte at the top.
    std::vector<std::uint32_t> colours;
    // Row by row from the top, so pixel (x, y) is at y * width + x; the encoders rely on this
    // order.
    std::vector<std::uint32_t> indices;
};

// Sets no limit on the number of colours, so the caller must make sure that the indices fit the
// file's bit depth. Without alpha, the top byte is forced to 0xFF before the lookup, and pixels
// that differ only in alpha share one entry.
Palette MakePalette(const Picture& picture, bool withAlpha) {
    Palette palette;
    std::map<std::uint32_t, std::uint32_t> seen;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            std::uint32_t key = Key(picture.At(x, y));
            if (!withAlpha) key |= 0xFF000000u;
            auto it = seen.find(key);
            if (it == seen.end()) {
                // The index is the size of the list before the new colour is added, so this must
                // come before the push_back.
                it = seen.emplace(key, static_cast<std::uint32_t>(palette.colours.size())).first;
                palette.colours.push_back(key);
            }
            palette.indices.push_back(it->second);
        }
    }
    return palette;
}

// Bits above the lower 16 are dropped.
void PutLe16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutLe32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// libpng hands over the file in pieces of varying length; the io pointer is the output vector that
// EncodePng registered.
void WritePngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The bytes are already in the vector, so there is nothing to flush. The function must still
// exist, since libpng would otherwise use its default flush, which treats the io pointer as a
// FILE.
void FlushPng(png_structp) {}

// Keeps the top bits and does not round: 0xB5 in 4 bits becomes 0xB.
std::uint8_t ToBits(std::uint8_t v, int bits) { return static_cast<std::uint8_t>(v >> (8 - bits)); }

}  // namespace

Bytes EncodePng(const Picture& picture, const PngOptions& options) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a non-zero value. The caller then
    // gets an empty vector instead of a partial file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Must come before png_write_info, which already sends output through this function.
    png_set_write_fn(png, &out, WritePngBytes, FlushPng);
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int channels = 4;
    switch (options.kind) {
    case PngKind::Rgb:
        colourType = PNG_COLOR_TYPE_RGB;
        channels = 3;
        break;
    case PngKind::Rgba:
        colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        channels = 4;
        break;
    case PngKind::Grey:
        colourType = PNG_COLOR_TYPE_GRAY;
        channels = 1;
        break;
    case PngKind::GreyAlpha:
        colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        channels = 2;
        break;
    case PngKind::Palette:
        colourType = PNG_COLOR_TYPE_PALETTE;
        channels = 1;
        break;
    }
    png_set_IHDR(png, info, picture.width, picture.height, options.bitDepth, colourType,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    Palette palette;
    std::vector<png_color> plte;
    std::vector<png_byte> trns;
    if (options.kind == PngKind::Palette) {
        // With transparency, one colour with two alpha values takes two entries, so that each can
        // have its own tRNS value.
        palette = MakePalette(picture, options.paletteTransparency);
        for (std::uint32_t c : palette.colours) {
            // The key holds red in bits 16 to 23, while PLTE wants red first. The alpha list grows
            // in step with the palette, since tRNS entries are matched to colours by position.
            plte.push_back(
                png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
            trns.push_back(static_cast<png_byte>(c >> 24));
        }
        png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
        if (options.paletteTransparency) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    }
    // Writes the header chunks, so palette and transparency have to be set by now.
    png_write_info(png, info);
    if (options.interlaced) png_set_interlace_handling(png);

    const int sampleBytes = options.bitDepth == 16 ? 2 : 1;
    // All rows are built before any is written, because png_write_image takes pointers to the
    // whole image and Adam7 goes through it in several passes.
    std::vector<Bytes> rows(picture.height);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        Bytes& row = rows[y];
        if (options.bitDepth < 8) {
            // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits, so 3 bytes. The zero fill
            // matters because pixels are added with OR.
            row.assign((picture.width * options.bitDepth + 7) / 8, 0);
            for (std::uint32_t x = 0; x < picture.width; ++x) {
                const std::uint32_t v = options.kind == PngKind::Palette
                                            ? palette.indices[y * picture.width + x]
                                            : ToBits(picture.At(x, y)[1], options.bitDepth);
                const std::uint32_t bit = x * options.bitDepth;
                // The leftmost pixel goes into the highest bits. At depth 4, pixel 0 is shifted by
                // 4 and pixel 1 by 0, both in byte 0.
                row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - options.bitDepth - bit % 8));
            }
            continue;
        }
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const std::uint8_t* px = picture.At(x, y);
            std::uint8_t samples[4];
            switch (options.kind) {
            case PngKind::Rgb:
                samples[0] = px[2];
                samples[1] = px[1];
                samples[2] = px[0];
                break;
            case PngKind::Rgba:
                samples[0] = px[2];
                samples[1] = px[1];
                samples[2] = px[0];
                samples[3] = px[3];
                break;
            case PngKind::Grey:
                samples[0] = px[1];
                break;
            case PngKind::GreyAlpha:
                samples[0] = px[1];
                samples[1] = px[3];
                break;
            case PngKind::Palette:
                samples[0] = static_cast<std::uint8_t>(palette.indices[y * picture.width + x]);
                break;
            }
            // Only the first `channels` samples were set by the switch above.
            for (int c = 0; c < channels; ++c) {
                row.push_back(samples[c]);
                if (sampleBytes == 2) row.push_back(samples[c]);  // v * 257, big-endian
            }
        }
    }
    std::vector<png_bytep> pointers;
    // The pointers are taken once the rows are complete, since a growing vector could move its
    // storage.
    for (Bytes& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

// Compresses `height` rows of `components` samples each in this colour space into a JPEG in memory;
// `fillRow(y, row)` gives each row's samples.
template <class FillRow>
Bytes CompressJpeg(std::uint32_t width, std::uint32_t height, int components, J_COLOR_SPACE colorSpace, int quality,
                   bool progressive, FillRow fillRow) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The standard handler ends the process on a fatal error, so no failure is returned to the
    // caller. It is installed before the compressor is created because creation itself can report
    // errors.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, the library allocates the output and enlarges it as needed. That memory
    // belongs to this function, which copies it out and frees it at the end.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = colorSpace;
    // Derives the file's colour space and tables from in_color_space, so that must be set first.
    // Quality and progression change these defaults and therefore come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row;
    // jpeg_write_scanlines moves next_scanline on. The same row vector is passed each time, so a
    // callback finds in it what it left there for the row before.
    while (cinfo.next_scanline < cinfo.image_height) {
        fillRow(static_cast<std::uint32_t>(cinfo.next_scanline), row);
        // Taken after the callback, which may resize the vector and move its data.
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer pointer and size are final only once jpeg_finish_compress has run.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

}  // namespace

// Grey files take the green channel as their single component. Colour files pass whole B, G, R, A
// pixels to the library, and the alpha does not reach the file.
Bytes EncodeJpeg(const Picture& picture, int quality, bool grey, bool progressive) {
    return CompressJpeg(picture.width, picture.height, grey ? 1 : 4, grey ? JCS_GRAYSCALE : JCS_EXT_BGRA, quality,
                        progressive, [&](std::uint32_t y, Bytes& row) {
                            if (grey) {
                                row.resize(picture.width);
                                for (std::uint32_t x = 0; x < picture.width; ++x) row[x] = picture.At(x, y)[1];
                            } else {
                                row.assign(picture.At(0, y), picture.At(0, y) + picture.width * 4);
                            }
                        });
}

Bytes EncodeCmykJpeg(std::uint32_t width, std::uint32_t height, const std::uint8_t cmyk[4]) {
    return CompressJpeg(width, height, 4, JCS_CMYK, 100, false, [&](std::uint32_t, Bytes& row) {
        // All rows are alike, so the row is filled on the first call and then reused.
        if (row.empty()) {
            for (std::uint32_t x = 0; x < width; ++x) row.insert(row.end(), cmyk, cmyk + 4);
        }
    });
}

namespace {

// Masks come in red, green, blue, alpha order and must be contiguous runs of bits. The channel is
// scaled to the mask's width and rounded: 128 under 0x07E0 has shift 5 and maximum 63, gives 16383
// / 510 = 32, and is stored as 0x0400.
std::uint32_t PackWithMasks(const std::uint8_t* bgra, const std::uint32_t masks[4]) {
    const std::uint8_t channel[4] = {bgra[2], bgra[1], bgra[0], bgra[3]};
    std::uint32_t v = 0;
    for (int c = 0; c < 4; ++c) {
        // An absent channel adds nothing. Without this test a zero mask would give a shift of 32,
        // which is undefined for a 32-bit value.
        if (masks[c] == 0) continue;
        const int shift = std::countr_zero(masks[c]);
        const std::uint32_t maximum = masks[c] >> shift;
        v |= ((2u * channel[c] * maximum + 255) / 510) << shift;
    }
    return v;
}

// Writes pairs of count and value, with runs cut at 255 because the count is one byte. 300 pixels
// of index 2 become 255, 2, 45, 2 and then the end mark 0, 0. A count is at least 1, as 0
// introduces an escape code.
void AppendRle(Bytes& out, const std::vector<std::uint32_t>& row, bool four) {
    std::size_t x = 0;
    while (x < row.size()) {
        std::size_t run = 1;
        while (x + run < row.size() && row[x + run] == row[x] && run < 255) ++run;
        out.push_back(static_cast<std::uint8_t>(run));
        // An RLE4 run alternates between the two halves of the value byte, so both hold the same
        // index: 3 becomes 0x33.
        out.push_back(static_cast<std::uint8_t>(four ? (row[x] << 4) | row[x] : row[x]));
        x += run;
    }
    out.push_back(0);
    out.push_back(0);  // end of line
}

}  // namespace

Bytes EncodeBmp(const Picture& picture, const BmpOptions& o) {
    const bool paletted = o.bitCount <= 8;
    Palette palette;
    if (paletted) palette = MakePalette(picture, false);
    // The 12-byte header has 16-bit sizes, no compression field and palette entries of 3 bytes
    // instead of 4.
    const bool core = o.infoHeaderSize == 12;
    const std::uint32_t entrySize = core ? 3 : 4;
    const std::uint32_t paletteBytes = paletted ? static_cast<std::uint32_t>(palette.colours.size()) * entrySize : 0;
    // Only the 40-byte header is followed by separate masks; the larger ones hold them inside.
    const bool masksAfterHeader = o.bitfields && o.infoHeaderSize == 40;
    // An 8-bit file with a 40-byte header and 4 colours has its pixels at 14 + 40 + 16 = 70, a 565
    // file at 14 + 40 + 12 = 66. This sum must match what is written below, byte for byte.
    const std::uint32_t pixelOffset = 14 + o.infoHeaderSize + (masksAfterHeader ? 12 : 0) + paletteBytes;
    std::uint32_t defaultMasks[4] = {0x7C00, 0x03E0, 0x001F, 0};
    if (o.bitCount == 32) {
        defaultMasks[0] = 0x00FF0000;
        defaultMasks[1] = 0x0000FF00;
        defaultMasks[2] = 0x000000FF;
    }
    const std::uint32_t* masks = o.bitfields ? o.masks : defaultMasks;

    // Pixel rows in file order.
    Bytes pixels;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16.
    const std::uint32_t stride = ((picture.width * o.bitCount + 31) / 32) * 4;
    for (std::uint32_t fileRow = 0; fileRow < picture.height; ++fileRow) {
        const std::uint32_t y = o.topDown ? fileRow : picture.height - 1 - fileRow;
        // Run-length rows have no padding; their end mark separates them.
        if (o.rle) {
            std::vector<std::uint32_t> row(palette.indices.begin() + y * picture.width,
                                           palette.indices.begin() + (y + 1) * picture.width);
            AppendRle(pixels, row, o.bitCount == 4);
            continue;
        }
        Bytes row(stride, 0);
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const std::uint8_t* px = picture.At(x, y);
            switch (o.bitCount) {
            case 1:
            case 4:
            case 8: {
                const std::uint32_t index = palette.indices[y * picture.width + x];
                const std::uint32_t bit = x * o.bitCount;
                row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - o.bitCount - bit % 8));
                break;
            }
            case 16: {
                const std::uint32_t v = PackWithMasks(px, masks);
                row[x * 2] = static_cast<std::uint8_t>(v);
                row[x * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case 24:
                std::memcpy(&row[x * 3], px, 3);
                break;
            case 32: {
                // Plain 32-bit pixels keep their four bytes as they are, alpha included.
                const std::uint32_t v = o.bitfields ? PackWithMasks(px, masks) : Key(px);
                for (int i = 0; i < 4; ++i) row[x * 4 + i] = static_cast<std::uint8_t>(v >> (8 * i));
                break;
            }
            }
        }
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    if (o.rle) {
        pixels.push_back(0);
        pixels.push_back(1);  // end of bitmap
    }

    Bytes out;
    out.push_back('B');
    out.push_back('M');
    // The file size needs the length of the pixel data, which is why the pixels are encoded before
    // the header.
    PutLe32(out, pixelOffset + static_cast<std::uint32_t>(pixels.size()));
    PutLe32(out, 0);
    PutLe32(out, pixelOffset);
    PutLe32(out, o.infoHeaderSize);
    if (core) {
        PutLe16(out, picture.width);
        PutLe16(out, picture.height);
        PutLe16(out, 1);
        PutLe16(out, o.bitCount);
    } else {
        const std::uint32_t compression = o.rle ? (o.bitCount == 8 ? 1 : 2) : (o.bitfields ? 3 : 0);
        PutLe32(out, picture.width);
        PutLe32(out,
                o.topDown ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(picture.height)) : picture.height);
        PutLe16(out, 1);
        PutLe16(out, o.bitCount);
        PutLe32(out, compression);
        PutLe32(out, static_cast<std::uint32_t>(pixels.size()));
        PutLe32(out, 2835);
        PutLe32(out, 2835);
        PutLe32(out, paletted ? static_cast<std::uint32_t>(palette.colours.size()) : 0);
        PutLe32(out, 0);
        if (o.infoHeaderSize > 40) {
            // The masks start right after the first 40 header bytes. The resize then fills the
            // rest of the declared header with zeros, counting the 14 bytes of file header too.
            for (int i = 0; i < 4; ++i) PutLe32(out, o.bitfields ? o.masks[i] : 0);
            out.resize(14 + o.infoHeaderSize, 0);
        }
        if (masksAfterHeader) {
            for (int i = 0; i < 3; ++i) PutLe32(out, o.masks[i]);
        }
    }
    for (std::uint32_t c : palette.colours) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        if (!core) out.push_back(0);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

namespace {

// For 16 bits, alpha from 128 up sets the top bit: red 255, green 128, blue 64, alpha 128 gives
// 31, 16, 8 and so 0xFE08, low byte first. For 15 bits that bit stays clear. 24 and 32 bits copy
// the first 3 or 4 bytes.
void AppendTgaColour(Bytes& out, const std::uint8_t* px, int bits) {
    if (bits == 15 || bits == 16) {
        const auto five = [](std::uint8_t v) {
            return (2u * v * 31 + 255) / 510;
        };
        std::uint32_t v = (five(px[2]) << 10) | (five(px[1]) << 5) | five(px[0]);
        if (bits == 16 && px[3] >= 128) v |= 0x8000;
        PutLe16(out, v);
    } else {
        out.insert(out.end(), px, px + bits / 8);
    }
}

}  // namespace

Bytes EncodeTga(const Picture& picture, const TgaOptions& o) {
    // Type 10 is 8 + 2, so true colour with run-length packets.
    const int baseType = o.imageType & 7;
    const bool rle = (o.imageType & 8) != 0;
    Palette palette;
    // Alpha counts as part of a colour only for map entries with room for it.
    if (baseType == 1) palette = MakePalette(picture, o.mapEntryBits == 32 || o.mapEntryBits == 16);
    Bytes out;
    out.push_back(static_cast<std::uint8_t>(o.idLength));
    out.push_back(baseType == 1 ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(o.imageType));
    PutLe16(out, 0);  // first map entry
    PutLe16(out, baseType == 1 ? static_cast<std::uint32_t>(palette.colours.size()) : 0);
    out.push_back(baseType == 1 ? static_cast<std::uint8_t>(o.mapEntryBits) : 0);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, picture.width);
    PutLe16(out, picture.height);
    out.push_back(static_cast<std::uint8_t>(o.pixelBits));
    // Alpha bits fill the low four bits, and the two direction flags sit above them: 8 alpha bits
    // with rows from the top give 0x28.
    out.push_back(
        static_cast<std::uint8_t>((o.alphaBits & 0x0F) | (o.rightToLeft ? 0x10 : 0) | (o.topDown ? 0x20 : 0)));
    for (int i = 0; i < o.idLength; ++i) out.push_back(static_cast<std::uint8_t>('a' + i % 26));
    for (std::uint32_t c : palette.colours) {
        const std::uint8_t px[4] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                    static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 24)};
        AppendTgaColour(out, px, o.mapEntryBits);
    }
    // Encoded pixels in file order.
    std::vector<Bytes> encoded;
    // Each pixel is kept as its own encoded bytes, so the packets below compare what is stored.
    // Two colours that become equal in 5 bits can thus join one run.
    for (std::uint32_t fileRow = 0; fileRow < picture.height; ++fileRow) {
        const std::uint32_t y = o.topDown ? fileRow : picture.height - 1 - fileRow;
        for (std::uint32_t fileX = 0; fileX < picture.width; ++fileX) {
            const std::uint32_t x = o.rightToLeft ? picture.width - 1 - fileX : fileX;
            Bytes pixel;
            if (baseType == 1)
                pixel.push_back(static_cast<std::uint8_t>(palette.indices[y * picture.width + x]));
            else if (baseType == 3)
                pixel.push_back(picture.At(x, y)[1]);
            else
                AppendTgaColour(pixel, picture.At(x, y), o.pixelBits);
            encoded.push_back(pixel);
        }
    }
    if (!rle) {
        for (const Bytes& p : encoded) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    std::size_t i = 0;
    // The pixels form one flat list, so a packet may run on from one row into the next. Packets
    // hold at most 128 pixels, since the count is stored less one in 7 bits; three equal pixels
    // give 0x82 and one pixel value.
    while (i < encoded.size()) {
        std::size_t run = 1;
        while (i + run < encoded.size() && encoded[i + run] == encoded[i] && run < 128) ++run;
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), encoded[i].begin(), encoded[i].end());
            i += run;
            continue;
        }
        // The raw packet stops before a pixel that equals its successor, leaving it to start a
        // run. A, B, C, C becomes 0x01, A, B and then 0x81, C.
        std::size_t raw = 1;
        while (i + raw < encoded.size() && raw < 128 &&
               !(i + raw + 1 < encoded.size() && encoded[i + raw] == encoded[i + raw + 1])) {
            ++raw;
        }
        out.push_back(static_cast<std::uint8_t>(raw - 1));
        for (std::size_t k = 0; k < raw; ++k) out.insert(out.end(), encoded[i + k].begin(), encoded[i + k].end());
        i += raw;
    }
    return out;
}

}  // namespace d3dx9test
