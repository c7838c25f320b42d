// Resampling filters and pixel-format conversion, on single-channel rows where the expected values
// can be worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/d3dx9/ImageResample.h"

namespace {

using d3dx9::PixelView;
using d3dx9::ResampleKind;
using d3dx9::ResampleOptions;

// A one-row (or one-column) image whose blue channel holds `values`; the other channels are 0
// except alpha, 255.
std::vector<std::uint8_t> Row(const std::vector<std::uint8_t>& values) {
    // Four bytes per pixel with blue first: {10, 20} becomes 10, 0, 0, 255, 20, 0, 0, 255.
    std::vector<std::uint8_t> pixels;
    for (std::uint8_t v : values) pixels.insert(pixels.end(), {v, 0, 0, 255});
    return pixels;
}

std::vector<int> Blue(const std::vector<std::uint8_t>& pixels) {
    // Widened to int so that a failed comparison prints numbers instead of characters.
    std::vector<int> out;
    for (std::size_t i = 0; i < pixels.size(); i += 4) out.push_back(pixels[i]);
    return out;
}

std::vector<int> ResampleRow(const std::vector<std::uint8_t>& values, std::uint32_t width, ResampleKind kind,
                             bool mirror = false) {
    // The view only points into this buffer, so the buffer has to stay alive until Resample has
    // returned.
    const std::vector<std::uint8_t> pixels = Row(values);
    const PixelView view{pixels.data(), static_cast<std::uint32_t>(values.size()), 1, values.size() * 4};
    ResampleOptions options;
    options.kind = kind;
    options.mirrorU = mirror;
    return Blue(d3dx9::Resample(view, width, 1, options));
}

std::vector<int> ResampleColumn(const std::vector<std::uint8_t>& values, std::uint32_t height, ResampleKind kind,
                                bool mirror = false) {
    const std::vector<std::uint8_t> pixels = Row(values);
    // The same bytes as in ResampleRow, read as a column: one pixel per row and a stride of 4
    // bytes. Mirroring accordingly moves from U to V.
    const PixelView view{pixels.data(), 1, static_cast<std::uint32_t>(values.size()), 4};
    ResampleOptions options;
    options.kind = kind;
    options.mirrorV = mirror;
    return Blue(d3dx9::Resample(view, 1, height, options));
}

TEST(ResampleTest, FiltersAlongOneAxis) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> source;
        std::uint32_t size;
        ResampleKind kind;
        bool mirror;
        std::vector<int> expected;
    };
    // Worked samples: linear at -0.25 mixes 3/4 of 0 with 1/4 of the wrapped 255, 63.75, so 64;
    // mirrored, the neighbour is 0 itself and the result stays 0. Box from 3 to 2 covers 1.5
    // pixels each: (0 + 90/2) / 1.5 = 30. The first triangle value is (240 + 3*0 + 3*80 + 160) / 8
    // = 80.
    const Case cases[] = {
        {"point enlarges by repeating", {10, 20}, 4, ResampleKind::Point, false, {10, 10, 20, 20}},
        {"point shrinks by picking centres", {10, 20, 30, 40, 50, 60}, 3, ResampleKind::Point, false, {20, 40, 60}},
        // Sample points -0.25, 0.25, 0.75, 1.25 between (wrapped) neighbours.
        {"linear enlarges, wrapping", {0, 255}, 4, ResampleKind::Linear, false, {64, 64, 191, 191}},
        {"linear enlarges, mirrored", {0, 255}, 4, ResampleKind::Linear, true, {0, 64, 191, 255}},
        {"box averages pairs", {0, 100, 200, 40}, 2, ResampleKind::Box, false, {50, 120}},
        {"box shares a pixel between two", {0, 90, 180}, 2, ResampleKind::Box, false, {30, 150}},
        // Tent of radius 2 centred on 1.0 and 3.0: weights 1/8, 3/8, 3/8, 1/8 with the far one wrapped.
        {"triangle shrinks with a tent", {0, 80, 160, 240}, 2, ResampleKind::Triangle, false, {80, 160}},
        {"triangle enlarges bilinearly", {0, 255}, 4, ResampleKind::Triangle, true, {0, 64, 191, 255}},
        {"none keeps what fits", {10, 20, 30}, 5, ResampleKind::None, false, {10, 20, 30, 0, 0}},
        {"none crops", {10, 20, 30}, 2, ResampleKind::None, false, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case runs along both axes with the same expected values, so the horizontal and
        // vertical paths cannot drift apart.
        EXPECT_EQ(ResampleRow(c.source, c.size, c.kind, c.mirror), c.expected);
        EXPECT_EQ(ResampleColumn(c.source, c.size, c.kind, c.mirror), c.expected);
    }
}

