// The sixteen particle sprites "graphics\part_<row><column>.jpg": white-to-colour shapes on black, drawn with
// additive blending (JPEG has no alpha, so black is what adds nothing).
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/baker/Painter.h"
#include "tools/baker/Recipe.h"

namespace {

using baker::Colour;
using baker::Image;
constexpr float kPi = 3.14159265f;
constexpr int kSize = 64;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A shape function gives brightness 0..1 at (x, y) in -1..1 around the sprite's centre; every sprite fades
// to black before its border so that no square edge shows.
using Shape = std::function<float(float x, float y)>;

Image Paint(const Shape& shape, Colour tint) {
    Image image(kSize, kSize, {0, 0, 0, 1});
    image.Shade([&](float u, float v, Colour) {
        const float x = u * 2 - 1, y = v * 2 - 1;
        const float r = std::sqrt(x * x + y * y);
        const float edge = Clamp01((1.0f - r) / 0.12f);
        const float b = Clamp01(shape(x, y)) * edge;
        // Bright cores go towards white, the rest keeps the tint.
        const float w = b * b;
        return Colour{b * (tint.r + (1 - tint.r) * w), b * (tint.g + (1 - tint.g) * w), b * (tint.b + (1 - tint.b) * w),
                      1};
    });
    return image;
}

float Radius(float x, float y) { return std::sqrt(x * x + y * y); }
float Glow(float x, float y, float falloff) { return std::pow(Clamp01(1.0f - Radius(x, y)), falloff); }

struct Sprite {
    int row, column;
    Colour tint;
    Shape shape;
};

const Sprite kSprites[] = {
    {0,
     0,
     {1, 1, 1},
     [](float x, float y) {
         return Clamp01((0.35f - Radius(x, y)) / 0.08f);
     }},  // hard dot
    {0,
     1,
     {1, 0.9f, 0.7f},
     [](float x, float y) {
         return Glow(x, y, 3.0f) * 1.2f;
     }},  // small hot glow
    {0,
     2,
     {0.7f, 0.9f, 1},
     [](float x, float y) {
         float d = std::fabs(Radius(x, y) - 0.6f);
         return Clamp01(1 - d / 0.14f);
     }},  // ring
    {0,
     3,
     {1, 1, 0.8f},
     [](float x, float y) {  // four-pointed sparkle
         float a = std::atan2(y, x), r = Radius(x, y);
         float spikes = std::pow(std::fabs(std::cos(2 * a)), 24.0f) * Clamp01(1 - r);
         return spikes + Glow(x, y, 6.0f) * 1.5f;
     }},
    {1,
     0,
     {0.8f, 0.8f, 0.85f},
     [](float x, float y) {  // smoke puff
         float n = baker::TileNoise(x * 0.5f + 0.5f, y * 0.5f + 0.5f, 4, 4, 11);
         return Glow(x, y, 1.2f) * (0.4f + 0.8f * n);
     }},
    {1,
     1,
     {1, 1, 1},
     [](float x, float y) {
         return Glow(x, y, 2.0f);
     }},  // the soft round glow of every burst
    {1,
     2,
     {1, 0.8f, 0.5f},
     [](float x, float y) {  // lens-flare cross
         float h = std::exp(-y * y * 300.0f) * Clamp01(1 - std::fabs(x));
         float v = std::exp(-x * x * 300.0f) * Clamp01(1 - std::fabs(y));
         return h + v + Glow(x, y, 4.0f);
     }},
    {1,
     3,
     {1, 0.7f, 0.3f},
     [](float x, float y) {  // spark streak along y
         return std::exp(-x * x * 120.0f) * Clamp01(1 - std::fabs(y)) * 1.3f;
     }},
    {2,
     0,
     {1, 0.55f, 0.15f},
     [](float x, float y) {  // fire blob
         float n = baker::TileNoise(x * 0.5f + 0.5f, y * 0.5f + 0.5f, 3, 4, 23);
         return Glow(x, y, 1.5f) * (0.5f + n) * 1.2f;
     }},
    {2,
     1,
     {0.6f, 1, 0.7f},
     [](float x, float y) {
         float d = std::fabs(Radius(x, y) - 0.75f);
         return Clamp01(1 - d / 0.06f);
     }},  // thin ring
    {2,
     2,
     {0.6f, 0.5f, 1},
     [](float x, float y) {  // plasma swirl
         float a = std::atan2(y, x), r = Radius(x, y);
         return Glow(x, y, 1.0f) * (0.55f + 0.45f * std::sin(6 * a + 10 * r));
     }},
    {2,
     3,
     {0.6f, 0.85f, 1},
     [](float x, float y) {  // bubble: bright rim and a highlight
         float r = Radius(x, y);
         float rim = Clamp01(1 - std::fabs(r - 0.7f) / 0.1f);
         float hi = Glow((x + 0.3f) * 3, (y + 0.3f) * 3, 2.0f);
         return rim * 0.8f + hi + 0.15f * Clamp01(0.7f - r);
     }},
    {3,
     0,
     {0.7f, 0.8f, 1},
     [](float x, float y) {  // electric bolts
         float best = 0;
         for (int k = 0; k < 3; ++k) {
             float a = k * 2 * kPi / 3 + 0.4f;
             float along = x * std::cos(a) + y * std::sin(a);
             float across = -x * std::sin(a) + y * std::cos(a) + 0.15f * std::sin(along * 17.0f + k);
             if (along > 0) best = std::fmax(best, std::exp(-across * across * 400.0f) * (1 - along));
         }
         return best + Glow(x, y, 5.0f);
     }},
    {3,
     1,
     {1, 0.9f, 0.6f},
     [](float x, float y) {  // shards: a few bright triangles of noise
         float n = baker::Hash01(static_cast<unsigned>((x + 1) * 6), static_cast<unsigned>((y + 1) * 6), 5);
         return (n > 0.75f ? 1.0f : 0.0f) * Glow(x, y, 0.8f) + Glow(x, y, 6.0f);
     }},
    {3,
     2,
     {0.5f, 1, 1},
     [](float x, float y) {  // hexagon outline
         float a = std::atan2(y, x), r = Radius(x, y);
         float sector = std::fmod(a + kPi * 2, kPi / 3) - kPi / 6;
         float hexR = 0.65f * std::cos(kPi / 6) / std::cos(sector);
         return Clamp01(1 - std::fabs(r - hexR) / 0.08f);
     }},
    {3,
     3,
     {0.9f, 0.85f, 0.7f},
     [](float x, float y) {  // dust: grainy faint cloud
         float n = baker::Hash01(static_cast<unsigned>((x + 1) * 32), static_cast<unsigned>((y + 1) * 32), 77);
         return Glow(x, y, 1.0f) * n * n * 1.6f;
     }},
};

}  // namespace

SKYVORN_RECIPE(ParticleTextures) {
    for (const Sprite& s : kSprites) {
        char name[32];
        std::snprintf(name, sizeof name, "graphics\\part_%d%d.jpg", s.row, s.column);
        bake.WriteImage(name, Paint(s.shape, s.tint), baker::Bakery::ImageFormat::Jpeg);
    }
}
