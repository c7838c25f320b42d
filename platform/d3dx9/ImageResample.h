// Resampling and pixel-format conversion of 32-bit B, G, R, A images, as the D3DX loaders and
// their filters do them. Independent of any device, so that tests reach them directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx9 {

// A view of B, G, R, A pixels: `width` x `height` pixels whose rows are `stride` bytes apart.
struct PixelView {
    const std::uint8_t* pixels;
    std::uint32_t width;
    std::uint32_t height;
    std::size_t stride;
};

// The resampling kinds, numbered as the low byte of a D3DX_FILTER_* value.
enum class ResampleKind : std::uint32_t {
    None = 1,      // no scaling: the top-left part that fits; pixels beyond the source are transparent black
    Point = 2,     // nearest source pixel
    Linear = 3,    // bilinear between the four source pixels around the sample point
    Triangle = 4,  // tent filter as wide as the scale factor (bilinear when enlarging)
    Box = 5,       // each source pixel weighted by the area it shares with the destination pixel
};

struct ResampleOptions {
    ResampleKind kind = ResampleKind::Triangle;
    // Samples beyond an edge wrap around to the opposite edge unless mirrored.
    bool mirrorU = false;
    bool mirrorV = false;
};

// Resamples the whole of `source` to width x height pixels (tightly packed rows). Equal sizes copy
// the pixels unchanged whatever the kind.
std::vector<std::uint8_t> Resample(const PixelView& source, std::uint32_t width, std::uint32_t height,
                                   const ResampleOptions& options);

// Destination pixel formats the loaders write, by Direct3D format number.
namespace pixel_format {
constexpr std::uint32_t A8R8G8B8 = 21;
constexpr std::uint32_t X8R8G8B8 = 22;
constexpr std::uint32_t R5G6B5 = 23;
constexpr std::uint32_t X1R5G5B5 = 24;
constexpr std::uint32_t A1R5G5B5 = 25;
constexpr std::uint32_t A4R4G4B4 = 26;
constexpr std::uint32_t X4R4G4B4 = 30;
constexpr std::uint32_t A2R10G10B10 = 35;
}  // namespace pixel_format

// Bytes per pixel of a writable format; 0 for a format the loaders cannot write.
std::uint32_t PixelFormatBytes(std::uint32_t format);

// Writes `source` (B, G, R, A) into `destination` in `format`, rows `pitch` bytes apart. Channels are
// rounded to the nearest value of the narrower format; with `dither`, a 4 x 4 ordered dither spreads
// the rounding error instead. False for a format that cannot be written.
bool ConvertPixels(const PixelView& source, std::uint32_t format, std::uint8_t* destination, std::size_t pitch,
                   bool dither);

}  // namespace d3dx9
