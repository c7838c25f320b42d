/*
 * Paints shapes and noise in floating point and converts to bytes only when an image is encoded.
 * Disc and Line scan a bounding box and turn each pixel's distance from the shape into a coverage,
 * while Rect uses full coverage. All three pass through Blend, which clips to the canvas, so
 * shapes may hang over the edges. The noise functions depend on nothing but their arguments, so
 * the same seed paints the same texture.
 */
#include "tools/baker/Painter.h"

#include <algorithm>
#include <cmath>

#include "platform/imagefile/ImageFile.h"

namespace baker {

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Image::Image(int width, int height, Colour fill)
    : width(width), height(height), pixels(static_cast<std::size_t>(width) * height, fill) {}

void Image::Blend(int x, int y, Colour c, float coverage) {
    // This test must come before At, which does no bounds check of its own.
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
    const float t = std::clamp(coverage * c.a, 0.0f, 1.0f);
    Colour& d = At(x, y);
    d.r += (c.r - d.r) * t;
    d.g += (c.g - d.g) * t;
    d.b += (c.b - d.b) * t;
    // Alpha closes part of the remaining gap to 1, so it builds up with each layer: 0.5 blended
    // over 0.5 gives 0.75.
    d.a = d.a + (1.0f - d.a) * t;
}

void Image::Disc(float cx, float cy, float radius, Colour colour, float softness) {
    const int x0 = static_cast<int>(std::floor(cx - radius - softness)),
              x1 = static_cast<int>(std::ceil(cx + radius + softness));
    const int y0 = static_cast<int>(std::floor(cy - radius - softness)),
              y1 = static_cast<int>(std::ceil(cy + radius + softness));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Distances are taken from pixel centres, and coverage is one half exactly on the
            // radius. With radius 10 and softness 2, a distance of 9 gives 1, 10 gives 0.5 and 11
            // gives 0. The lower limit of 0.01 keeps a softness of 0 from dividing by zero.
            Blend(x, y, colour, std::clamp((radius - d) / std::max(softness, 0.01f) + 0.5f, 0.0f, 1.0f));
        }
}

void Image::Line(float x0, float y0, float x1, float y1, float width, Colour colour) {
    // The minimum length lets a line whose ends coincide come out as a round dot instead of
    // dividing by zero.
    const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-6f);
    const int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - width)),
              bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + width));
    const int by0 = static_cast<int>(std::floor(std::min(y0, y1) - width)),
              by1 = static_cast<int>(std::ceil(std::max(y0, y1) + width));
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // t is the position of the nearest point along the segment; clamping it to the ends
            // gives the line round caps.
            float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
            float d = std::hypot(px - t * dx, py - t * dy);
            Blend(x, y, colour, std::clamp(width * 0.5f - d + 0.5f, 0.0f, 1.0f));
        }
}

void Image::Rect(float x0, float y0, float x1, float y1, Colour colour) {
    // Partly covered pixels are painted in full, without smoothing: x from 1.2 to 3.4 fills
    // columns 1, 2 and 3.
    for (int y = static_cast<int>(y0); y < static_cast<int>(std::ceil(y1)); ++y)
        for (int x = static_cast<int>(x0); x < static_cast<int>(std::ceil(x1)); ++x) Blend(x, y, colour, 1.0f);
}

std::vector<std::uint8_t> Image::ToRgba8() const {
    std::vector<std::uint8_t> out(pixels.size() * 4);
    auto q = [](float v) {
        // Clamping comes first because a value outside 0..255 would wrap in the byte. Rounding to
        // nearest turns 0.5 into 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        out[i * 4 + 0] = q(pixels[i].r);
        out[i * 4 + 1] = q(pixels[i].g);
        out[i * 4 + 2] = q(pixels[i].b);
        out[i * 4 + 3] = q(pixels[i].a);
    }
    return out;
}

std::vector<std::uint8_t> Image::EncodePng(bool keepAlpha) const {
    return imagefile::EncodePng(width, height, ToRgba8(), keepAlpha);
}

std::vector<std::uint8_t> Image::EncodeJpeg(int quality, bool fullChroma) const {
    return imagefile::EncodeJpeg(width, height, ToRgba8(), quality, fullChroma);
}

float Hash01(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    // Unsigned overflow wraps by definition, so the hash is the same on every platform. The result
    // keeps 24 bits, which a float holds exactly.
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float TileNoise(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the cells and halves the weight. Period 4 with three octaves uses 4,
        // 8 and 16 cells with weights 1, 0.5 and 0.25, and dividing by 1.75 returns the sum to
        // 0..1. At least one octave and a positive period are required.
        const int p = period << o;
        const float x = u * p, y = v * p;
        const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
        const float fx = x - xi, fy = y - yi;
        // Wrapping the lattice makes opposite edges meet. The second modulo handles negative
        // cells: with p = 8, cell -1 becomes 7 and cell 8 becomes 0.
        auto corner = [&](int cx, int cy) {
            return Hash01(static_cast<std::uint32_t>(((cx % p) + p) % p),
                          static_cast<std::uint32_t>(((cy % p) + p) % p), seed + static_cast<std::uint32_t>(o) * 7919u);
        };
        // These curves are flat at both ends of a cell, which hides creases along the lattice
        // lines.
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const float top = corner(xi, yi) + (corner(xi + 1, yi) - corner(xi, yi)) * sx;
        const float bottom = corner(xi, yi + 1) + (corner(xi + 1, yi + 1) - corner(xi, yi + 1)) * sx;
        sum += (top + (bottom - top) * sy) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

}  // namespace baker
