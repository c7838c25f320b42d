// The second stage's textures. "enemies_2.png" and "enemies_2_boss.png": the enemy atlas and boss texture on
// the shared layout of data/enemies/EnemyAtlas.h, wet flesh instead of steel: pale yellow-green skin, violet
// membranes (the only translucent cell, alpha 0.75; the stage cuts out alpha under 10/255 and blends the
// rest), pink glows, bile-green scales. The boss texture repaints rows 0-3 darker and riper, its glow hotter,
// and carries the sac's comb, orifice, throat and blisters (rows 4-5) and the trunk's rings, throat and lip
// (rows 6-7). Cells are symmetric in u, so mirrored bodies look alike on both sides. Albedo only.
// "swamp_1.png", 512 x 1024: the swamp floor, which all three background layers draw: pale yellow-green
// flesh lit in mounds, with white veins and dark pools, tiling both ways; no feature larger than a mound,
// so the haze that repeats it four times across shows an even grain; its alpha soft fog blobs for the overlay.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "data/enemies/CellPaint.h"
#include "data/enemies/EnemyAtlas.h"
#include "data/nebula/SkyNoise.h"
#include "tools/baker/Painter.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace cellpaint;

struct Livery {
    Colour hide, dark, flesh, bone, chitin, belly, seam;
    Colour glowCore, glow, glowEdge;
    Colour iris, pupil;
    Colour skin, membrane, bile;
};

const Livery kStageLivery = {
    .hide = {0.56f, 0.50f, 0.62f, 1},  // violet-grey
    .dark = {0.38f, 0.28f, 0.46f, 1},
    .flesh = {0.86f, 0.52f, 0.60f, 1},
    .bone = {0.84f, 0.82f, 0.68f, 1},
    .chitin = {0.58f, 0.55f, 0.36f, 1},
    .belly = {0.74f, 0.78f, 0.55f, 1},
    .seam = {0.24f, 0.20f, 0.26f, 1},
    .glowCore = {1.0f, 0.92f, 0.94f, 1},
    .glow = {1.0f, 0.50f, 0.63f, 1},  // #FF7FA0
    .glowEdge = {0.72f, 0.24f, 0.42f, 1},
    .iris = {0.80f, 0.14f, 0.14f, 1},
    .pupil = {1.0f, 0.62f, 0.45f, 1},
    .skin = {0.78f, 0.86f, 0.63f, 1},      // #C8DCA0
    .membrane = {0.48f, 0.29f, 0.60f, 1},  // #7A4A9A
    .bile = {0.55f, 0.68f, 0.28f, 1},
};

// The mid-boss livery: riper and darker, ochre where the stage is pale, the glow running hotter.
const Livery kBossLivery = {
    .hide = {0.46f, 0.38f, 0.50f, 1},
    .dark = {0.36f, 0.26f, 0.40f, 1},
    .flesh = {0.80f, 0.40f, 0.44f, 1},
    .bone = {0.76f, 0.64f, 0.40f, 1},
    .chitin = {0.50f, 0.42f, 0.26f, 1},
    .belly = {0.64f, 0.60f, 0.38f, 1},
    .seam = {0.22f, 0.16f, 0.20f, 1},
    .glowCore = {1.0f, 0.98f, 0.92f, 1},
    .glow = {1.0f, 0.42f, 0.50f, 1},
    .glowEdge = {0.80f, 0.14f, 0.26f, 1},
    .iris = {0.86f, 0.18f, 0.08f, 1},
    .pupil = {1.0f, 0.78f, 0.45f, 1},
    .skin = {0.68f, 0.68f, 0.46f, 1},
    .membrane = {0.42f, 0.22f, 0.48f, 1},
    .bile = {0.50f, 0.56f, 0.22f, 1},
};

Colour WithAlpha(Colour c, float a) { return {c.r, c.g, c.b, a}; }
// Noise symmetric in u over a cell.
float SymNoise(float u, float v, int period, std::uint32_t seed) {
    return baker::TileNoise(Fold(u), v, period, 4, seed);
}
// Wet flesh: a slow mottle with fine wrinkles.
Colour Wet(Colour base, float u, float v, std::uint32_t seed, float amount = 1.0f) {
    const float mottle = SymNoise(u, v, 3, seed) - 0.5f, wrinkle = SymNoise(u * 0.5f, v, 14, seed + 1) - 0.5f;
    return Scale(base, 1.0f + amount * (0.2f * mottle + 0.1f * wrinkle));
}
// Veins: thin lines where a noise field crosses its middle.
float Veins(float u, float v, int period, std::uint32_t seed, float width = 0.035f) {
    return Seam(SymNoise(u, v, period, seed), 0.5f, width, 0.02f);
}

