/*
 * Scales four-channel byte images and packs them into narrower pixel layouts. Resample turns each
 * axis into a list of weighted source indices, then applies the two lists one after the other
 * through a float buffer, so rounding to bytes happens once, at the end. Images of equal size and
 * the unscaled kind skip the filter and are copied by rows. ConvertPixels is a separate step that
 * takes the same kind of view, so the tightly packed result of Resample can be passed to it with a
 * stride of width times 4. Neither keeps any state between calls.
 */
#include "platform/d3dx9/ImageResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3dx9 {
namespace {

// One source pixel's share in a destination pixel. In a finished AxisTaps the index already lies
// inside the source and the weights of one destination pixel add up to 1, so the filter loops need
// no bounds checks or division.
struct Tap {
    std::uint32_t index;
    float weight;
};

// The source pixels (and their weights) that make up each destination pixel along one axis.
struct AxisTaps {
    std::vector<std::uint32_t> first;  // per destination pixel: its first tap; first[n] ends the last one
    std::vector<Tap> taps;
};

// Folds an index outside the source back into 0 to n - 1; n must not be zero. With n = 4, wrapping
// turns -1 into 3 and 4 into 0. Mirroring repeats the edge pixel: -1 becomes 0, 4 becomes 3 and 5
// becomes 2.
std::uint32_t Address(std::int64_t i, std::uint32_t n, bool mirror) {
    const std::int64_t size = n;
    if (mirror) {
        const std::int64_t period = 2 * size;
        std::int64_t m = i % period;
        // The remainder takes the sign of i in C++, so a negative one is moved up by a whole
        // period.
        if (m < 0) m += period;
        return static_cast<std::uint32_t>(m < size ? m : period - 1 - m);
    }
    std::int64_t m = i % size;
    if (m < 0) m += size;
    return static_cast<std::uint32_t>(m);
}

// Works out one axis on its own, so the same code serves columns and rows. Both lengths must be
// non-zero, which Resample checks first. The scale is source pixels per destination pixel: above 1
// when shrinking, below 1 when enlarging.
AxisTaps BuildTaps(std::uint32_t sourceLength, std::uint32_t destLength, ResampleKind kind, bool mirror) {
    AxisTaps axis;
    axis.first.reserve(destLength + 1);
    const double scale = static_cast<double>(sourceLength) / destLength;
    std::vector<Tap> pixel;
    for (std::uint32_t d = 0; d < destLength; ++d) {
        pixel.clear();
        const double centre = (d + 0.5) * scale;  // in source pixel units, pixel i spans [i, i + 1)
        if (kind == ResampleKind::Point) {
            // Shrinking 4 pixels to 2 gives centres 1 and 3, which pick pixels 1 and 3. The
            // minimum keeps a centre rounded up to the source length on the last pixel.
            const auto i = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(centre)), sourceLength - 1);
            pixel.push_back({static_cast<std::uint32_t>(i), 1.0f});
        } else if (kind == ResampleKind::Linear || (kind == ResampleKind::Triangle && scale <= 1.0)) {
            // Pixel i has its centre at i + 0.5, so half a pixel is taken off to interpolate
            // between centres. Enlarging 2 to 4, the first sample has s = -0.25: index -1 gets
            // weight 0.25 and index 0 gets 0.75. Index -1 then becomes pixel 1 when wrapping, or
            // pixel 0 when mirrored.
            const double s = centre - 0.5;
            const double i0 = std::floor(s);
            const float f = static_cast<float>(s - i0);
            const auto i = static_cast<std::int64_t>(i0);
            pixel.push_back({Address(i, sourceLength, mirror), 1.0f - f});
            pixel.push_back({Address(i + 1, sourceLength, mirror), f});
        } else if (kind == ResampleKind::Triangle) {
            // The tent reaches one scale factor to either side, so shrinking takes in every source
            // pixel it passes over. From 4 to 2, the first centre is 1 and the radius 2: indices
            // -1 to 2 weigh 0.25, 0.75, 0.75 and 0.25, which become 0.125, 0.375, 0.375 and 0.125
            // after division by their total. Index 3 falls outside the tent and is dropped.
            const double radius = scale;
            const auto lo = static_cast<std::int64_t>(std::floor(centre - radius));
            const auto hi = static_cast<std::int64_t>(std::ceil(centre + radius));
            for (std::int64_t i = lo; i <= hi; ++i) {
                const double w = 1.0 - std::fabs(i + 0.5 - centre) / radius;
                if (w > 0.0) pixel.push_back({Address(i, sourceLength, mirror), static_cast<float>(w)});
            }
        } else {  // Box: the area that source pixel i shares with the footprint [d, d + 1) x scale
            // Shrinking 3 pixels to 2, the first footprint is [0, 1.5): pixel 0 shares 1 and pixel
            // 1 shares 0.5, giving weights of 2/3 and 1/3. The footprint stays within the source,
            // so no wrapping is needed; the index test covers an upper end that rounding pushes
            // past the last pixel.
            const double lo = d * scale;
            const double hi = (d + 1) * scale;
            for (auto i = static_cast<std::int64_t>(std::floor(lo)); static_cast<double>(i) < hi; ++i) {
                const double overlap = std::min(hi, i + 1.0) - std::max(lo, static_cast<double>(i));
                if (overlap > 0.0 && i < sourceLength) {
                    pixel.push_back({static_cast<std::uint32_t>(i), static_cast<float>(overlap)});
                }
            }
        }
        // Dividing by the total keeps an even area at its own brightness whatever the kind and
        // scale.
        float total = 0.0f;
        for (const Tap& t : pixel) total += t.weight;
        // Taken before this pixel's taps are added, so it is the position where they begin.
        axis.first.push_back(static_cast<std::uint32_t>(axis.taps.size()));
        for (const Tap& t : pixel) {
            // A zero weight, as when a bilinear sample falls exactly on a pixel centre, would only
            // cost time in the filter loops.
            if (t.weight != 0.0f) axis.taps.push_back({t.index, t.weight / total});
        }
    }
    // The closing entry lets the loops read first[d + 1] for the last destination pixel too.
    axis.first.push_back(static_cast<std::uint32_t>(axis.taps.size()));
    return axis;
}

