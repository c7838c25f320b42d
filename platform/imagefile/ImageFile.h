// Encoding of images as PNG and JPEG files in memory, for the build-time tools that author textures.
#pragma once

#include <cstdint>
#include <vector>

namespace imagefile {

// Pixels are 8-bit R, G, B, A, rows top to bottom. Results are empty when encoding fails.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba, bool keepAlpha);
// JPEG halves the colour's resolution both ways unless `fullChroma` is set (for pictures whose colour
// detail is single texels, such as a star field).
std::vector<std::uint8_t> EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgba, int quality,
                                     bool fullChroma = false);

}  // namespace imagefile