TEST(ResampleTest, EqualSizesCopyWhateverTheFilter) {
    // Neighbours differ widely, so even a slight blend between pixels would change a value.
    const std::vector<std::uint8_t> values = {3, 250, 17, 99, 0, 128};
    for (ResampleKind kind :
         {ResampleKind::None, ResampleKind::Point, ResampleKind::Linear, ResampleKind::Triangle, ResampleKind::Box}) {
        EXPECT_EQ(ResampleRow(values, 6, kind), std::vector<int>(values.begin(), values.end()));
    }
}

TEST(ResampleTest, AllChannelsAndBothAxes) {
    // 2 x 2 to 1 x 1 with the box filter: the mean of every channel; the source rows have a stride
    // wider than their pixels.
    const std::vector<std::uint8_t> pixels = {0,   10, 20, 255, 100, 30, 40, 255, 9, 9, 9, 9,
                                              200, 50, 60, 0,   100, 70, 80, 0,   9, 9, 9, 9};
    // The stride is 12 bytes for 8 bytes of pixels; the 9s are padding. Reading the rows as
    // tightly packed would pull them into the mean. Blue, for instance, is (0 + 100 + 200 + 100) /
    // 4 = 100.
    const PixelView view{pixels.data(), 2, 2, 12};
    ResampleOptions options;
    options.kind = ResampleKind::Box;
    const std::vector<std::uint8_t> out = d3dx9::Resample(view, 1, 1, options);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{100, 40, 50, 128}));  // alpha 127.5 rounds up
}

std::vector<std::uint8_t> Transposed(const std::vector<std::uint8_t>& pixels, std::uint32_t width,
                                     std::uint32_t height) {
    // The result is `height` pixels wide. In a 7 x 5 picture the pixel at x = 2, y = 1 moves from
    // index 1*7 + 2 = 9 to 2*5 + 1 = 11, and its four bytes stay together.
    std::vector<std::uint8_t> out(pixels.size());
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) out[(x * height + y) * 4 + c] = pixels[(y * width + x) * 4 + c];
    return out;
}

TEST(ResampleTest, BothPassOrdersAgree) {
    // The resampler filters the axis that leaves the smaller intermediate first. Resampling the
    // transposed picture to the transposed size takes the other order; the results must match.
    std::vector<std::uint8_t> picture;
    const std::uint32_t w = 7, h = 5;
    for (std::uint32_t i = 0; i < w * h; ++i) {
        // The casts wrap modulo 256, which gives blue sharp jumps: 7 * 37 = 259 becomes 3. Alpha
        // varies too, so all four channels are tested.
        picture.insert(picture.end(), {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 11 + 5),
                                       static_cast<std::uint8_t>(255 - i * 7), static_cast<std::uint8_t>(i * 3)});
    }
    const std::vector<std::uint8_t> flipped = Transposed(picture, w, h);
    for (ResampleKind kind : {ResampleKind::Point, ResampleKind::Linear, ResampleKind::Triangle, ResampleKind::Box}) {
        ResampleOptions options;
        options.kind = kind;
        // One axis shrinks and the other grows, so the order matters: width first leaves 3 x 5 =
        // 15 pixels in between, height first 7 x 11 = 77. For the transposed picture the cheaper
        // order is height first.
        const std::uint32_t outW = 3, outH = 11;
        const std::vector<std::uint8_t> direct = d3dx9::Resample({picture.data(), w, h, w * 4}, outW, outH, options);
        const std::vector<std::uint8_t> viaTranspose =
            Transposed(d3dx9::Resample({flipped.data(), h, w, h * 4}, outH, outW, options), outH, outW);
        // ASSERT, since the loop indexes both buffers by the size of the first.
        ASSERT_EQ(direct.size(), viaTranspose.size());
        for (std::size_t i = 0; i < direct.size(); ++i) {
            // One step of difference is allowed because sums accumulated in another order can fall
            // on either side of a rounding boundary. The bytes are promoted to int, so the
            // difference may be negative.
            ASSERT_LE(std::abs(direct[i] - viaTranspose[i]), 1) << "kind " << static_cast<int>(kind) << " byte " << i;
        }
    }
}

