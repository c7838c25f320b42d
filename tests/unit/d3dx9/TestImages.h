// Image files made by the tests: PNG and JPEG through the libraries' writers, BMP and TGA byte by
// byte. Pixels are given as B, G, R, A bytes, rows top to bottom (the decoders' own layout).
#pragma once

#include <cstdint>
#include <vector>

namespace d3dx9test {

using Bytes = std::vector<std::uint8_t>;

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes bgra;

    const std::uint8_t* At(std::uint32_t x, std::uint32_t y) const { return bgra.data() + (y * width + x) * 4; }
    std::uint8_t* At(std::uint32_t x, std::uint32_t y) { return bgra.data() + (y * width + x) * 4; }
};

// Every pixel different: blue, green, red and alpha each vary with x and y.
Picture PatternPicture(std::uint32_t width, std::uint32_t height);
// The same picture with alpha 255 everywhere.
Picture Opaque(Picture p);
// Four solid quadrants (red, green, blue, white), good for lossy JPEG comparisons.
Picture QuadrantPicture(std::uint32_t side);

// PNG colour types as libpng numbers them.
enum class PngKind { Rgb, Rgba, Grey, GreyAlpha, Palette };

struct PngOptions {
    PngKind kind = PngKind::Rgba;
    int bitDepth = 8;
    bool interlaced = false;
    bool paletteTransparency = false;  // palette kind: a tRNS chunk with the pixels' alpha
};

// Encodes the picture; grey kinds use the green channel, palette kinds one entry per distinct colour.
Bytes EncodePng(const Picture& picture, const PngOptions& options);
Bytes EncodeJpeg(const Picture& picture, int quality, bool grey, bool progressive);
// A CMYK JPEG of width x height pixels, all of one colour given as stored C, M, Y, K bytes (Adobe's
// inverted convention: 255 is no ink).
Bytes EncodeCmykJpeg(std::uint32_t width, std::uint32_t height, const std::uint8_t cmyk[4]);

struct BmpOptions {
    int bitCount = 24;                      // 1, 4, 8 (palette), 16, 24, 32
    bool topDown = false;                   // negative height
    int infoHeaderSize = 40;                // 12, 40, 56, 108, 124
    bool bitfields = false;                 // 16/32 bit: BI_BITFIELDS with the masks below
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool rle = false;                       // 8 bit: RLE8, 4 bit: RLE4 (runs of equal pixels)
};

// The palette of 1/4/8-bit files is made of the picture's distinct colours (at most 2^bitCount).
Bytes EncodeBmp(const Picture& picture, const BmpOptions& options);

struct TgaOptions {
    int imageType = 2;      // 1 colour-mapped, 2 true colour, 3 grey; +8 run-length encoded
    int pixelBits = 32;     // 15, 16, 24, 32 (true colour), 8 (grey, colour-mapped)
    int mapEntryBits = 24;  // colour-mapped: 15, 16, 24, 32
    bool topDown = false;   // descriptor bit 5
    bool rightToLeft = false;
    int alphaBits = 8;  // descriptor bits 0-3
    int idLength = 0;   // bytes of image id to write
};

Bytes EncodeTga(const Picture& picture, const TgaOptions& options);

// Colour of a pixel after passing through 5 bits per channel (as 15/16-bit files store it).
std::uint8_t Through5Bits(std::uint8_t v);

}  // namespace d3dx9test
