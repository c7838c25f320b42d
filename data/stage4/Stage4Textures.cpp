// "enemies_4.jpg" and "enemies_4_boss.jpg": the fourth stage's enemy atlas and its boss texture, both on
// the shared layout of data/enemies/EnemyAtlas.h.
//
// The atlas is brass against blue: ivory enamel hulls with bronze rivet seams, a storm-blue dark hull and
// belly, bronze accents, polished brass trim in bands, bronze scales, and a gold glow. The boss texture
// repaints rows 0-3 as the mid-boss livery (night-blue enamel, dark bronze, a glow running hotter towards
// white at its centre and orange-red at its rim) and adds the daisy's panels in rows 4-7: B4 the petal tops
// (white shaded lilac), the golden heart of seeds, the brass collar and its gold studs; B6 the lilac petal
// undersides and edges, the heart's bronze belly and the collar's underside. Albedo only: the game lights
// the models. Cells spread over mirrored parts are symmetric in u.
#include <algorithm>
#include <cmath>

#include "data/enemies/CellPaint.h"
#include "data/enemies/EnemyAtlas.h"
#include "tools/baker/Painter.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Colour;
using namespace cellpaint;

struct Livery {
    Colour ivory, storm, bronze, brass, belly, seam;
    Colour glowCore, glow, glowEdge;
    Colour bolt;  // the lightning blue of crystals, vents and traces
    Colour iris, pupil;
};

const Livery kStageLivery = {
    .ivory = {0.90f, 0.86f, 0.75f, 1},  // ivory #E6DCC0
    .storm = {0.30f, 0.38f, 0.66f, 1},
    .bronze = {0.66f, 0.44f, 0.24f, 1},  // bronze #A8703C
    .brass = {0.84f, 0.68f, 0.36f, 1},
    .belly = {0.32f, 0.36f, 0.52f, 1},
    .seam = {0.22f, 0.20f, 0.26f, 1},
    .glowCore = {1.0f, 0.94f, 0.72f, 1},
    .glow = {1.0f, 0.82f, 0.24f, 1},  // glow #FFD23C
    .glowEdge = {0.80f, 0.52f, 0.12f, 1},
    .bolt = {0.50f, 0.66f, 1.0f, 1},
    .iris = {0.85f, 0.12f, 0.10f, 1},
    .pupil = {1.0f, 0.85f, 0.55f, 1},
};

// The mid-boss livery: night-blue enamel and dark bronze, a glow hotter towards white with a redder rim.
const Livery kBossLivery = {
    .ivory = {0.70f, 0.66f, 0.64f, 1},
    .storm = {0.24f, 0.30f, 0.58f, 1},
    .bronze = {0.56f, 0.34f, 0.18f, 1},
    .brass = {0.72f, 0.55f, 0.26f, 1},
    .belly = {0.27f, 0.29f, 0.46f, 1},
    .seam = {0.17f, 0.15f, 0.22f, 1},
    .glowCore = {1.0f, 1.0f, 1.0f, 1},
    .glow = {1.0f, 0.84f, 0.36f, 1},
    .glowEdge = {0.92f, 0.36f, 0.10f, 1},
    .bolt = {0.56f, 0.60f, 1.0f, 1},
    .iris = {0.95f, 0.16f, 0.12f, 1},
    .pupil = {1.0f, 0.92f, 0.70f, 1},
};

// Rivets along a seam: 1 on dots every `step` along x at `at` in y.
float Rivets(float x, float y, float at, float step) {
    const float fx = std::fmod(x + 4.0f, step) / step - 0.5f;
    return 1.0f - Smooth(0.05f, 0.08f, std::hypot(fx * step, y - at));
}

// Enamel: a smooth colour with a soft sheen across the top of the cell.
Colour Enamel(Colour base, float u, float v, std::uint32_t seed) {
    const float sheen = 1.0f - Smooth(0.0f, 0.6f, v);
    return Scale(Mix(base, Colour{1, 1, 1, 1}, 0.08f * sheen), 1.0f + 0.06f * (Noise(Fold(u), v, 3, seed) - 0.5f));
}

