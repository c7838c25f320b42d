// Encoding of images as PNG and JPEG files in memory, for the build-time tools that author textures.
#pragma once

#include <cstdint>
#include <vector>

namespace imagefile {

// Pixels are 8-bit R, G, B, A, rows top to bottom. Results are empty when encoding fails.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba, bool keepAlpha);
std::vector<std::uint8_t> EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgba, int quality);

}  // namespace imagefile