// A hot centre fading through `glow` to `edge`.
Colour GlowAt(float r, Colour core, Colour glow, Colour edge) {
    r = std::min(r, 1.0f);
    return r < 0.45f ? Mix(core, glow, r / 0.45f) : Mix(glow, edge, (r - 0.45f) / 0.55f);
}

void PaintRow0(baker::Image& image, const Livery& l, std::uint32_t seed) {
    Paint(image, 0, 0, 1, 1, [&](float u, float v) {  // Hu: leathery hide, fine creases
        const float crease = Veins(u, v, 6, seed + 1, 0.05f);
        return Mix(Wet(l.hide, u, v, seed), l.dark, 0.5f * crease);
    });
    Paint(image, 1, 0, 1, 1, [&](float u, float v) {  // HD: dark hide with pale speckles
        const float speck = Smooth(0.78f, 0.82f, SymNoise(u, v, 12, seed + 2));
        return Mix(Wet(l.dark, u, v, seed + 3, 1.4f), l.hide, 0.6f * speck);
    });
    Paint(image, 2, 0, 1, 1, [&](float u, float v) {  // Ac: pink flesh, glossy ridges
        const float ridge = 0.5f + 0.5f * std::sin(v * 2 * kPi * 5 + 3 * SymNoise(u, v, 3, seed + 4));
        return Scale(Wet(l.flesh, u, v, seed + 5, 0.7f), 0.88f + 0.18f * ridge);
    });
    Paint(image, 3, 0, 1, 1, [&](float u, float v) {  // Tr: bone with growth lines
        const float growth = Seam(std::fmod(v * 5 + 0.3f * SymNoise(u, v, 2, seed + 6), 1.0f), 0.5f, 0.12f, 0.08f);
        return Mix(Wet(l.bone, u, v, seed + 7, 0.5f), Scale(l.bone, 0.7f), 0.6f * growth);
    });
    Paint(image, 4, 0, 1, 1, [&](float u, float v) {  // Pl: chitin scutes, overlapping rows
        const float rowV = v * 4, fv = rowV - std::floor(rowV);
        const float fu = std::fmod(Fold(u) * 6 + (static_cast<int>(rowV) % 2 ? 0.5f : 0.0f), 1.0f);
        const float edge = Smooth(0.75f, 0.95f, fv) + Seam(fu, 0.0f, 0.08f, 0.04f) * 0.6f;
        return Mix(Scale(Wet(l.chitin, u, v, seed + 8), 0.95f + 0.2f * (1 - fv)), l.seam, 0.55f * std::min(edge, 1.0f));
    });
    Paint(image, 5, 0, 1, 1, [&](float u, float v) {  // Be: pale ribbed belly
        const float rib = 0.5f + 0.5f * std::cos(v * 2 * kPi * 7);
        return Scale(Wet(l.belly, u, v, seed + 9, 0.8f), 0.86f + 0.2f * rib);
    });
    Paint(image, 6, 0, 1, 1, [&](float u, float v) {  // Gl: the pink glow, hot in the middle
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        return Scale(GlowAt(r, l.glowCore, l.glow, l.glowEdge), 0.94f + 0.12f * SymNoise(u, v, 4, seed + 10));
    });
    Paint(image, 7, 0, 1, 1, [&](float u, float v) {  // Ey: a wet eye, dark rim, red iris, hot pupil
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(v - 0.5f, Fold(u));
        const Colour rim = Scale(l.seam, 0.9f);
        const Colour iris = Scale(l.iris, 0.8f + 0.25f * std::sin(a * 12) * std::sin(a * 5 + 1));
        if (r > 0.86f) return rim;
        if (r > 0.36f) return Mix(iris, rim, Smooth(0.74f, 0.86f, r));
        return Mix(l.pupil, iris, Smooth(0.24f, 0.36f, r));
    });
}

