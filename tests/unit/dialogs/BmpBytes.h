// Builds BMP files in memory for the bitmap and resource tests.
#pragma once

#include <cstdint>
#include <vector>

namespace testbmp {

// width x height pixels 0x00RRGGBB (rows top down) as a BMP file of 24 or 32 bits per pixel,
// stored bottom-up (the usual way) or top-down (negative height).
inline std::vector<unsigned char> Make(int width, int height, const std::vector<std::uint32_t>& pixels, int bits = 24,
                                       bool topDown = false) {
    const int stride = ((width * bits + 31) / 32) * 4;
    const std::uint32_t offset = 14 + 40;
    const std::uint32_t size = offset + static_cast<std::uint32_t>(stride * height);
    std::vector<unsigned char> out(size, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        out[at] = static_cast<unsigned char>(v);
        out[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(topDown ? -height : height));
    put16(26, 1);
    put16(28, static_cast<std::uint16_t>(bits));
    for (int y = 0; y < height; ++y) {
        const int row = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            unsigned char* px =
                &out[offset + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x) * (bits / 8)];
            px[0] = static_cast<unsigned char>(p);
            px[1] = static_cast<unsigned char>(p >> 8);
            px[2] = static_cast<unsigned char>(p >> 16);
        }
    }
    return out;
}

}  // namespace testbmp
