// The image decoders: every file layout they read, the format each reports, and damaged or
// truncated files failing without reading past their bytes (each prefix is copied into a buffer
// of its exact size, so the sanitizer build catches any overread).
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <string>

#include "TestImages.h"
#include "platform/d3dx9/ImageDecoder.h"

namespace {

using d3dx9::DecodedImage;
using d3dx9::ImageFileType;
using namespace d3dx9test;
namespace sf = d3dx9::source_format;

// A file with no bytes reaches the decoder as size 0, possibly with a null pointer, because data()
// of an empty vector may be null.
bool Decode(const Bytes& file, DecodedImage* out) { return d3dx9::DecodeImage(file.data(), file.size(), out); }

// The ASSERT macros leave only this helper, not the test that called it, so a caller goes on with
// its next case after a mismatch. The three size checks come first because the loop indexes both
// buffers with the expected dimensions.
void ExpectPixelsEqual(const DecodedImage& image, const Picture& expected) {
    ASSERT_EQ(image.header.width, expected.width);
    ASSERT_EQ(image.header.height, expected.height);
    ASSERT_EQ(image.pixels.size(), expected.bgra.size());
    for (std::uint32_t y = 0; y < expected.height; ++y) {
        for (std::uint32_t x = 0; x < expected.width; ++x) {
            // Rows are packed without padding, four bytes a pixel: in a picture 7 wide, pixel (2,
            // 1) starts at byte (7 + 2) * 4 = 36.
            const std::uint8_t* a = image.pixels.data() + (y * expected.width + x) * 4;
            const std::uint8_t* e = expected.At(x, y);
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(a[c], e[c]) << "pixel (" << x << ", " << y << ") channel " << c;
            }
        }
    }
}

// Pixels within `margin` of the picture's middle lines are skipped (colour JPEGs store chroma at half
// resolution and smooth it across edges).
void ExpectPixelsNear(const DecodedImage& image, const Picture& expected, int tolerance, std::uint32_t margin) {
    ASSERT_EQ(image.header.width, expected.width);
    ASSERT_EQ(image.header.height, expected.height);
    // With size 32 and margin 3 this holds for 13 to 18, the three pixels on each side of the
    // middle. With margin 0 it never holds, so nothing is skipped. The margin is added to v rather
    // than subtracted from size / 2, which would wrap below zero for a small unsigned size.
    const auto nearMiddle = [margin](std::uint32_t v, std::uint32_t size) {
        return v + margin >= size / 2 && v < size / 2 + margin;
    };
    for (std::uint32_t y = 0; y < expected.height; ++y) {
        for (std::uint32_t x = 0; x < expected.width; ++x) {
            // Being near the middle of either axis is enough, so the skipped area is a cross along
            // the borders between the quadrants.
            if (nearMiddle(x, expected.width) || nearMiddle(y, expected.height)) continue;
            const std::uint8_t* a = image.pixels.data() + (y * expected.width + x) * 4;
            const std::uint8_t* e = expected.At(x, y);
            for (int c = 0; c < 4; ++c) {
                // Both bytes are promoted to int before the subtraction, so a negative difference
                // reaches std::abs intact.
                ASSERT_LE(std::abs(a[c] - e[c]), tolerance) << "pixel (" << x << ", " << y << ") channel " << c;
            }
        }
    }
}

// Every strict prefix of a valid file fails, read from a buffer of exactly its length.
void ExpectEveryPrefixFails(const Bytes& file, std::size_t step = 1) {
    // Lengths start at 0, so the empty file is tried too, and stop short of the full length, which
    // would decode. A step above 1 samples the lengths to save time: step 3 tries 0, 3, 6 and so
    // on.
    for (std::size_t length = 0; length < file.size(); length += step) {
        Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        DecodedImage image;
        ASSERT_FALSE(d3dx9::DecodeImage(prefix.data(), prefix.size(), &image)) << "prefix of " << length << " bytes";
        // A failed decode must not hand back partly decoded pixels.
        ASSERT_TRUE(image.pixels.empty());
    }
}

// Each pixel's colour with grey taken from green, as the grey writers store it.
Picture GreyOf(Picture p, bool keepAlpha) {
    // Pixels are stored blue, green, red, alpha, so i + 1 is green. The chained assignment runs
    // right to left and leaves green itself unchanged.
    for (std::size_t i = 0; i < p.bgra.size(); i += 4) {
        p.bgra[i] = p.bgra[i + 2] = p.bgra[i + 1];
        if (!keepAlpha) p.bgra[i + 3] = 0xFF;
    }
    return p;
}