void PaintRow1(baker::Image& image, const Livery& l, std::uint32_t seed) {
    Paint(image, 0, 1, 1, 1, [&](float u, float v) {  // Sk: pale flesh, pores and faint veins
        Colour c = Wet(l.skin, u, v, seed + 11);
        c = Mix(c, Scale(l.skin, 0.72f), 0.7f * Smooth(0.72f, 0.8f, SymNoise(u, v, 10, seed + 12)));
        return Mix(c, l.flesh, 0.35f * Veins(u, v, 4, seed + 13));
    });
    Paint(image, 1, 1, 1, 1, [&](float u, float v) {  // Me: violet membrane, lighter veins, translucent
        const float vein = Veins(u, v, 3, seed + 14, 0.05f);
        const Colour c = Mix(Wet(l.membrane, u, v, seed + 15, 0.6f), Scale(l.flesh, 0.9f), 0.55f * vein);
        return WithAlpha(c, 0.75f + 0.15f * vein);
    });
    Paint(image, 2, 1, 1, 1, [&](float u, float v) {  // Cr: nacre, pale with shifting tinted ripples
        const float t = Smooth(0.35f, 0.65f, SymNoise(u, v, 3, seed + 16));
        const float ripple = 0.5f + 0.5f * std::sin(v * 2 * kPi * 6 + 4 * SymNoise(u, v, 2, seed + 29));
        const Colour tint = Mix(l.skin, l.membrane, 0.3f + 0.4f * ripple);
        return Mix(Scale(l.bone, 0.95f + 0.1f * ripple), tint, 0.75f * t);
    });
    Paint(image, 3, 1, 1, 1, [&](float u, float v) {  // St: cuttlefish bands, wavy, across the back
        const float band = 0.5f + 0.5f * std::sin(v * 2 * kPi * 4 + Fold(u) * 9 + 2 * SymNoise(u, v, 2, seed + 17));
        return Mix(Wet(l.skin, u, v, seed + 18), Wet(l.membrane, u, v, seed + 19), Smooth(0.55f, 0.7f, band) * 0.8f);
    });
    Paint(image, 4, 1, 1, 1, [&](float u, float v) {  // Ve: gill slits
        const float slit = Seam(std::fmod(v * 5, 1.0f), 0.5f, 0.18f, 0.06f) * (1 - Smooth(0.34f, 0.4f, Fold(u)));
        return Mix(Wet(l.flesh, u, v, seed + 20), Scale(l.glowEdge, 0.55f), 0.8f * slit);
    });
    Paint(image, 5, 1, 1, 1, [&](float u, float v) {  // No: a puckered mouth, radial folds round a throat
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(Fold(u), v - 0.5f);
        const float fold = 0.5f + 0.5f * std::cos(a * 10);
        const Colour lips = Scale(Wet(l.flesh, u, v, seed + 21), 0.8f + 0.25f * fold);
        return Mix(Scale(l.glowEdge, 0.6f), lips, Smooth(0.15f, 0.4f, r));
    });
}

void PaintDecals(baker::Image& image, const Livery& l, std::uint32_t seed) {
    Paint(image, 0, 2, 2, 2, [&](float u, float v) {  // De0: bile-green scales, overlapping rows
        const float y = v * 7, fy = y - std::floor(y);
        const float x = Fold(u) * 7 + (static_cast<int>(y) % 2 ? 0.5f : 0.0f), fx = x - std::floor(x);
        const float d = std::hypot((fx - 0.5f) * 1.2f, fy - 0.1f);
        const float rim = Smooth(0.45f, 0.6f, d);
        const Colour scale = Scale(Wet(l.bile, u, v, seed + 22, 0.6f), 1.1f - 0.3f * fy);
        return Mix(scale, Scale(l.bile, 0.6f), 0.7f * rim);
    });
    Paint(image, 2, 2, 2, 2, [&](float u, float v) {  // De1: veined flesh
        const float vein = std::max(Veins(u, v, 3, seed + 23, 0.04f), 0.6f * Veins(u, v, 7, seed + 24, 0.03f));
        return Mix(Wet(l.flesh, u, v, seed + 25), l.dark, 0.6f * vein);
    });
    Paint(image, 4, 2, 2, 2, [&](float u, float v) {  // De2: comb, hexagonal cells with dark pits
        const float x = Fold(u) * 6, y = v * 6 / 0.866f;
        const int row = static_cast<int>(std::floor(y));
        const float cx = x - (row % 2 ? 0.5f : 0.0f);
        const float fx = cx - std::round(cx), fy = y - row - 0.5f;
        const float r = std::hypot(fx, fy * 0.9f);
        return Mix(Wet(l.belly, u, v, seed + 26), Scale(l.chitin, 0.55f), Smooth(0.34f, 0.28f, r) * 0.8f);
    });
    Paint(image, 6, 2, 2, 2, [&](float u, float v) {  // De3: spotted larva skin
        const float spot = Smooth(0.68f, 0.74f, SymNoise(u, v, 8, seed + 27));
        return Mix(Wet(l.skin, u, v, seed + 28), l.membrane, 0.7f * spot);
    });
}

