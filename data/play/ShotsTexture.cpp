// "shots.jpg": the bullet atlas, 256 x 256 on a grid of 32-pixel cells, drawn additively over black, so
// black adds nothing. Kinds drawn with a tint colour read grey-white cells (the tint gives the hue); kinds
// drawn white carry their own colour. Every shape fades out two pixels inside its cell so that neither
// filtering nor JPEG blocks bleed into a neighbour.
//
//   cell (pixels)          kinds        look
//   (0,0)-(64,128)         1, 2, 3      the player's bolt, head at the bottom, white core (tinted)
//   (0,128)-(32,192)       13, 16, 25   short bolt, head at the bottom (tinted)
//   (32,128)-(64,192)      17           violet needle, head at the top
//   (64,0)-(128,128)       18, 22       teal drop, head at the top
//   (64,128)-(128,192)     19, 20, 21   radial spark (tinted; drawn at a random angle every frame)
//   (64,192)-(128,256)     27           yellow storm star
//   (128,0)-(192,128)      24           cyan lance, head at the top
//   (128,128)-(160,192)    26           yellow lance, head at the top
//   (0,224)-(32,256)       10, 11, 12   round orb (tinted)
//   (32,224)-(64,256)      23           magenta orb
//   (224,0)-(256,256)      14, 15       long bolt, head at the top (tinted)
#include <cmath>

#include "data/play/Shapes.h"
#include "tools/baker/Painter.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Colour;
using baker::Image;
using play_shapes::Clamp01;
using play_shapes::kPi;
using play_shapes::Smooth;

// Adds light to a pixel (the atlas is additive, so shapes add up).
void AddLight(Image& image, int x, int y, Colour c, float amount) {
    Colour& d = image.At(x, y);
    d.r = std::fmin(1.0f, d.r + c.r * amount);
    d.g = std::fmin(1.0f, d.g + c.g * amount);
    d.b = std::fmin(1.0f, d.b + c.b * amount);
}

// Brightness of a cell at local (s, t): s across the cell from -1 to 1, t along it from 0 (head) to 1 (tail).
template <typename Fn>
void PaintCell(Image& image, int x0, int y0, int x1, int y1, bool headAtTop, Colour core, Colour halo, Fn shape) {
    const int margin = 2;
    for (int y = y0 + margin; y < y1 - margin; ++y)
        for (int x = x0 + margin; x < x1 - margin; ++x) {
            const float s = ((x + 0.5f - x0) / (x1 - x0)) * 2 - 1;
            float t = (y + 0.5f - y0) / (y1 - y0);
            if (!headAtTop) t = 1 - t;
            float coreAmount = 0, haloAmount = 0;
            shape(s, t, &coreAmount, &haloAmount);
            // Everything fades out before the cell's border.
            const float edge =
                Smooth(0.0f, 0.08f, 1 - std::fabs(s)) * Smooth(0.0f, 0.07f, t) * Smooth(0.0f, 0.12f, 1 - t);
            AddLight(image, x, y, halo, Clamp01(haloAmount) * edge);
            AddLight(image, x, y, core, Clamp01(coreAmount) * edge);
        }
}

float Gauss(float x, float width) { return std::exp(-(x * x) / (width * width)); }

// A bolt: a round, hot head near t = headT and a tail that thins and fades towards t = 1.
auto Bolt(float headT, float coreWidth, float haloWidth, float tailPower) {
    return [=](float s, float t, float* core, float* halo) {
        const float along =
            t < headT ? Smooth(0.0f, headT, t) : std::pow(Clamp01(1 - (t - headT) / (1 - headT)), tailPower);
        const float taper = t < headT ? 1.0f : 0.35f + 0.65f * (1 - (t - headT) / (1 - headT));
        *core = Gauss(s, coreWidth * taper) * along * 1.3f;
        *halo = Gauss(s, haloWidth * taper) * along * 0.9f;
        // A rounder glow about the head itself.
        const float dh = std::hypot(s * 0.6f, (t - headT) * 3.0f);
        *core += Gauss(dh, 0.18f) * 0.8f;
        *halo += Gauss(dh, 0.42f) * 0.6f;
    };
}

// A round orb: white-hot core, a soft body, a faint outer glow.
auto Orb(float coreRadius, float bodyRadius) {
    return [=](float s, float t, float* core, float* halo) {
        const float r = std::hypot(s, t * 2 - 1);
        *core = Clamp01((coreRadius - r) / 0.12f + 0.5f) + Gauss(r, coreRadius) * 0.4f;
        *halo = Gauss(r, bodyRadius) * 0.95f + Gauss(r, bodyRadius * 1.6f) * 0.25f;
    };
}