// Builds what a 15 or 16 bit file can give back: each colour channel goes through Through5Bits,
// and alpha is cut to one bit, so 127 becomes 0 and 128 becomes 255. Without an alpha bit each
// pixel is opaque.
Picture Through5BitsOf(Picture p, bool oneBitAlpha) {
    for (std::size_t i = 0; i < p.bgra.size(); i += 4) {
        for (int c = 0; c < 3; ++c) p.bgra[i + c] = Through5Bits(p.bgra[i + c]);
        p.bgra[i + 3] = oneBitAlpha ? (p.bgra[i + 3] >= 128 ? 0xFF : 0x00) : 0xFF;
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// PNG
// ---------------------------------------------------------------------------------------------

struct PngCase {
    const char* name;
    PngOptions options;
    // The format the decoder must report for the file, which may differ from the layout of the
    // decoded pixels: these are compared as four bytes each whatever the source was.
    std::uint32_t format;
    bool hasAlpha;
};

// One picture is written in each layout, and the expected pixels are worked out from what that
// layout can store. At 7 x 5 all seven passes of an interlaced PNG hold pixels, since the second
// starts at column 4 and the third at row 4. The 35 pixels also fit a 256-entry palette whatever
// their colours.
TEST(PngDecoderTest, EveryColourTypeDecodesExactly) {
    const Picture source = PatternPicture(7, 5);
    const PngCase cases[] = {
        {"rgba", {PngKind::Rgba, 8, false, false}, sf::A8R8G8B8, true},
        {"rgb", {PngKind::Rgb, 8, false, false}, sf::R8G8B8, false},
        {"grey", {PngKind::Grey, 8, false, false}, sf::L8, false},
        {"grey alpha", {PngKind::GreyAlpha, 8, false, false}, sf::A8L8, true},
        {"palette", {PngKind::Palette, 8, false, false}, sf::P8, false},
        {"palette with transparency", {PngKind::Palette, 8, false, true}, sf::P8, true},
        {"rgba 16 bit", {PngKind::Rgba, 16, false, false}, sf::A8R8G8B8, true},
        {"rgba interlaced", {PngKind::Rgba, 8, true, false}, sf::A8R8G8B8, true},
        {"grey interlaced 16 bit", {PngKind::Grey, 16, true, false}, sf::L8, false},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = EncodePng(source, c.options);
        // An empty result means the writer failed; stopping here keeps that from looking like a
        // decoder error.
        ASSERT_FALSE(file.empty());
        DecodedImage image;
        ASSERT_TRUE(Decode(file, &image));
        EXPECT_EQ(image.header.fileType, ImageFileType::Png);
        EXPECT_EQ(image.header.sourceFormat, c.format);
        EXPECT_EQ(image.header.hasAlpha, c.hasAlpha);
        Picture expected = source;
        const bool grey = c.options.kind == PngKind::Grey || c.options.kind == PngKind::GreyAlpha;
        // Alpha survives in three cases: a full alpha channel, grey with alpha, and a palette with
        // transparency. In the others the decoder must fill in 255.
        const bool alpha =
            c.options.kind == PngKind::Rgba || c.options.kind == PngKind::GreyAlpha || c.options.paletteTransparency;
        expected = grey ? GreyOf(expected, alpha) : (alpha ? expected : Opaque(expected));
        ExpectPixelsEqual(image, expected);
    }
}

// Nine pixels of 2 bits take 18 bits, so each row ends in a partly used third byte and the decoder
// must start the next row on a fresh byte.
TEST(PngDecoderTest, LowBitDepthGreyIsWidenedToEightBits) {
    const Picture source = PatternPicture(9, 3);
    const Bytes file = EncodePng(source, {PngKind::Grey, 2, false, false});
    DecodedImage image;
    ASSERT_TRUE(Decode(file, &image));
    Picture expected = GreyOf(source, false);
    for (std::size_t i = 0; i < expected.bgra.size(); i += 4) {
        // The top two bits give a level from 0 to 3, and 255 / 3 = 85 spreads the levels over the
        // full range: 100 becomes level 1 and then 85, 200 becomes level 3 and then 255.
        const std::uint8_t v = static_cast<std::uint8_t>((expected.bgra[i] >> 6) * 85);
        expected.bgra[i] = expected.bgra[i + 1] = expected.bgra[i + 2] = v;
    }
    ExpectPixelsEqual(image, expected);
}

// With a step of 1 this includes the file that lacks only its last byte, so the decoder has to
// read through the end chunk before it reports success, even though the pixels are complete by
// then.
TEST(PngDecoderTest, TruncatedFilesFail) {
    ExpectEveryPrefixFails(EncodePng(PatternPicture(6, 4), {PngKind::Rgba, 8, false, false}));
    ExpectEveryPrefixFails(EncodePng(PatternPicture(6, 4), {PngKind::Palette, 8, true, true}));
}

TEST(PngDecoderTest, DamagedChunksFail) {
    const Bytes good = EncodePng(PatternPicture(6, 4), {PngKind::Rgba, 8, false, false});
    // A byte changed inside the header chunk, inside the image data, and in the end chunk's CRC.
    for (std::size_t offset : {std::size_t{18}, good.size() / 2, good.size() - 1}) {
        Bytes bad = good;
        // XOR with a non-zero value is certain to change the byte. Byte 18 is the third of the
        // four big-endian width bytes, so there the width goes from 6 to 6 + 0x4000 = 16390 while
        // the stored CRC stays as it was.
        bad[offset] ^= 0x40;
        DecodedImage image;
        EXPECT_FALSE(Decode(bad, &image)) << "byte " << offset;
    }
}

// Only stored checksums are altered, not the data they cover, so the lenient decoder must return
// the exact picture. The same image object is used for both calls, which means a failed decode
// must leave it fit for reuse.
TEST(PngDecoderTest, WrongChecksumsAreIgnoredOnlyWhenAsked) {
    const Picture picture = PatternPicture(6, 4);
    Bytes bad = EncodePng(picture, {PngKind::Rgba, 8, false, false});
    bad[8 + 8 + 13] ^= 0x01;      // the header chunk's CRC (after the signature, length, type and 13 data bytes)
    bad[bad.size() - 1] ^= 0x01;  // the end chunk's CRC
    DecodedImage image;
    EXPECT_FALSE(DecodePng(bad.data(), bad.size(), &image));
    EXPECT_TRUE(image.pixels.empty());
    ASSERT_TRUE(DecodePngIgnoringChecksums(bad.data(), bad.size(), &image));
    ExpectPixelsEqual(image, picture);
}

// A PNG signature and a header chunk with a correct CRC and the given size, nothing after it.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height}) {
        // PNG stores numbers with the high byte first: 20000 is 0x4E20 and is written as 00 00 4E
        // 20.
        for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    // 8 bits a channel, colour type 6 (RGBA), then the standard compression and filter methods and
    // no interlacing.
    file.insert(file.end(), {8, 6, 0, 0, 0});
    // A chunk's CRC covers its type and data but not its length field, hence the start at 12 (8
    // signature bytes and 4 length bytes) and the 4 + 13 = 17 bytes.
    const uLong crc = crc32(0, file.data() + 12, 17);
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(crc >> shift));
    return file;
}