void PaintRow0(baker::Image& image, const Livery& l, std::uint32_t seed) {
    Paint(image, 0, 0, 1, 1, [&](float u, float v) {  // Hu: ivory enamel panels, bronze riveted seams
        Colour c = Enamel(l.ivory, u, v, seed + 1);
        const float seam = std::max(Seam(Fold(u), 0.25f, 0.04f), Seam(v, 0.45f, 0.04f));
        c = Mix(c, l.bronze, 0.8f * seam);
        return Mix(c, l.seam, 0.6f * std::max(Rivets(Fold(u), v, 0.36f, 0.12f), Rivets(v, Fold(u), 0.36f, 0.12f)));
    });
    Paint(image, 1, 0, 1, 1, [&](float u, float v) {  // HD: storm-blue plates with bronze seams
        Colour c = Mix(Metal(l.storm, u, v, seed + 2, 1.0f), l.bolt, 0.2f * (1 - Smooth(0.0f, 0.4f, v)));
        return Mix(c, l.bronze, 0.7f * std::max(Seam(Fold(u), 0.3f, 0.04f), Seam(std::fmod(v * 2, 1.0f), 0.5f, 0.06f)));
    });
    Paint(image, 2, 0, 1, 1, [&](float u, float v) {  // Ac: bronze with a brass border
        const Colour c = Metal(l.bronze, u, v, seed + 3, 0.8f);
        const float edge = std::max(Seam(Fold(u), 0.4f, 0.06f), std::max(Seam(v, 0.1f, 0.06f), Seam(v, 0.9f, 0.06f)));
        return Mix(c, l.brass, 0.8f * edge);
    });
    Paint(image, 3, 0, 1, 1, [&](float u, float v) {  // Tr: polished brass bands over dark grooves
        const float band = std::fmod(v * 4, 1.0f);
        const float shine = 0.8f + 0.35f * std::sin(band * kPi);
        return Mix(Scale(l.brass, std::min(shine, 1.1f)), l.seam, 0.65f * Seam(band, 0.0f, 0.1f));
    });
    Paint(image, 4, 0, 1, 1, [&](float u, float v) {  // Pl: overlapping bronze scales, lit rims
        const float x = Fold(u) * 4, y = v * 4;
        const int row = static_cast<int>(y);
        const float fx = std::fmod(x + (row % 2) * 0.5f + 4.0f, 1.0f) - 0.5f, fy = y - row;
        const float d = std::hypot(fx, fy * 0.9f);
        const Colour scale = Mix(Metal(l.bronze, u, v, seed + 4, 0.6f), l.brass, 0.6f * Smooth(0.35f, 0.5f, d));
        return Mix(scale, Scale(l.bronze, 0.5f), 0.7f * Seam(d, 0.55f, 0.06f, 0.03f));
    });
    Paint(image, 5, 0, 1, 1, [&](float u, float v) {  // Be: blue-grey belly, ribs across
        const float rib = 0.5f + 0.5f * std::cos(v * 2 * kPi * 5);
        return Scale(Metal(l.belly, u, v, seed + 5, 1.0f), 0.88f + 0.2f * rib);
    });
    Paint(image, 6, 0, 1, 1, [&](float u, float v) {  // Gl: gold glow, hot in the middle
        const float r = std::min(std::hypot(u - 0.5f, v - 0.5f) * 2.0f, 1.0f);
        const Colour c = r < 0.45f ? Mix(l.glowCore, l.glow, r / 0.45f) : Mix(l.glow, l.glowEdge, (r - 0.45f) / 0.55f);
        return Scale(c, 0.95f + 0.08f * Noise(u, v, 4, seed + 6));
    });
    Paint(image, 7, 0, 1, 1, [&](float u, float v) {  // Ey: brass-rimmed lens, red iris, hot pupil
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(v - 0.5f, u - 0.5f);
        const Colour iris = Scale(l.iris, 0.8f + 0.2f * std::sin(a * 10));
        if (r > 0.86f) return l.seam;
        if (r > 0.38f) return Mix(iris, l.seam, Smooth(0.74f, 0.86f, r));
        return Mix(l.pupil, iris, Smooth(0.26f, 0.38f, r));
    });
}

