// "beam.jpg": the first boss's beams, 256 x 256 grey, drawn additively and coloured by the beam's red and
// gold vertices. Bright filaments run along v, each wandering a little from side to side and swelling and
// thinning along its length, over a faint grain; every curve is periodic in u and v, so the picture tiles
// both ways (the beam repeats it along its length and scrolls it both along and across).
#include <algorithm>
#include <cmath>

#include "tools/baker/Painter.h"
#include "tools/baker/Recipe.h"

namespace {
constexpr float kTau = 6.2831853f;

struct Filament {
    float x;           // centre across, 0..1
    float width;       // half-width in texels
    float brightness;  // 0..1
    int wander;        // side-to-side waves per tile
    float amplitude;   // of the wander, in u
    int pulses;        // swellings per tile
    float phase;
};

}  // namespace

SKYVORN_RECIPE(BeamTexture) {
    const Filament filaments[] = {
        {0.50f, 3.2f, 1.00f, 1, 0.030f, 2, 0.1f}, {0.18f, 2.0f, 0.70f, 2, 0.045f, 3, 0.7f},
        {0.82f, 2.2f, 0.75f, 1, 0.050f, 2, 2.1f}, {0.34f, 1.4f, 0.55f, 3, 0.025f, 4, 1.3f},
        {0.66f, 1.5f, 0.60f, 2, 0.035f, 3, 3.9f}, {0.05f, 1.2f, 0.45f, 3, 0.020f, 5, 5.0f},
        {0.93f, 1.1f, 0.40f, 2, 0.030f, 4, 4.4f}, {0.42f, 0.9f, 0.50f, 4, 0.020f, 6, 2.8f},
    };
    baker::Image image(256, 256, {0, 0, 0, 1});
    image.Shade([&](float u, float v, baker::Colour) {
        float b = 0.26f + 0.14f * baker::TileNoise(u * 0.25f, v, 4, 3, 71);
        for (const Filament& f : filaments) {
            const float centre = f.x + f.amplitude * std::sin(kTau * (f.wander * v + f.phase * 0.17f)) +
                                 0.5f * f.amplitude * std::sin(kTau * (2 * f.wander * v + f.phase));
            float d = u - centre;
            d -= std::round(d);  // the nearest copy across the tile's seam
            const float texels = d * 256;
            const float along = 0.55f + 0.45f * std::sin(kTau * (f.pulses * v) + f.phase);
            const float width = f.width * (0.8f + 0.4f * along);
            b += f.brightness * along * std::exp(-texels * texels / (width * width));
        }
        b *= 0.85f + 0.3f * baker::TileNoise(u, v, 8, 2, 72);
        b = std::clamp(b, 0.0f, 1.0f);
        return baker::Colour{b, b, b, 1};
    });
    bake.WriteImage("beam.jpg", image, baker::Bakery::ImageFormat::Jpeg);
}
