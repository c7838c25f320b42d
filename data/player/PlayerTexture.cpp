// "vorna_tex.jpg": the atlas shared by the player's models and the missile, a 4 x 4 grid of 64-pixel cells.
//   (0,0) leathery hide   (1,0) wing membrane   (2,0) bone / beak    (3,0) dark eye and claws
//   (0,1) rider's cloth   (1,1) rider's skin    (2,1) gun metal      (3,1) brass
//   (0,2) rocket body     (1,2) rocket stripe   (2,2) saddle leather (3,2) glow
//   (0,3) goggle glass    (1,3) rider's scarf   (2,3) gun plating    (3,3) scorched nozzle
#include <cmath>

#include "data/player/PlayerAtlas.h"
#include "tools/baker/Painter.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Colour;

void Cell(baker::Image& image, int column, int row, auto shader) {
    const float s = 1.0f / kPlayerAtlasCells;
    image.ShadeRect(column * s, row * s, (column + 1) * s, (row + 1) * s, shader);
}

float Noise(float u, float v, int period, std::uint32_t seed) { return baker::TileNoise(u, v, period, 4, seed); }
}  // namespace

SKYVORN_RECIPE(PlayerTexture) {
    baker::Image atlas(256, 256, {0.1f, 0.1f, 0.1f, 1});
    Cell(atlas, 0, 0, [](float u, float v, Colour) {  // hide: reddish brown with mottling and scales
        float n = Noise(u, v, 4, 1), scales = 0.5f + 0.5f * std::sin(u * 60) * std::sin(v * 60);
        return Mix(Colour{0.45f, 0.22f, 0.12f, 1}, Colour{0.75f, 0.42f, 0.22f, 1}, n * 0.8f + scales * 0.2f);
    });
    Cell(atlas, 1, 0, [](float u, float v, Colour) {  // membrane: thin skin, fine wrinkles and a few veins
        float wrinkles = 0.5f + 0.5f * std::sin(v * 90 + Noise(u, v, 4, 2) * 6);
        float veins = std::pow(std::fabs(std::sin(u * 9 + Noise(u, v, 2, 12) * 2.5f)), 30.0f);
        Colour c = Mix(Colour{0.62f, 0.30f, 0.16f, 1}, Colour{0.86f, 0.55f, 0.32f, 1},
                       Noise(u, v, 3, 3) * 0.7f + wrinkles * 0.3f);
        return Mix(c, Colour{0.38f, 0.15f, 0.08f, 1}, veins * 0.5f);
    });
    Cell(atlas, 2, 0, [](float u, float v, Colour) {  // bone
        return Mix(Colour{0.8f, 0.76f, 0.62f, 1}, Colour{0.95f, 0.92f, 0.82f, 1}, Noise(u, v, 4, 4));
    });
    Cell(atlas, 3, 0, [](float u, float v, Colour) {
        return Colour{0.06f, 0.05f, 0.05f + 0.1f * Noise(u, v, 4, 5), 1};
    });
    Cell(atlas, 0, 1, [](float u, float v, Colour) {  // cloth: blue with a weave
        float weave = 0.5f + 0.25f * (std::sin(u * 120) + std::sin(v * 120));
        return Mix(Colour{0.12f, 0.2f, 0.5f, 1}, Colour{0.22f, 0.35f, 0.75f, 1},
                   weave * 0.5f + Noise(u, v, 4, 6) * 0.5f);
    });
    Cell(atlas, 1, 1, [](float u, float v, Colour) {
        return Mix(Colour{0.8f, 0.6f, 0.45f, 1}, Colour{0.9f, 0.7f, 0.55f, 1}, Noise(u, v, 2, 7));
    });
    Cell(atlas, 2, 1, [](float u, float v, Colour) {  // gun metal: brushed grey
        float brush = Noise(u * 0.1f, v, 16, 8);
        return Mix(Colour{0.35f, 0.37f, 0.4f, 1}, Colour{0.65f, 0.68f, 0.72f, 1}, brush);
    });
    Cell(atlas, 3, 1, [](float u, float v, Colour) {
        return Mix(Colour{0.6f, 0.45f, 0.15f, 1}, Colour{0.9f, 0.75f, 0.35f, 1}, Noise(u, v, 4, 9));
    });
    Cell(atlas, 0, 2, [](float u, float v, Colour) {
        return Mix(Colour{0.7f, 0.7f, 0.68f, 1}, Colour{0.85f, 0.85f, 0.82f, 1}, Noise(u, v, 4, 10));
    });
    Cell(atlas, 1, 2, [](float u, float v, Colour) {  // red and white stripes
        bool red = static_cast<int>(v * 6) % 2 == 0;
        return red ? Colour{0.8f, 0.1f, 0.08f, 1} : Colour{0.92f, 0.9f, 0.86f, 1};
    });
    Cell(atlas, 2, 2, [](float u, float v, Colour) {
        return Mix(Colour{0.3f, 0.17f, 0.08f, 1}, Colour{0.5f, 0.3f, 0.14f, 1}, Noise(u, v, 4, 11));
    });
    Cell(atlas, 3, 2, [](float u, float v, Colour) {  // glow: bright centre
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
        float b = std::fmax(0.0f, 1 - r);
        return Colour{0.4f + 0.6f * b, 0.7f + 0.3f * b, 1.0f, 1};
    });
    Cell(atlas, 0, 3, [](float u, float v, Colour) {  // goggle glass: deep teal, a paler band across
        float band = std::exp(-std::pow((v - 0.35f) / 0.12f, 2.0f));
        return Mix(Colour{0.06f, 0.28f, 0.4f, 1}, Colour{0.45f, 0.8f, 0.9f, 1},
                   band * 0.7f + Noise(u, v, 2, 13) * 0.2f);
    });
    Cell(atlas, 1, 3, [](float u, float v, Colour) {  // scarf: ochre wool with a darker fringe stripe
        float weave = 0.5f + 0.25f * (std::sin(u * 90) + std::sin(v * 150));
        Colour c = Mix(Colour{0.72f, 0.45f, 0.14f, 1}, Colour{0.92f, 0.66f, 0.26f, 1},
                       weave * 0.4f + Noise(u, v, 4, 14) * 0.6f);
        bool stripe = std::fmod(u * 4.0f, 1.0f) < 0.18f;
        return stripe ? Mix(c, Colour{0.5f, 0.2f, 0.1f, 1}, 0.6f) : c;
    });
    Cell(atlas, 2, 3, [](float u, float v, Colour) {  // gun plating: blued steel, panel seams and rivets
        Colour c = Mix(Colour{0.24f, 0.28f, 0.36f, 1}, Colour{0.42f, 0.47f, 0.56f, 1}, Noise(u, v, 8, 15));
        float seam = std::fmin(std::fabs(std::fmod(u * 3, 1.0f) - 0.5f), std::fabs(std::fmod(v * 2, 1.0f) - 0.5f));
        if (seam > 0.47f) c = Mix(c, Colour{0.17f, 0.18f, 0.22f, 1}, 0.8f);
        float rivet = std::hypot(std::fmod(u * 6, 1.0f) - 0.5f, std::fmod(v * 4, 1.0f) - 0.5f);
        if (rivet < 0.1f) c = Mix(c, Colour{0.7f, 0.74f, 0.8f, 1}, 0.7f);
        return c;
    });
    Cell(atlas, 3, 3, [](float u, float v, Colour) {  // scorched nozzle: heat-blued metal darkening to soot
        Colour hot = Mix(Colour{0.55f, 0.42f, 0.3f, 1}, Colour{0.3f, 0.3f, 0.45f, 1}, v);
        return Mix(hot, Colour{0.15f, 0.14f, 0.13f, 1}, std::pow(v, 1.5f) * 0.7f + Noise(u, v, 4, 16) * 0.2f);
    });
    bake.WriteImage("vorna_tex.jpg", atlas, baker::Bakery::ImageFormat::Jpeg);
}