struct ConversionCase {
    std::uint32_t format;
    std::uint32_t expected;
};

std::uint32_t ConvertOne(const std::uint8_t bgra[4], std::uint32_t format) {
    // Starts at zero so that a two-byte format leaves the upper half of the assembled value 0. The
    // bytes are joined lowest first.
    std::uint8_t out[4] = {0, 0, 0, 0};
    const PixelView view{bgra, 1, 1, 4};
    EXPECT_TRUE(d3dx9::ConvertPixels(view, format, out, 4, false));
    return static_cast<std::uint32_t>(out[0]) | (out[1] << 8) | (out[2] << 16) |
           (static_cast<std::uint32_t>(out[3]) << 24);
}

TEST(PixelConversionTest, EveryFormatRoundsToTheNearestStep) {
    namespace pf = d3dx9::pixel_format;
    // Chosen so that rounding and truncating differ: in 5 bits blue is 64 * 31 / 255 = 7.78, which
    // gives 8 and not 7. Alpha 127 lies just below half, so a single alpha bit becomes 0.
    const std::uint8_t colour[4] = {0x40, 0x80, 0xFF, 0x7F};  // B, G, R, A
    const ConversionCase cases[] = {
        {pf::A8R8G8B8, 0x7FFF8040u}, {pf::X8R8G8B8, 0xFFFF8040u},    {pf::R5G6B5, 0xFC08u},
        {pf::X1R5G5B5, 0xFE08u},     {pf::A1R5G5B5, 0x7E08u},        {pf::A4R4G4B4, 0x7F84u},
        {pf::X4R4G4B4, 0xFF84u},     {pf::A2R10G10B10, 0x7FF80901u},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(ConvertOne(colour, c.format), c.expected) << "format " << c.format;
    }
    // The extremes stay the extremes.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    const std::uint8_t black[4] = {0, 0, 0, 0};
    EXPECT_EQ(ConvertOne(white, pf::R5G6B5), 0xFFFFu);
    EXPECT_EQ(ConvertOne(white, pf::A2R10G10B10), 0xFFFFFFFFu);
    EXPECT_EQ(ConvertOne(black, pf::A4R4G4B4), 0u);
    // The unused X bits are written as ones, so black in this format is 0x8000 and not 0, even
    // with a source alpha of 0.
    EXPECT_EQ(ConvertOne(black, pf::X1R5G5B5), 0x8000u);
}

TEST(PixelConversionTest, UnknownFormatsAreRefused) {
    const std::uint8_t colour[4] = {1, 2, 3, 4};
    std::uint8_t out[4] = {};
    const PixelView view{colour, 1, 1, 4};
    // An unknown format has size 0, and ConvertPixels reports it by returning false.
    EXPECT_EQ(d3dx9::PixelFormatBytes(50), 0u);
    EXPECT_FALSE(d3dx9::ConvertPixels(view, 50, out, 4, false));
    EXPECT_FALSE(d3dx9::ConvertPixels(view, 0, out, 4, false));
}

TEST(PixelConversionTest, DitherKeepsTheAverageOfAFlatArea) {
    // 127 x 31 / 255 = 15.44 steps of 5 bits: rounding gives 15 everywhere, dithering mixes 15 and 16
    // so that a 4 x 4 block keeps the true average.
    std::vector<std::uint8_t> flat;
    for (int i = 0; i < 16; ++i) flat.insert(flat.end(), {127, 127, 127, 255});
    const PixelView view{flat.data(), 4, 4, 16};
    std::vector<std::uint8_t> out(4 * 4 * 2);
    // Converts the block into `out`, overwriting the previous run, and averages the blue field,
    // the low five bits of each little-endian 16-bit pixel.
    const auto meanBlue = [&](bool dither) {
        EXPECT_TRUE(d3dx9::ConvertPixels(view, d3dx9::pixel_format::R5G6B5, out.data(), 8, dither));
        double sum = 0;
        for (std::size_t i = 0; i < out.size(); i += 2) sum += (out[i] | (out[i + 1] << 8)) & 0x1F;
        return sum / 16;
    };
    EXPECT_DOUBLE_EQ(meanBlue(false), 15.0);
    // The mean of 16 whole steps moves in sixteenths. The target is 15.439, so the tolerance
    // accepts 15.375, 15.4375 and 15.5, that is 6 to 8 pixels raised to 16 when the rest are 15.
    EXPECT_NEAR(meanBlue(true), 127.0 * 31 / 255, 0.07);
}

}  // namespace
