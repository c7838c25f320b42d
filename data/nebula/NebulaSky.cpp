// The nebula's two tiled layers. "static_stars.jpg" (256 x 512) repeats five times across the screen and
// twice down it, so it holds only small things: 1-texel stars in three strengths and a few 2-texel bright
// ones, white to pale blue and warm, over the space colour with a faint violet mottling. "clouds1.png"
// (512 x 1024) is white with the wisps in its alpha (at most 0.6): long strands running down the picture,
// meandering a little, so that they streak as the layers scroll; the stage's tints colour them.
// Both tile seamlessly in u and v.
#include <cmath>
#include <cstdint>

#include "data/nebula/SkyNoise.h"
#include "tools/baker/Recipe.h"

namespace {

using baker::Colour;
using nebula_art::Smooth;
using nebula_art::StreakNoise;
using nebula_art::Wrap;

// Adds light at a point of the picture, spread over the four texels around it (a 1- to 2-texel star),
// wrapping over the edges.
void Splat(baker::Image& image, float x, float y, Colour light) {
    const int w = image.Width(), h = image.Height();
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    for (int k = 0; k < 4; ++k) {
        const int px = ((x0 + (k & 1)) % w + w) % w, py = ((y0 + (k >> 1)) % h + h) % h;
        Colour& c = image.At(px, py);
        c.r += light.r * weights[k];
        c.g += light.g * weights[k];
        c.b += light.b * weights[k];
    }
}

// A star's tint: mostly white and blue-white, some warm.
Colour StarTint(float pick) {
    if (pick < 0.55f) return {0.92f, 0.95f, 1.0f};
    if (pick < 0.8f) return {0.7f, 0.8f, 1.0f};
    if (pick < 0.93f) return {1.0f, 0.88f, 0.7f};
    return {1.0f, 0.7f, 0.62f};
}

struct StarClass {
    int count;
    float brightMin, brightMax;
    bool centred;  // on a texel centre (1 texel) or anywhere (spread over 2 x 2)
};

}  // namespace

SKYVORN_RECIPE(NebulaStars) {
    baker::Image image(256, 512);
    const Colour space{5 / 255.0f, 7 / 255.0f, 15 / 255.0f};
    image.Shade([&](float u, float v, Colour) {
        // Broad violet patches and a finer grain within them, both faint.
        const float broad = Smooth(0.45f, 0.8f, baker::TileNoise(u, v, 2, 4, 71));
        const float grain = baker::TileNoise(u, v, 16, 3, 72);
        const float violet = broad * (0.5f + 0.5f * grain);
        return Colour{space.r + violet * 0.035f, space.g + violet * 0.01f, space.b + violet * 0.045f, 1.0f};
    });
    const StarClass classes[] = {
        {130, 0.3f, 0.55f, true},
        {40, 0.6f, 0.95f, true},
        {8, 0.9f, 1.0f, false},
    };
    std::uint32_t n = 0;
    for (const StarClass& star : classes) {
        for (int i = 0; i < star.count; ++i, ++n) {
            float x = baker::Hash01(n, 1, 501) * 256.0f, y = baker::Hash01(n, 2, 501) * 512.0f;
            if (star.centred) x = std::floor(x), y = std::floor(y);
            const float bright = star.brightMin + (star.brightMax - star.brightMin) * baker::Hash01(n, 3, 501);
            const Colour tint = StarTint(baker::Hash01(n, 4, 501));
            // A spread star carries its light over up to four texels; it keeps its peak by a boost.
            const float boost = star.centred ? 1.0f : 2.2f;
            Splat(image, x, y, {tint.r * bright * boost, tint.g * bright * boost, tint.b * bright * boost});
        }
    }
    bake.WriteImage("static_stars.jpg", image, baker::Bakery::ImageFormat::Jpeg);
}

SKYVORN_RECIPE(NebulaClouds) {
    baker::Image image(512, 1024);
    image.Shade([&](float u, float v, Colour) {
        // The strands meander sideways; the warp itself tiles, so the picture still does.
        const float warp = 0.06f * (StreakNoise(u, v, 3, 2, 3, 811) - 0.5f);
        const float body = StreakNoise(Wrap(u + warp), v, 7, 2, 4, 812);
        const float strands = StreakNoise(Wrap(u + 1.7f * warp), v, 28, 3, 3, 813);
        const float mass = Smooth(0.42f, 0.78f, body);
        const float alpha = 0.6f * mass * (0.45f + 0.55f * Smooth(0.25f, 0.85f, strands));
        const float white = 0.88f + 0.12f * strands;
        return Colour{white, white, white, alpha};
    });
    bake.WriteImage("clouds1.png", image, baker::Bakery::ImageFormat::Png);
}