void PaintLivery(baker::Image& image, const Livery& l, std::uint32_t seed) {
    PaintRow0(image, l, seed);
    PaintRow1(image, l, seed);
    PaintDecals(image, l, seed);
}

void PaintBossParts(baker::Image& image, const Livery& l) {
    const Colour wax{0.78f, 0.70f, 0.44f, 1}, pit{0.30f, 0.18f, 0.16f, 1}, throat{0.42f, 0.16f, 0.22f, 1};
    Paint(image, 0, 4, 2, 2, [&](float u, float v) {  // B4 0: the sac's comb, waxy walls round wet pits
        const float x = Fold(u) * 16, y = v * 16 / 0.866f;
        const int row = static_cast<int>(std::floor(y));
        const float cx = x - (row % 2 ? 0.5f : 0.0f);
        const float fx = std::fabs(cx - std::round(cx)), fy = std::fabs(y - row - 0.5f);
        const float edge = std::max(fx * 2, fy * 1.3f + fx);  // 1 on the hexagon's walls
        const float glowing = baker::Hash01(static_cast<int>(std::round(cx) + 40), row + 40, 51) > 0.93f ? 1.0f : 0;
        // Patches of bare veined flesh break the comb up, so the sac reads as grown, not built.
        const float bare = Smooth(0.46f, 0.54f, SymNoise(u, v, 5, 60));
        Colour c = Wet(wax, u, v, 52, 1.4f);
        c = Mix(c, Mix(pit, l.glow, 0.8f * glowing), (1 - Smooth(0.62f, 0.78f, edge)) * 0.85f * (1 - bare));
        const Colour flesh = Mix(Wet(l.flesh, u, v, 61), l.dark, 0.5f * Veins(u, v, 5, 62, 0.05f));
        return Mix(c, flesh, bare);
    });
    Paint(image, 2, 4, 2, 2, [&](float u, float v) {  // B4 1: muscular rings (orifice and socket lips)
        const float band = 0.5f + 0.5f * std::cos(v * 2 * kPi * 3);
        const float fibre = SymNoise(u * 0.3f, v, 16, 53);
        return Scale(Wet(l.flesh, u, v, 54, 0.8f), 0.7f + 0.3f * band + 0.1f * fibre);
    });
    Paint(image, 4, 4, 2, 2, [&](float u, float v) {  // B4 2: the dark wet throat in folds, pink deep inside
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(Fold(u), v - 0.5f);
        const float fold = 0.5f + 0.5f * std::cos(a * 8 + 2 * r);
        const Colour c = Scale(Wet(throat, u, v, 55, 1.2f), 0.78f + 0.45f * fold);
        return Mix(c, l.glowEdge, 0.5f * (1 - Smooth(0.0f, 0.35f, r)));
    });
    Paint(image, 6, 4, 2, 2, [&](float u, float v) {  // B4 3: the blisters, pink glow under a skin
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        return Mix(GlowAt(r * 0.9f, l.glowCore, l.glow, l.glowEdge), Scale(l.flesh, 0.7f), Smooth(0.8f, 1.0f, r));
    });
    Paint(image, 0, 6, 2, 2, [&](float u, float v) {  // B6 0: a trunk ring, furrowed at both ends
        const float furrow = std::max(1 - Smooth(0.0f, 0.2f, v), Smooth(0.8f, 1.0f, v));
        const float crease = Seam(std::fmod(v * 4, 1.0f), 0.5f, 0.04f, 0.03f);
        Colour c = Wet(Mix(l.flesh, l.hide, 0.45f), u, v, 56, 1.0f);
        c = Mix(c, l.dark, 0.35f * crease);
        return Mix(c, Scale(l.dark, 0.75f), 0.75f * furrow);
    });
    Paint(image, 2, 6, 2, 2, [&](float u, float v) {  // B6 1: the trunk's throat, folded, redder inside
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(Fold(u), v - 0.5f);
        const float fold = 0.5f + 0.5f * std::cos(a * 10 - 3 * r);
        const Colour inside = Mix(Colour{0.56f, 0.22f, 0.28f, 1}, throat, Smooth(0.0f, 0.5f, r));
        return Mix(Scale(inside, 0.8f + 0.4f * fold), Scale(l.flesh, 0.6f), Smooth(0.7f, 1.0f, r));
    });
    Paint(image, 4, 6, 2, 2, [&](float u, float v) {  // B6 2: the mouth's lip, folds round it
        const float fold = 0.5f + 0.5f * std::cos(Fold(u) * 2 * kPi * 6);
        return Scale(Wet(l.flesh, u, v, 57, 0.8f), 0.72f + 0.3f * fold);
    });
    Paint(image, 6, 6, 2, 2, [&](float u, float v) {  // B6 3: veined violet skin
        return Mix(Wet(l.membrane, u, v, 58), l.flesh, 0.5f * Veins(u, v, 4, 59));
    });
}