// Rounds halves up, so 254.5 becomes 255. The clamp comes before the cast because converting a
// float outside the byte's range is undefined.
std::uint8_t ToByte(float v) {
    const float r = std::floor(v + 0.5f);
    return static_cast<std::uint8_t>(std::clamp(r, 0.0f, 255.0f));
}

// Goes row by row because the source stride may be larger than a row, while the output has no
// gaps.
void CopyRows(const PixelView& source, std::uint8_t* out) {
    const std::size_t rowBytes = static_cast<std::size_t>(source.width) * 4;
    for (std::uint32_t y = 0; y < source.height; ++y) {
        std::memcpy(out + rowBytes * y, source.pixels + source.stride * y, rowBytes);
    }
}

}  // namespace

std::vector<std::uint8_t> Resample(const PixelView& source, std::uint32_t width, std::uint32_t height,
                                   const ResampleOptions& options) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4, 0);
    // An empty source yields transparent black of the requested size. Leaving here also keeps
    // BuildTaps from dividing by a zero length.
    if (width == 0 || height == 0 || source.width == 0 || source.height == 0) return out;
    if (width == source.width && height == source.height) {
        CopyRows(source, out.data());
        return out;
    }
    if (options.kind == ResampleKind::None) {
        const std::uint32_t w = std::min(width, source.width);
        const std::uint32_t h = std::min(height, source.height);
        for (std::uint32_t y = 0; y < h; ++y) {
            // Source rows advance by stride and output rows by the new width; what is not covered
            // keeps the zeros set above.
            std::memcpy(out.data() + static_cast<std::size_t>(y) * width * 4, source.pixels + source.stride * y,
                        static_cast<std::size_t>(w) * 4);
        }
        return out;
    }
    // Mirroring is chosen for each axis separately: U for columns, V for rows.
    const AxisTaps across = BuildTaps(source.width, width, options.kind, options.mirrorU);
    const AxisTaps down = BuildTaps(source.height, height, options.kind, options.mirrorV);

    // The filter is separable: one axis into a float buffer, then the other. The axis that leaves
    // the smaller buffer goes first.
    const bool rowsFirst =
        static_cast<std::uint64_t>(source.height) * width <= static_cast<std::uint64_t>(height) * source.width;
    // Going from 100 x 100 to 50 x 10, rows first would need 100 x 50 = 5000 buffered pixels and
    // columns first 10 x 100 = 1000, so columns go first.
    if (rowsFirst) {
        // Every source row filtered to the new width (buffer: source.height rows of `width`).
        std::vector<float> mid(static_cast<std::size_t>(source.height) * width * 4);
        for (std::uint32_t y = 0; y < source.height; ++y) {
            const std::uint8_t* src = source.pixels + source.stride * y;
            float* dst = mid.data() + static_cast<std::size_t>(y) * width * 4;
            for (std::uint32_t x = 0; x < width; ++x, dst += 4) {
                float acc[4] = {0, 0, 0, 0};
                for (std::uint32_t t = across.first[x]; t < across.first[x + 1]; ++t) {
                    const std::uint8_t* p = src + static_cast<std::size_t>(across.taps[t].index) * 4;
                    const float w = across.taps[t].weight;
                    for (int c = 0; c < 4; ++c) acc[c] += w * p[c];
                }
                std::copy(acc, acc + 4, dst);
            }
        }
        for (std::uint32_t y = 0; y < height; ++y) {
            std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * width * 4;
            for (std::uint32_t x = 0; x < width; ++x, dst += 4) {
                float acc[4] = {0, 0, 0, 0};
                for (std::uint32_t t = down.first[y]; t < down.first[y + 1]; ++t) {
                    // Here a tap's index selects a whole row of the buffer, with x staying the
                    // same.
                    const float* p = mid.data() + (static_cast<std::size_t>(down.taps[t].index) * width + x) * 4;
                    const float w = down.taps[t].weight;
                    for (int c = 0; c < 4; ++c) acc[c] += w * p[c];
                }
                for (int c = 0; c < 4; ++c) dst[c] = ToByte(acc[c]);
            }
        }
        return out;
    }
    // Every source column filtered to the new height (buffer: `height` rows of source.width).
    std::vector<float> mid(static_cast<std::size_t>(height) * source.width * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        float* dst = mid.data() + static_cast<std::size_t>(y) * source.width * 4;
        // Adds whole weighted source rows to the buffer row, so memory is read in order. This
        // relies on the vector starting out at zero.
        for (std::uint32_t t = down.first[y]; t < down.first[y + 1]; ++t) {
            const std::uint8_t* src = source.pixels + source.stride * down.taps[t].index;
            const float w = down.taps[t].weight;
            for (std::size_t i = 0; i < static_cast<std::size_t>(source.width) * 4; ++i) dst[i] += w * src[i];
        }
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        const float* src = mid.data() + static_cast<std::size_t>(y) * source.width * 4;
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x, dst += 4) {
            float acc[4] = {0, 0, 0, 0};
            for (std::uint32_t t = across.first[x]; t < across.first[x + 1]; ++t) {
                const float* p = src + static_cast<std::size_t>(across.taps[t].index) * 4;
                const float w = across.taps[t].weight;
                for (int c = 0; c < 4; ++c) acc[c] += w * p[c];
            }
            for (int c = 0; c < 4; ++c) dst[c] = ToByte(acc[c]);
        }
    }
    return out;
}