// Lightning: a jagged bright line zig-zagging down v near the cell's middle, folded so it is symmetric.
float Bolt(float u, float v, std::uint32_t seed) {
    const float x = 0.18f + 0.14f * (baker::TileNoise(0.5f, v, 8, 1, seed) - 0.5f) * 2;
    return Seam(Fold(u), x, 0.05f, 0.03f);
}

void PaintRow1(baker::Image& image, const Livery& l, std::uint32_t seed) {
    Paint(image, 0, 1, 1, 1, [&](float u, float v) {  // Sk: ivory ceramic, fine crazing
        const float fibre = Noise(u, v * 0.25f, 16, seed + 7), mottle = Noise(u, v, 2, seed + 8);
        return Scale(l.ivory, 0.78f + 0.14f * fibre + 0.12f * mottle);
    });
    Paint(image, 1, 1, 1, 1, [&](float u, float v) {  // Me: a brass mesh over storm blue
        const float mesh = std::max(Seam(std::fmod(Fold(u) * 10, 1.0f), 0.5f, 0.2f, 0.05f),
                                    Seam(std::fmod(v * 10, 1.0f), 0.5f, 0.2f, 0.05f));
        return Mix(Metal(l.storm, u, v, seed + 9), l.brass, 0.7f * mesh);
    });
    Paint(image, 2, 1, 1, 1, [&](float u, float v) {  // Cr: blue crystal with a bolt of light inside
        const Colour c = Mix(Scale(l.bolt, 0.6f), l.bolt, Noise(Fold(u), v, 4, seed + 10));
        return Mix(c, Colour{0.92f, 0.95f, 1.0f, 1}, 0.8f * Bolt(u, v, seed + 11));
    });
    Paint(image, 3, 1, 1, 1, [&](float u, float v) {  // St: brass and ivory bands along v
        const float band = std::fmod(v * 5, 1.0f);
        const Colour c = band < 0.5f ? Metal(l.brass, u, v, seed + 12, 0.6f) : Enamel(l.ivory, u, band, seed + 13);
        return Mix(c, l.seam, 0.6f * std::max(Seam(band, 0.5f, 0.05f), Seam(band, 0.0f, 0.05f)));
    });
    Paint(image, 4, 1, 1, 1, [&](float u, float v) {  // Ve: brass slats with the gold light behind them
        const float frame = std::max(Smooth(0.40f, 0.42f, Fold(u)), Smooth(0.40f, 0.42f, Fold(v)));
        const float slot = Seam(std::fmod(v * 6, 1.0f), 0.5f, 0.4f, 0.08f);
        const Colour slats = Mix(Scale(l.brass, 0.9f), l.glowEdge, slot);
        return Mix(slats, Metal(l.storm, u, v, seed + 14), frame);
    });
    Paint(image, 5, 1, 1, 1, [&](float u, float v) {  // No: bronze rings round a gold throat
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        Colour c = r > 0.7f ? Metal(l.bronze, u, v, seed + 15) : Mix(l.glow, l.glowEdge, Smooth(0.15f, 0.55f, r));
        c = Mix(c, l.seam, 0.7f * std::max(Seam(r, 0.7f, 0.05f), Seam(r, 0.88f, 0.04f)));
        return Mix(c, l.glowCore, 0.7f * (1.0f - Smooth(0.0f, 0.18f, r)));
    });
}

