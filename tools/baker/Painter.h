// Procedural texture painting: a floating-point RGBA canvas with noise, gradients, shapes and soft sprites.
#pragma once

#include <cstdint>
#include <vector>

namespace baker {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

Colour Mix(Colour a, Colour b, float t);

class Image {
public:
    // Sizes must be powers of two (textures are loaded as they are).
    Image(int width, int height, Colour fill = {0, 0, 0, 1});

    int Width() const { return width; }
    int Height() const { return height; }
    Colour& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Colour& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    // Applies fn(u, v, old) to every pixel, u and v from 0 to 1 at pixel centres (v = 0 at the top).
    template <typename Fn>
    void Shade(Fn fn) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) At(x, y) = fn((x + 0.5f) / width, (y + 0.5f) / height, At(x, y));
    }
    // The same within a rectangle of the image given in texture coordinates; u and v are then local (0..1).
    template <typename Fn>
    void ShadeRect(float u0, float v0, float u1, float v1, Fn fn) {
        int x0 = static_cast<int>(u0 * width), x1 = static_cast<int>(u1 * width);
        int y0 = static_cast<int>(v0 * height), y1 = static_cast<int>(v1 * height);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                At(x, y) = fn((x - x0 + 0.5f) / (x1 - x0), (y - y0 + 0.5f) / (y1 - y0), At(x, y));
    }

    // Blends a filled circle (centre and radius in pixels) with a soft edge of `softness` pixels.
    void Disc(float cx, float cy, float radius, Colour colour, float softness = 1.0f);
    // Blends a line of the given width.
    void Line(float x0, float y0, float x1, float y1, float width, Colour colour);
    // Blends an axis-aligned rectangle.
    void Rect(float x0, float y0, float x1, float y1, Colour colour);

    // 8-bit RGBA, rows from the top, clamped.
    std::vector<std::uint8_t> ToRgba8() const;
    std::vector<std::uint8_t> EncodePng(bool keepAlpha = true) const;
    // `fullChroma` keeps the colour at full resolution (single-texel colour detail survives).
    std::vector<std::uint8_t> EncodeJpeg(int quality = 90, bool fullChroma = false) const;

private:
    void Blend(int x, int y, Colour c, float coverage);
    int width, height;
    std::vector<Colour> pixels;
};

// Smooth value noise in 0..1 with `octaves` layers, tileable over the unit square at the given base period.
float TileNoise(float u, float v, int period, int octaves, std::uint32_t seed);
// Hash-based white noise in 0..1.
float Hash01(std::uint32_t x, std::uint32_t y, std::uint32_t seed);

}  // namespace baker