// ConvertPixels uses the result both to reject a format and to step through the destination. A new
// format needs a case here and in its switch; with one here alone, the pixels would be left
// unwritten.
std::uint32_t PixelFormatBytes(std::uint32_t format) {
    switch (format) {
    case pixel_format::A8R8G8B8:
    case pixel_format::X8R8G8B8:
    case pixel_format::A2R10G10B10:
        return 4;
    case pixel_format::R5G6B5:
    case pixel_format::X1R5G5B5:
    case pixel_format::A1R5G5B5:
    case pixel_format::A4R4G4B4:
    case pixel_format::X4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

namespace {

// 4 x 4 ordered-dither thresholds (0 to 15).
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// An 8-bit channel on `bits` bits: rounded to the nearest, or dithered with the threshold of (x, y).
std::uint32_t Quantise(std::uint32_t v, int bits, bool dither, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t maximum = (1u << bits) - 1;
    // Integer form of v * maximum / 255 rounded to the nearest. For v = 128 on 5 bits: (2 * 128 *
    // 31 + 255) / 510 = 16, the exact value being 15.56.
    if (!dither) return (2 * v * maximum + 255) / 510;
    // The offset runs from -0.46875 to 0.46875 and averages zero over the 4 x 4 cell. For v = 128
    // on 5 bits, 7 of the 16 positions give 15 and 9 give 16, close to the exact 15.56 on average.
    // As the offset stays below one half, 0 and 255 come out as 0 and maximum at every position.
    const float offset = (static_cast<float>(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f - 0.5f;
    const float q = std::floor(static_cast<float>(v) * maximum / 255.0f + 0.5f + offset);
    return static_cast<std::uint32_t>(std::clamp(q, 0.0f, static_cast<float>(maximum)));
}

// Writes the low byte first whatever the byte order of the machine, and needs no alignment.
void Store16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Store32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace

// The destination must have room for width times the pixel size in each row, with rows pitch bytes
// apart; padding between rows is left untouched. An unsupported format is refused before anything
// is written.
bool ConvertPixels(const PixelView& source, std::uint32_t format, std::uint8_t* destination, std::size_t pitch,
                   bool dither) {
    const std::uint32_t bytes = PixelFormatBytes(format);
    if (bytes == 0) return false;
    for (std::uint32_t y = 0; y < source.height; ++y) {
        const std::uint8_t* src = source.pixels + source.stride * y;
        std::uint8_t* dst = destination + pitch * y;
        for (std::uint32_t x = 0; x < source.width; ++x, src += 4, dst += bytes) {
            const std::uint32_t b = src[0], g = src[1], r = src[2], a = src[3];
            switch (format) {
            case pixel_format::A8R8G8B8:
                Store32(dst, (a << 24) | (r << 16) | (g << 8) | b);
                break;
            case pixel_format::X8R8G8B8:
                // The unused byte is filled with 0xFF, so the pixel is opaque if it is read as
                // having alpha.
                Store32(dst, 0xFF000000u | (r << 16) | (g << 8) | b);
                break;
            case pixel_format::R5G6B5:
                // Red takes the top bits: pure red becomes 31 << 11 = 0xF800.
                Store16(dst, (Quantise(r, 5, dither, x, y) << 11) | (Quantise(g, 6, dither, x, y) << 5) |
                                 Quantise(b, 5, dither, x, y));
                break;
            case pixel_format::X1R5G5B5:
            case pixel_format::A1R5G5B5: {
                // One bit of alpha is a plain threshold: 127 becomes clear and 128 opaque. The
                // format without alpha has the bit set.
                const std::uint32_t top = (format == pixel_format::X1R5G5B5 || a >= 128) ? 0x8000u : 0u;
                Store16(dst, top | (Quantise(r, 5, dither, x, y) << 10) | (Quantise(g, 5, dither, x, y) << 5) |
                                 Quantise(b, 5, dither, x, y));
                break;
            }
            case pixel_format::A4R4G4B4:
            case pixel_format::X4R4G4B4: {
                // Alpha is rounded, never dithered: a dithered edge would show as a speckled outline.
                const std::uint32_t top = format == pixel_format::X4R4G4B4 ? 0xFu : Quantise(a, 4, false, x, y);
                Store16(dst, (top << 12) | (Quantise(r, 4, dither, x, y) << 8) | (Quantise(g, 4, dither, x, y) << 4) |
                                 Quantise(b, 4, dither, x, y));
                break;
            }
            case pixel_format::A2R10G10B10:
                // Ten bits hold more steps than the 8-bit source, so dithering would gain nothing
                // and the flag is ignored. Alpha is rounded to 2 bits: 127 gives 1 and 128 gives
                // 2.
                Store32(dst, (Quantise(a, 2, false, x, y) << 30) | (Quantise(r, 10, false, x, y) << 20) |
                                 (Quantise(g, 10, false, x, y) << 10) | Quantise(b, 10, false, x, y));
                break;
            }
        }
    }
    return true;
}

}  // namespace d3dx9