// The floor's height: fleshy mounds about 64 texels across with finer wrinkles. No feature is larger,
// so the haze, which repeats the picture four times across the screen, shows an even grain.
float SwampHeight(float u, float v) {
    return 0.75f * nebula_art::StreakNoise(u, v, 8, 16, 3, 81) + 0.25f * nebula_art::StreakNoise(u, v, 32, 64, 2, 82);
}

baker::Image PaintSwamp() {
    baker::Image swamp(512, 1024);
    const Colour flesh{0.60f, 0.66f, 0.40f, 1}, crest{0.78f, 0.84f, 0.56f, 1}, hollow{0.36f, 0.42f, 0.22f, 1};
    const Colour pool{0.10f, 0.13f, 0.07f, 1}, shore{0.26f, 0.30f, 0.16f, 1}, vein{0.97f, 0.97f, 0.90f, 1};
    swamp.Shade([&](float u, float v, Colour) {
        const float h = SwampHeight(u, v);
        // Light from the top left on the mounds' slopes (one texel either way, tiling).
        const float slopeU = SwampHeight(u + 1.0f / 512, v) - SwampHeight(u - 1.0f / 512, v);
        const float slopeV = SwampHeight(u, v + 1.0f / 1024) - SwampHeight(u, v - 1.0f / 1024);
        const float lit = std::clamp(0.5f - 7.0f * (slopeU + slopeV), 0.0f, 1.0f);
        Colour c = Mix(hollow, flesh, Smooth(0.3f, 0.55f, h));
        c = Mix(c, crest, Smooth(0.55f, 0.75f, h));
        c = Scale(c, 0.7f + 0.6f * lit);
        // Pores: small dark pits over the whole floor.
        c = Mix(c, hollow, 0.6f * Smooth(0.68f, 0.76f, nebula_art::StreakNoise(u, v, 64, 128, 1, 83)));
        // White veins over the mounds: branching lines where two fields cross their middles.
        const float thick = Seam(nebula_art::StreakNoise(u, v, 6, 12, 4, 73), 0.5f, 0.014f, 0.01f);
        const float fine = Seam(nebula_art::StreakNoise(u, v, 16, 32, 2, 74), 0.5f, 0.02f, 0.015f) * 0.6f;
        c = Mix(c, vein, std::max(thick, fine) * Smooth(0.38f, 0.48f, h));
        // Dark pools in the hollows, deeper towards their middles, a wet shore round them.
        c = Mix(c, shore, Smooth(0.33f, 0.29f, h));
        c = Mix(c, Mix(pool, Scale(pool, 0.6f), Smooth(0.27f, 0.2f, h)), Smooth(0.29f, 0.27f, h));
        // The fog: soft blobs, clear between them (the overlay cuts out under 10/255).
        c.a = Smooth(0.46f, 0.76f, nebula_art::StreakNoise(u, v, 12, 24, 2, 75));
        return c;
    });
    return swamp;
}

}  // namespace

SKYVORN_RECIPE(Stage2Textures) {
    // Rows 4-7 of the ordinary atlas are not used by any model of the stage: they stay dark and opaque.
    baker::Image atlas(kEnemyAtlasSize, kEnemyAtlasSize, {0.2f, 0.17f, 0.22f, 1});
    PaintLivery(atlas, kStageLivery, 300);
    bake.WriteImage("enemies_2.png", atlas, baker::Bakery::ImageFormat::Png);

    baker::Image boss(kEnemyAtlasSize, kEnemyAtlasSize, {0.2f, 0.17f, 0.22f, 1});
    PaintLivery(boss, kBossLivery, 400);
    PaintBossParts(boss, kBossLivery);
    bake.WriteImage("enemies_2_boss.png", boss, baker::Bakery::ImageFormat::Png);

    bake.WriteImage("swamp_1.png", PaintSwamp(), baker::Bakery::ImageFormat::Png);
}