void PaintDecals(baker::Image& image, const Livery& l, std::uint32_t seed) {
    Paint(image, 0, 2, 2, 2, [&](float u, float v) {  // De0: the reamer's face, blue deck, lightning ring
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(Fold(u), 0.5f - v);
        Colour c = Mix(Metal(l.storm, u, v, seed + 16, 0.8f), l.bolt, 0.25f * std::sin(r * kPi));
        const float zig = 0.62f + 0.04f * std::fabs(std::fmod(a * 12 / kPi + 8.0f, 2.0f) - 1.0f);
        c = Mix(c, Colour{0.9f, 0.94f, 1.0f, 1}, 0.8f * Seam(r, zig, 0.025f, 0.01f));
        c = Mix(c, l.brass, std::max(Seam(r, 0.3f, 0.04f, 0.01f), Seam(r, 0.94f, 0.06f, 0.01f)));
        return c;
    });
    Paint(image, 2, 2, 2, 2, [&](float u, float v) {  // De1: two bronze chevrons pointing forward on ivory
        Colour c = Enamel(l.ivory, u, v, seed + 17);
        for (float at : {0.3f, 0.56f}) {
            const float d = v - at + Fold(u) * 0.8f;
            if (Fold(u) < 0.36f && d > 0 && d < 0.12f)
                c = Mix(c, l.bronze, Smooth(0.0f, 0.015f, d) * (1 - Smooth(0.105f, 0.12f, d)));
        }
        return c;
    });
    Paint(image, 4, 2, 2, 2, [&](float u, float v) {  // De2: forked lightning on storm blue
        const Colour c = Metal(l.storm, u, v, seed + 18, 1.0f);
        return Mix(c, Colour{0.9f, 0.94f, 1.0f, 1},
                   0.85f * std::max(Bolt(u, v, seed + 19), Bolt(u, v * 0.8f + 0.1f, seed + 20)));
    });
    Paint(image, 6, 2, 2, 2, [&](float u, float v) {  // De3: brass circuit traces on storm blue
        Colour c = Metal(l.storm, u, v, seed + 21, 1.1f);
        const float fu = std::fmod(Fold(u) * 6, 1.0f), fv = std::fmod(v * 6, 1.0f);
        const bool across = baker::Hash01(static_cast<int>(Fold(u) * 6), static_cast<int>(v * 6), seed) > 0.5f;
        c = Mix(c, l.brass, across ? Seam(fv, 0.5f, 0.1f, 0.03f) : Seam(fu, 0.5f, 0.1f, 0.03f));
        return Mix(c, l.glow, 1.0f - Smooth(0.1f, 0.14f, std::hypot(fu - 0.5f, fv - 0.5f)));
    });
}