// A radial burst with `rays` rays (symmetric, since it is drawn turned at random).
auto Burst(int rays, float rayWidth, float coreRadius) {
    return [=](float s, float t, float* core, float* halo) {
        const float y = t * 2 - 1, r = std::hypot(s, y), a = std::atan2(y, s);
        const float ray = std::pow(std::fabs(std::cos(a * rays * 0.5f)), 1.0f / rayWidth) * Clamp01(1 - r);
        const float ray2 = std::pow(std::fabs(std::sin(a * rays * 0.5f)), 2.0f / rayWidth) * Clamp01(1 - r * 1.7f);
        *core = Gauss(r, coreRadius) * 1.4f + ray * 0.9f * Clamp01(1 - r * 1.2f);
        *halo = ray * 0.8f + ray2 * 0.5f + Gauss(r, coreRadius * 2.5f) * 0.6f;
    };
}

}  // namespace

SKYVORN_RECIPE(ShotsTexture) {
    Image atlas(256, 256, {0, 0, 0, 1});
    const Colour white{1, 1, 1, 1}, grey{0.62f, 0.62f, 0.62f, 1};

    // Tinted cells: grey-white, the draw colour gives the hue.
    PaintCell(atlas, 0, 0, 64, 128, false, white, grey, Bolt(0.12f, 0.16f, 0.5f, 1.6f));
    PaintCell(atlas, 0, 128, 32, 192, false, white, grey, Bolt(0.16f, 0.2f, 0.55f, 1.4f));
    PaintCell(atlas, 224, 0, 256, 256, true, white, grey, Bolt(0.06f, 0.18f, 0.5f, 1.2f));
    PaintCell(atlas, 0, 224, 32, 256, true, white, grey, Orb(0.38f, 0.62f));
    PaintCell(atlas, 64, 128, 128, 192, true, white, grey, Burst(8, 0.12f, 0.18f));

    // Coloured cells.
    PaintCell(atlas, 32, 128, 64, 192, true, {1, 0.85f, 1, 1}, {0.72f, 0.25f, 1.0f, 1},  // violet needle
              [](float s, float t, float* core, float* halo) {
                  const float along = Smooth(0.0f, 0.05f, t) * std::pow(Clamp01(1 - t), 0.7f);
                  *core = Gauss(s, 0.12f + 0.1f * (1 - t)) * along * 1.4f;
                  *halo = Gauss(s, 0.55f * (1 - 0.6f * t)) * along;
              });
    PaintCell(atlas, 64, 0, 128, 128, true, {0.85f, 1, 1, 1}, {0.1f, 0.85f, 0.75f, 1},  // teal drop
              [](float s, float t, float* core, float* halo) {
                  const float r = std::hypot(s, (t - 0.22f) * 2.6f);
                  const float tail = std::pow(Clamp01(1 - (t - 0.22f) / 0.76f), 1.5f) * Smooth(0.1f, 0.3f, t);
                  const float width = 0.55f * (1 - Clamp01((t - 0.22f) / 0.8f)) + 0.06f;
                  *core = Clamp01((0.28f - r) / 0.1f + 0.5f) + Gauss(s, width * 0.35f) * tail * 0.8f;
                  *halo = Gauss(r, 0.5f) + Gauss(s, width) * tail * 0.8f;
              });
    PaintCell(atlas, 128, 0, 192, 128, true, {0.9f, 1, 1, 1}, {0.15f, 0.75f, 1.0f, 1},  // cyan lance
              [](float s, float t, float* core, float* halo) {
                  const float along = Smooth(0.02f, 0.1f, t) * (0.55f + 0.45f * std::pow(Clamp01(1 - t), 0.6f));
                  const float pulse = 0.8f + 0.2f * std::cos(t * 2 * kPi * 5);
                  *core = Gauss(s, 0.14f) * along * 1.5f;
                  *halo = Gauss(s, 0.45f) * along * pulse + Gauss(std::hypot(s, (t - 0.1f) * 4), 0.3f) * 0.6f;
              });
    PaintCell(atlas, 128, 128, 160, 192, true, {1, 1, 0.85f, 1}, {1.0f, 0.82f, 0.15f, 1},  // yellow lance
              [](float s, float t, float* core, float* halo) {
                  const float along = Smooth(0.02f, 0.1f, t) * std::pow(Clamp01(1 - t), 0.8f);
                  *core = Gauss(s, 0.16f) * along * 1.5f;
                  *halo = Gauss(s, 0.5f) * along;
              });
    PaintCell(atlas, 64, 192, 128, 256, true, {1, 1, 0.8f, 1}, {1.0f, 0.78f, 0.2f, 1}, Burst(6, 0.08f, 0.16f));
    PaintCell(atlas, 32, 224, 64, 256, true, {1, 0.85f, 1, 1}, {1.0f, 0.2f, 0.85f, 1}, Orb(0.34f, 0.58f));

    bake.WriteImage("shots.jpg", atlas, baker::Bakery::ImageFormat::Jpeg);
}