// The headers carry a correct CRC, so a checksum mismatch cannot be what refuses them. The 8192 x
// 8192 case has sides well below 20000 but 67,108,864 pixels.
TEST(PngDecoderTest, OversizedImagesAreRefusedBeforeDecoding) {
    DecodedImage image;
    EXPECT_FALSE(Decode(PngHeaderOnly(20000, 16), &image));   // wider than the largest side
    EXPECT_FALSE(Decode(PngHeaderOnly(8192, 8192), &image));  // more pixels than accepted in all
    EXPECT_FALSE(Decode(PngHeaderOnly(16, 16), &image));      // a sound header but no image data
}

// ---------------------------------------------------------------------------------------------
// JPEG
// ---------------------------------------------------------------------------------------------

TEST(JpegDecoderTest, ColourGreyAndProgressiveFiles) {
    // The quadrants meet at 16, a multiple of the 8-pixel JPEG block and also of the 16 pixels
    // that a half-resolution chroma block covers. Each block is therefore one flat colour, which
    // is what keeps the loss small enough for the tight tolerance below.
    const Picture source = QuadrantPicture(32);
    struct Case {
        const char* name;
        bool grey;
        bool progressive;
        std::uint32_t format;
    };
    const Case cases[] = {{"baseline colour", false, false, sf::X8R8G8B8},
                          {"progressive colour", false, true, sf::X8R8G8B8},
                          {"grey", true, false, sf::L8},
                          {"progressive grey", true, true, sf::L8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = EncodeJpeg(source, 100, c.grey, c.progressive);
        DecodedImage image;
        ASSERT_TRUE(Decode(file, &image));
        EXPECT_EQ(image.header.fileType, ImageFileType::Jpg);
        EXPECT_EQ(image.header.sourceFormat, c.format);
        // JPEG has no alpha channel here, so both colour and grey files must report none, and the
        // comparison with the source expects 255 in each pixel.
        EXPECT_FALSE(image.header.hasAlpha);
        // Lossy, but solid 16 x 16 quadrants at quality 100 come back within a few steps.
        ExpectPixelsNear(image, c.grey ? GreyOf(source, false) : source, 6, c.grey ? 0 : 3);
    }
}

TEST(JpegDecoderTest, CmykFilesBecomeRgb) {
    struct Case {
        // Stored inverted: 255 is no ink and 0 is full ink.
        std::uint8_t cmyk[4];
        std::uint8_t bgr[3];
    };
    // Each output channel is its ink value scaled by black: red = C * K / 255, green = M * K /
    // 255, blue = Y * K / 255. For {0, 255, 255, 128} that gives red 0, green 128 and blue 128,
    // listed here as blue, green, red.
    const Case cases[] = {
        {{255, 0, 255, 255}, {255, 0, 255}},      // magenta ink only
        {{255, 255, 255, 255}, {255, 255, 255}},  // no ink
        {{255, 255, 255, 0}, {0, 0, 0}},          // black ink
        {{0, 255, 255, 128}, {128, 128, 0}},      // cyan at half brightness
    };
    for (const Case& c : cases) {
        const Bytes file = EncodeCmykJpeg(16, 16, c.cmyk);
        DecodedImage image;
        ASSERT_TRUE(Decode(file, &image));
        EXPECT_EQ(image.header.sourceFormat, sf::X8R8G8B8);
        // Pixel (8, 8), at byte (8 * 16 + 8) * 4 = 544. The whole image is one colour, so one
        // pixel stands for all of it.
        const std::uint8_t* px = image.pixels.data() + (8 * 16 + 8) * 4;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(px[i], c.bgr[i], 3) << "channel " << i;
        // Alpha is compared exactly because it is filled in, not recovered from lossy data.
        EXPECT_EQ(px[3], 255);
    }
}

// Neither 13 nor 7 is a multiple of the 8-pixel block, so the coded blocks cover more than the
// picture. The decoder must drop the surplus and pack the rows without padding.
TEST(JpegDecoderTest, OddSizesKeepTheirSize) {
    const Bytes file = EncodeJpeg(PatternPicture(13, 7), 90, false, false);
    DecodedImage image;
    ASSERT_TRUE(Decode(file, &image));
    EXPECT_EQ(image.header.width, 13u);
    EXPECT_EQ(image.header.height, 7u);
    EXPECT_EQ(image.pixels.size(), 13u * 7u * 4u);
}

TEST(JpegDecoderTest, TruncatedFilesFail) {
    // libjpeg on its own would fill a short file with grey and carry on; here a short file fails.
    ExpectEveryPrefixFails(EncodeJpeg(PatternPicture(16, 16), 75, false, false));
    // The progressive grey file is sampled at each third length only, which cuts the number of
    // decodes to about a third.
    ExpectEveryPrefixFails(EncodeJpeg(PatternPicture(16, 16), 75, true, true), 3);
}

TEST(JpegDecoderTest, StrayBytesBetweenMarkersAreTolerated) {
    // Two zero bytes before the first quantisation table (FFDB): libjpeg warns and reads on.
    const Picture source = QuadrantPicture(16);
    const Bytes good = EncodeJpeg(source, 100, true, false);
    Bytes padded = good;
    // The search starts after the two-byte start-of-image marker, which must stay at the front for
    // the file to be recognised.
    for (std::size_t i = 2; i + 1 < padded.size(); ++i) {
        if (padded[i] == 0xFF && padded[i + 1] == 0xDB) {
            padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(i), {0, 0});
            // The insertion moves the marker two bytes on, so without the break the loop would
            // find the same marker again and keep inserting.
            break;
        }
    }
    // Proves the marker was found. Otherwise an unchanged file would decode and the test would
    // pass without trying anything.
    ASSERT_EQ(padded.size(), good.size() + 2);
    DecodedImage image;
    ASSERT_TRUE(Decode(padded, &image));
    ExpectPixelsNear(image, GreyOf(source, false), 6, 0);
}