void PaintBossParts(baker::Image& image, const Livery& l) {
    const Colour petal{0.94f, 0.93f, 0.88f, 1}, lilac{0.70f, 0.62f, 0.86f, 1}, heart{1.0f, 0.78f, 0.19f, 1};
    Paint(image, 0, 4, 2, 2, [&](float u, float v) {  // B4 0: petal tops, white shading to lilac at the edges
        const float edge = std::max(Fold(u), Fold(v)) * 2.0f;
        const float grain = Noise(u * 0.3f, v, 12, 51) - 0.5f;
        return Scale(Mix(petal, lilac, Smooth(0.3f, 1.0f, edge)), 1.0f + 0.06f * grain);
    });
    Paint(image, 2, 4, 2, 2, [&](float u, float v) {  // B4 1: the heart, golden seeds in spirals
        const float x = (u - 0.5f) * 2.0f, y = (v - 0.5f) * 2.0f, r = std::hypot(x, y);
        // The nearest seed of a sunflower spiral (seed n at radius sqrt(n / N), angle n x the golden angle).
        constexpr int kSeeds = 160;
        float nearest = 1e9f;
        const int around = static_cast<int>(r * r * kSeeds);
        for (int n = std::max(0, around - 24); n < std::min(kSeeds, around + 24); ++n) {
            const float rn = std::sqrt((n + 0.5f) / kSeeds), an = n * 2.39996323f;
            nearest = std::min(nearest, std::hypot(x - rn * std::cos(an), y - rn * std::sin(an)));
        }
        const Colour seedColour = Mix(heart, Colour{1, 0.95f, 0.7f, 1}, 1.0f - Smooth(0.0f, 0.05f, nearest));
        return Mix(seedColour, Scale(heart, 0.55f), Smooth(0.05f, 0.09f, nearest) * 0.6f);
    });
    Paint(image, 4, 4, 2, 2, [&](float u, float v) {  // B4 2: the collar, brass with dark grooves round it
        const float band = std::fmod(v * 3, 1.0f);
        const Colour c = Scale(l.brass, 0.85f + 0.3f * std::sin(band * kPi));
        return Mix(c, l.seam, 0.7f * Seam(band, 0.0f, 0.08f, 0.02f));
    });
    Paint(image, 6, 4, 2, 2, [&](float u, float v) {  // B4 3: the studs, gold with a hot highlight
        const float r = std::hypot(u - 0.35f, v - 0.35f) * 2.0f;
        return Mix(Colour{1.0f, 0.96f, 0.8f, 1}, Scale(heart, 0.7f), Smooth(0.0f, 0.8f, r));
    });
    Paint(image, 0, 6, 2, 2, [&](float u, float v) {  // B6 0: petal undersides, lilac with a pale middle
        const float edge = std::max(Fold(u), Fold(v)) * 2.0f;
        return Scale(Mix(Mix(petal, lilac, 0.55f), Scale(lilac, 0.7f), Smooth(0.2f, 1.0f, edge)),
                     1.0f + 0.05f * (Noise(u, v, 6, 52) - 0.5f));
    });
    Paint(image, 2, 6, 2, 2, [&](float u, float v) {  // B6 1: the heart's belly, dark bronze in rings
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        return Scale(Metal(l.bronze, u, v, 53, 0.8f), 0.8f + 0.2f * std::cos(r * 2 * kPi * 4));
    });
    Paint(image, 4, 6, 2, 2, [&](float u, float v) {  // B6 2: petal edges, lilac deepening downwards
        return Scale(Mix(lilac, Scale(lilac, 0.6f), Smooth(0.0f, 1.0f, v)), 1.0f + 0.06f * (Noise(u, v, 6, 54) - 0.5f));
    });
    Paint(image, 6, 6, 2, 2, [&](float u, float v) {  // B6 3: the collar's underside, bronze and night-blue bands
        const float d = std::fmod(u + v + 4.0f, 0.2f) / 0.2f;
        const float t = Smooth(0.48f, 0.52f, d) * (1.0f - Smooth(0.96f, 1.0f, d));
        return Mix(Metal(l.bronze, u, v, 55, 0.5f), l.storm, t);
    });
}

void PaintLivery(baker::Image& image, const Livery& l, std::uint32_t seed) {
    PaintRow0(image, l, seed);
    PaintRow1(image, l, seed);
    PaintDecals(image, l, seed);
}

}  // namespace

SKYVORN_RECIPE(Stage4Textures) {
    // Rows 4-7 of the ordinary atlas are not used by any model of the stage: they stay dark.
    baker::Image atlas(kEnemyAtlasSize, kEnemyAtlasSize, {0.15f, 0.16f, 0.22f, 1});
    PaintLivery(atlas, kStageLivery, 700);
    bake.WriteImage("enemies_4.jpg", atlas, baker::Bakery::ImageFormat::Jpeg);

    baker::Image boss(kEnemyAtlasSize, kEnemyAtlasSize, {0.15f, 0.16f, 0.22f, 1});
    PaintLivery(boss, kBossLivery, 800);
    PaintBossParts(boss, kBossLivery);
    bake.WriteImage("enemies_4_boss.jpg", boss, baker::Bakery::ImageFormat::Jpeg);
}
