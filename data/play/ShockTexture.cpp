// "shock.jpg": the flash sprite, 256 x 256 grey on black, drawn additively and tinted by the flash's colour:
// a thin bright shock front at 80-92 % of the radius with a soft inner wake, faint streaks and a faint core;
// black from 95 % out, so the corners add nothing.
#include <cmath>

#include "data/play/Shapes.h"
#include "tools/baker/Painter.h"
#include "tools/baker/Recipe.h"

SKYVORN_RECIPE(ShockTexture) {
    using play_shapes::Clamp01;
    using play_shapes::Smooth;
    baker::Image image(256, 256, {0, 0, 0, 1});
    image.Shade([](float u, float v, baker::Colour) {
        const float x = u * 2 - 1, y = v * 2 - 1, r = std::hypot(x, y), a = std::atan2(y, x);
        // The front: a sharp outer edge at 0.92, a quick rise from 0.80 and a long soft wake inside it.
        const float front = Smooth(0.78f, 0.88f, r) * (1 - Smooth(0.88f, 0.925f, r));
        const float wake = Smooth(0.3f, 0.86f, r) * (1 - Smooth(0.86f, 0.9f, r)) * 0.3f;
        // Streaks radiating through the wake, broken by noise so that the ring does not look drawn.
        const float streaks = baker::TileNoise(a / (2 * play_shapes::kPi) + 0.5f, r * 0.5f, 24, 2, 31);
        const float grain = baker::TileNoise(u, v, 16, 3, 32);
        const float core = std::exp(-r * r / 0.05f) * 0.22f;
        float b = front * (0.8f + 0.35f * grain) + wake * (0.5f + streaks) + core;
        b *= 1 - Smooth(0.93f, 0.96f, r);
        b = Clamp01(b);
        return baker::Colour{b, b, b, 1};
    });
    bake.WriteImage("shock.jpg", image, baker::Bakery::ImageFormat::Jpeg);
}