// The default libjpeg error handler ends the process on a fatal error. Merely reaching the
// expectations below therefore shows that the decoder turns such errors into a false result.
TEST(JpegDecoderTest, DamagedFilesFailWithoutEndingTheProcess) {
    const Bytes good = EncodeJpeg(PatternPicture(16, 16), 75, false, false);
    // Find the frame header (FFC0) and give it a height of 0, then a component count of 9.
    std::size_t sof = 0;
    // Zero can serve as "not found" because the search starts at 2.
    for (std::size_t i = 2; i + 1 < good.size(); ++i) {
        if (good[i] == 0xFF && good[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    }
    ASSERT_NE(sof, 0u);
    Bytes zeroHeight = good;
    // Counted from the marker: 2 marker bytes, 2 length bytes and 1 precision byte put the height
    // at 5 and 6, the width at 7 and 8, and the component count at 9.
    zeroHeight[sof + 5] = 0;
    zeroHeight[sof + 6] = 0;
    Bytes badComponents = good;
    badComponents[sof + 9] = 9;
    // The Huffman data replaced by a marker that cannot appear there.
    Bytes badData = good;
    // Inside the coded data a 0xFF is followed by 0 when it is a data byte; followed by 0xC4 it
    // announces a Huffman table. The change lies ahead of the end-of-image marker in the last two
    // bytes, which stays whole.
    badData[good.size() - 10] = 0xFF;
    badData[good.size() - 9] = 0xC4;
    // Pointers avoid copying the three files into the list.
    for (const Bytes* bad : {&zeroHeight, &badComponents, &badData}) {
        DecodedImage image;
        EXPECT_FALSE(Decode(*bad, &image));
        EXPECT_TRUE(image.pixels.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// BMP
// ---------------------------------------------------------------------------------------------

TEST(BmpDecoderTest, HandWrittenTwoByTwoFile) {
    // 2 x 2, 24 bits, bottom-up: bottom row blue, green; top row red, white; rows padded to 8 bytes.
    const Bytes file = {'B', 'M', 70, 0, 0,  0, 0,   0, 0, 0, 54,  0, 0, 0, 40, 0, 0,   0,   2,   0,   0, 0, 2, 0,
                        0,   0,   1,  0, 24, 0, 0,   0, 0, 0, 16,  0, 0, 0, 0,  0, 0,   0,   0,   0,   0, 0, 0, 0,
                        0,   0,   0,  0, 0,  0, 255, 0, 0, 0, 255, 0, 0, 0, 0,  0, 255, 255, 255, 255, 0, 0};
    DecodedImage image;
    ASSERT_TRUE(Decode(file, &image));
    EXPECT_EQ(image.header.fileType, ImageFileType::Bmp);
    EXPECT_EQ(image.header.sourceFormat, sf::R8G8B8);
    // The picture is stored top row first, so the file's second row comes first here: red and
    // white, then blue and green, each with alpha 255.
    Picture expected{2, 2, {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}};
    ExpectPixelsEqual(image, expected);
}

struct BmpCase {
    const char* name;
    BmpOptions options;
    std::uint32_t format;
    bool hasAlpha;
};

// Makes an opaque 11 x 6 picture small enough in colours for a palette. Before the modulo, k runs
// from 0 to 3 + 10 = 13, so a count of 14 or more gives the same 14 colours, while 2 gives two
// colours for 1 bit files.
Picture FewColours(std::uint32_t count) {
    Picture p = Opaque(PatternPicture(11, 6));
    for (std::uint32_t y = 0; y < p.height; ++y) {
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const std::uint32_t k = ((x / 3) + y * 2) % count;  // runs of three equal pixels for RLE
            std::uint8_t* px = p.At(x, y);
            // The casts wrap modulo 256: k = 7 gives 280, stored as 24. Colours stay distinct all
            // the same, because 7 is odd and k * 7 + 3 does not repeat modulo 256 for k below 256.
            px[0] = static_cast<std::uint8_t>(k * 40);
            px[1] = static_cast<std::uint8_t>(255 - k * 15);
            px[2] = static_cast<std::uint8_t>(k * 7 + 3);
        }
    }
    return p;
}

TEST(BmpDecoderTest, EveryLayoutDecodes) {
    // Masks are listed as red, green, blue, alpha; a zero alpha mask means the file has no alpha.
    const std::uint32_t kAlpha[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const std::uint32_t k565[4] = {0xF800, 0x07E0, 0x001F, 0};
    const std::uint32_t k1555[4] = {0x7C00, 0x03E0, 0x001F, 0x8000};
    BmpCase cases[] = {
        {"24 bit bottom-up", {24, false, 40}, sf::R8G8B8, false},
        {"24 bit top-down", {24, true, 40}, sf::R8G8B8, false},
        {"24 bit core header", {24, false, 12}, sf::R8G8B8, false},
        {"32 bit", {32, false, 40}, sf::X8R8G8B8, false},
        {"32 bit with alpha mask (v5 header)", {32, false, 124, true}, sf::A8R8G8B8, true},
        {"32 bit with alpha mask (v4 header)", {32, true, 108, true}, sf::A8R8G8B8, true},
        {"16 bit 555", {16, false, 40}, sf::X1R5G5B5, false},
        {"16 bit 565 bit fields", {16, false, 40, true}, sf::R5G6B5, false},
        {"16 bit 1555 bit fields (v3 header)", {16, false, 56, true}, sf::A1R5G5B5, true},
        {"8 bit palette", {8, false, 40}, sf::P8, false},
        {"8 bit palette core header", {8, false, 12}, sf::P8, false},
        {"4 bit palette", {4, true, 40}, sf::P8, false},
        {"1 bit palette", {1, false, 40}, sf::P8, false},
        {"8 bit RLE", {8, false, 40, false, {}, true}, sf::P8, false},
        {"4 bit RLE", {4, false, 40, false, {}, true}, sf::P8, false},
    };
    // These indexes follow the order of the cases above: 4 and 5 are the 32 bit files with alpha,
    // 7 is 565 and 8 is 1555. A case inserted before them means changing the numbers, or the masks
    // land on the wrong layouts.
    std::copy(kAlpha, kAlpha + 4, cases[4].options.masks);
    std::copy(kAlpha, kAlpha + 4, cases[5].options.masks);
    std::copy(k565, k565 + 4, cases[7].options.masks);
    std::copy(k1555, k1555 + 4, cases[8].options.masks);
    const Picture pattern = PatternPicture(11, 6);
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int bits = c.options.bitCount;
        // Palette files need a source whose colours fit the palette, or the exact comparison would
        // fail through the writer's loss and not the decoder's.
        const Picture source = bits == 1   ? FewColours(2)
                               : bits == 4 ? FewColours(16)
                               : bits == 8 ? FewColours(40)
                                           : pattern;
        Picture expected = c.hasAlpha ? source : Opaque(source);
        if (bits == 16) {
            const bool six = c.format == sf::R5G6B5;
            expected = Through5BitsOf(source, c.hasAlpha);
            if (six) {
                // Green is worked out again from the source, since Through5BitsOf has already
                // dropped the sixth bit from the copy.
                for (std::uint32_t i = 0; i < expected.bgra.size(); i += 4) {
                    // Rounds to 6 bits and back: green 100 gives (12600 + 255) / 510 = 25, then
                    // (6375 + 31) / 63 = 101.
                    const std::uint32_t g6 = (2u * source.bgra[i + 1] * 63 + 255) / 510;
                    expected.bgra[i + 1] = static_cast<std::uint8_t>((g6 * 255 + 31) / 63);
                }
            }
        }
        const Bytes file = EncodeBmp(source, c.options);
        DecodedImage image;
        ASSERT_TRUE(Decode(file, &image));
        EXPECT_EQ(image.header.sourceFormat, c.format);
        EXPECT_EQ(image.header.hasAlpha, c.hasAlpha);
        ExpectPixelsEqual(image, expected);
    }
}

// A row of five 24 bit pixels takes 15 bytes and is padded to 16, so a file that lacks only its
// final padding byte must fail as well.
TEST(BmpDecoderTest, TruncatedFilesFail) {
    ExpectEveryPrefixFails(EncodeBmp(PatternPicture(5, 3), {24, false, 40}));
    ExpectEveryPrefixFails(EncodeBmp(FewColours(16), {8, false, 40}));
    ExpectEveryPrefixFails(EncodeBmp(FewColours(16), {4, false, 40, false, {}, true}));
}

// Overwrites four bytes in little-endian order, as BMP headers store them. It does not grow the
// file, so offset + 4 must not exceed its size.
void Put32(Bytes& file, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(BmpDecoderTest, DamagedHeadersAndDataFail) {
    const Bytes good24 = EncodeBmp(PatternPicture(5, 3), {24, false, 40});
    const Bytes good8 = EncodeBmp(FewColours(4), {8, false, 40});
    const Bytes rle8 = EncodeBmp(FewColours(4), {8, false, 40, false, {}, true});
    std::vector<std::pair<std::string, Bytes>> bad;
    // The file is taken by value, so each change works on its own copy and the valid originals
    // stay intact for the next case.
    auto with = [&](const char* name, Bytes file, auto change) {
        change(file);
        bad.emplace_back(name, std::move(file));
    };
    // Offsets count from the file start: 10 is where the pixel data begins, 14 the header size, 18
    // the width, 22 the height, 28 the bit count, 30 the compression and 46 the number of palette
    // colours.
    with("unknown header size", good24, [](Bytes& f) { Put32(f, 14, 64); });
    with("zero width", good24, [](Bytes& f) { Put32(f, 18, 0); });
    // Read as a signed number this is -1. A negative height means top-down rows, but a negative
    // width has no meaning.
    with("negative width", good24, [](Bytes& f) { Put32(f, 18, 0xFFFFFFFFu); });
    with("zero height", good24, [](Bytes& f) { Put32(f, 22, 0); });
    with("huge width", good24, [](Bytes& f) { Put32(f, 18, 20000); });
    // Four rows of 16 bytes need 64 bytes, while the three rows written give 48.
    with("more pixels than the data holds", good24, [](Bytes& f) { Put32(f, 22, 4); });
    with("pixel data beyond the end", good24, [](Bytes& f) { Put32(f, 10, 0x7FFFFFFF); });
    with("unsupported bit count", good24, [](Bytes& f) { f[28] = 7; });
    with("unknown compression", good24, [](Bytes& f) { Put32(f, 30, 9); });
    // Rows of 11 pixels are padded to 12 bytes; the file's last row starts 12 bytes before its end.
    with("palette index beyond the palette", good8, [](Bytes& f) { f[f.size() - 12] = 200; });
    with("palette reaching past the end", good8, [](Bytes& f) {
        // 256 entries of 4 bytes take 1024 bytes. The pixel data offset is moved to match, so the
        // header agrees with itself and only the file's length contradicts it.
        Put32(f, 46, 256);
        Put32(f, 10, 54 + 1024);
    });
    // The last two bytes are the end-of-bitmap code, 0 then 1.
    with("run-length data without its end", rle8, [](Bytes& f) { f.resize(f.size() - 2); });
    with("run-length delta leaving the bitmap", rle8, [](Bytes& f) {
        const std::size_t at = f.size() - 2;
        // Turns the end code into a delta, 0 then 2, that moves 0 pixels across and 100 rows up in
        // a bitmap of 6 rows. A proper end code follows, so the move is the only error.
        f[at] = 0;
        f[at + 1] = 2;
        f.push_back(0);
        f.push_back(100);
        f.push_back(0);
        f.push_back(1);
    });
    // The picture is 6 rows high, so -6 changes only the row direction. BMP does not allow
    // run-length data in top-down files.
    with("top-down run-length file", rle8, [](Bytes& f) { Put32(f, 22, static_cast<std::uint32_t>(-6)); });
    Bytes fields = EncodeBmp(PatternPicture(4, 2), {16, false, 40, true, {0xF800, 0x07E0, 0x001F, 0}});
    // With a 40-byte header the masks follow at 14 + 40 = 54, red first. 0xF0F0 has two separate
    // groups of set bits, while a channel's bits must be adjacent.
    with("bit field with a gap", fields, [](Bytes& f) { Put32(f, 54, 0xF0F0); });
    for (const auto& [name, file] : bad) {
        DecodedImage image;
        EXPECT_FALSE(Decode(file, &image)) << name;
        EXPECT_TRUE(image.pixels.empty()) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// TGA
// ---------------------------------------------------------------------------------------------

struct TgaCase {
    const char* name;
    TgaOptions options;
    // For colour-mapped files this is the palette format, whatever the width of the map's entries.
    std::uint32_t format;
    bool hasAlpha;
};

TEST(TgaDecoderTest, EveryLayoutDecodes) {
    const TgaCase cases[] = {
        {"32 bit bottom-up", {2, 32}, sf::A8R8G8B8, true},
        {"32 bit top-down", {2, 32, 24, true}, sf::A8R8G8B8, true},
        {"32 bit right to left", {2, 32, 24, false, true}, sf::A8R8G8B8, true},
        {"24 bit with an image id", {2, 24, 24, true, false, 0, 11}, sf::R8G8B8, false},
        {"16 bit with alpha bit", {2, 16, 24, false, false, 1}, sf::A1R5G5B5, true},
        {"16 bit without alpha bit", {2, 16, 24, false, false, 0}, sf::X1R5G5B5, false},
        {"15 bit", {2, 15, 24, false, false, 0}, sf::X1R5G5B5, false},
        {"grey", {3, 8, 24, false, false, 0}, sf::L8, false},
        {"colour-mapped 24 bit entries", {1, 8, 24, true, false, 0}, sf::P8, false},
        {"colour-mapped 32 bit entries", {1, 8, 32}, sf::P8, true},
        {"run-length 32 bit", {10, 32}, sf::A8R8G8B8, true},
        {"run-length 24 bit top-down", {10, 24, 24, true, false, 0}, sf::R8G8B8, false},
        {"run-length grey", {11, 8, 24, false, false, 0}, sf::L8, false},
        {"run-length colour-mapped", {9, 8, 24, false, false, 0}, sf::P8, false},
    };
    // Its 45 pixels fit a colour map with 8 bit indexes even if no two colours were equal.
    Picture source = PatternPicture(9, 5);
    // Some runs of equal pixels for the run-length cases.
    for (std::uint32_t x = 2; x < 7; ++x) std::copy(source.At(1, 2), source.At(1, 2) + 4, source.At(x, 2));
    for (const TgaCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Run-length types are the plain ones plus 8, so the mask maps 9, 10 and 11 to 1
        // (colour-mapped), 2 (true colour) and 3 (grey).
        const int base = c.options.imageType & 7;
        // In a colour-mapped file the pixel holds just an index, so the precision of the colours
        // comes from the map entries.
        const int bits = base == 1 ? c.options.mapEntryBits : c.options.pixelBits;
        Picture expected;
        if (base == 3)
            expected = GreyOf(source, false);
        else if (bits == 15 || bits == 16)
            expected = Through5BitsOf(source, c.hasAlpha);
        else
            expected = c.hasAlpha ? source : Opaque(source);
        const Bytes file = EncodeTga(source, c.options);
        DecodedImage image;
        ASSERT_TRUE(Decode(file, &image));
        EXPECT_EQ(image.header.fileType, ImageFileType::Tga);
        EXPECT_EQ(image.header.sourceFormat, c.format);
        EXPECT_EQ(image.header.hasAlpha, c.hasAlpha);
        ExpectPixelsEqual(image, expected);
    }
}

// TGA has no signature at its start, so a cut file has to be caught by comparing the sizes in the
// header with the bytes that remain.
TEST(TgaDecoderTest, TruncatedFilesFail) {
    ExpectEveryPrefixFails(EncodeTga(PatternPicture(5, 3), {2, 24}));
    ExpectEveryPrefixFails(EncodeTga(PatternPicture(5, 3), {10, 32}));
    ExpectEveryPrefixFails(EncodeTga(FewColours(6), {9, 8, 24}));
}

TEST(TgaDecoderTest, DamagedFilesFail) {
    const Bytes rle = EncodeTga(FewColours(3), {10, 24});
    const Bytes mapped = EncodeTga(FewColours(3), {1, 8, 24});
    std::vector<std::pair<std::string, Bytes>> bad;
    auto with = [&](const char* name, Bytes file, auto change) {
        change(file);
        bad.emplace_back(name, std::move(file));
    };
    // Offsets in the 18-byte header: 2 is the image type, 5 and 6 the colour map length, 12 and 13
    // the width, 16 the bits per pixel and 17 the descriptor, whose top two bits select
    // interleaving.
    with("unknown image type", rle, [](Bytes& f) { f[2] = 4; });
    with("zero width", rle, [](Bytes& f) { f[12] = f[13] = 0; });
    with("unsupported depth", rle, [](Bytes& f) { f[16] = 12; });
    with("interleaved rows", rle, [](Bytes& f) { f[17] |= 0x40; });
    with("run past the last pixel", rle, [](Bytes& f) {
        // Keeps only the header. The packet added next has its one 24 bit colour complete, so the
        // run's length is its only error.
        f.resize(18);
        f.push_back(0xFF);  // a run of 128 pixels in an image of 66
        f.insert(f.end(), {1, 2, 3});
    });
    with("index outside the colour map", mapped, [](Bytes& f) { f.back() = 250; });
    with("colour map reaching past the end", mapped, [](Bytes& f) {
        // Low byte first, this is a length of 0x7FFF = 32767 entries, or 98301 bytes at 3 bytes
        // each.
        f[5] = 0xFF;
        f[6] = 0x7F;
    });
    for (const auto& [name, file] : bad) {
        DecodedImage image;
        EXPECT_FALSE(Decode(file, &image)) << name;
        EXPECT_TRUE(image.pixels.empty()) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// Recognising files
// ---------------------------------------------------------------------------------------------

TEST(ImageDecoderTest, TheContentChoosesTheDecoder) {
    const Picture picture = PatternPicture(4, 4);
    struct Case {
        Bytes file;
        ImageFileType type;
    };
    const Case cases[] = {{EncodePng(picture, {}), ImageFileType::Png},
                          {EncodeJpeg(picture, 90, false, false), ImageFileType::Jpg},
                          {EncodeBmp(picture, {}), ImageFileType::Bmp},
                          {EncodeTga(picture, {}), ImageFileType::Tga}};
    for (const Case& c : cases) {
        ImageFileType type;
        // Asserted because type has no starting value and is compared next.
        ASSERT_TRUE(d3dx9::DetectImageFileType(c.file.data(), c.file.size(), &type));
        EXPECT_EQ(type, c.type);
        DecodedImage image;
        EXPECT_TRUE(Decode(c.file, &image));
        // The decoder must agree with DetectImageFileType on what the file is.
        EXPECT_EQ(image.header.fileType, c.type);
    }
}

TEST(ImageDecoderTest, DataThatIsNoImageFails) {
    // Covers no bytes, part of the BMP signature, the signature without a header, plain text, and
    // the start of another image format.
    const std::string texts[] = {"", "B", "BM", "hello, this is plainly not an image file at all", "DDS |...."};
    for (const std::string& text : texts) {
        const Bytes file(text.begin(), text.end());
        DecodedImage image;
        EXPECT_FALSE(Decode(file, &image)) << text;
    }
    // Long enough to hold a whole TGA header, but with image type 0 and no width or height. With
    // no signature to check, those fields are what rules it out.
    Bytes zeros(64, 0);
    DecodedImage image;
    EXPECT_FALSE(Decode(zeros, &image));
    // A null pointer must be refused even when the size claims there are bytes to read.
    EXPECT_FALSE(d3dx9::DecodeImage(nullptr, 10, &image));
    // The file itself is valid, so the null output is the one reason left for the failure.
    const Bytes png = EncodePng(PatternPicture(2, 2), {});
    EXPECT_FALSE(d3dx9::DecodeImage(png.data(), png.size(), nullptr));
}

}  // namespace
