// "enemies_3.jpg", "enemies_3_boss.jpg" and "dynamic_stars.jpg": the third stage's enemy atlas, its boss
// texture (both on the shared layout of data/enemies/EnemyAtlas.h) and the star field of its background.
//
// The atlas is chrome and crystal: hull cells carry a mirror's reflection (a bright sky band over a dark
// horizon line and a dimmer ground) instead of brushed steel, accents are cyan enamel, the crystal cell is
// violet facets with lit edges and the glow is cyan. The boss texture repaints rows 0-3 as the mid-boss
// livery (black chrome, violet where the stage has cyan, a glow running hotter towards white and magenta)
// and adds the boss parts in rows 4-7: B4 the core (iris, chrome shell, plasma, rim bands), B6 the claws
// (segmented arm, dark jaws with crystal edges, crystal tip, hazard bands). Albedo only: the game lights
// the models. Cells spread over mirrored parts are symmetric in u.
//
// The star field is black with sparse single-texel stars (one at most in every 16 x 16 block, so none
// cluster), white, cyan or pink, brightness 0.3 to 1; the background stretches a tenth of it over the
// screen, so each star becomes a short streak.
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
    Colour sky, horizon, ground;  // the chrome's reflection, top to bottom
    Colour dark, accent, trim, belly, seam;
    Colour glowCore, glow, glowEdge;
    Colour crystal, crystalEdge;
    Colour iris, pupil;
};

const Livery kStageLivery = {
    .sky = {0.84f, 0.87f, 0.92f, 1},  // chrome #C8D0DC, lit
    .horizon = {0.24f, 0.26f, 0.32f, 1},
    .ground = {0.56f, 0.58f, 0.64f, 1},
    .dark = {0.36f, 0.39f, 0.47f, 1},
    .accent = {0.20f, 0.70f, 0.82f, 1},  // cyan enamel
    .trim = {0.80f, 0.84f, 0.90f, 1},
    .belly = {0.34f, 0.36f, 0.43f, 1},
    .seam = {0.19f, 0.20f, 0.26f, 1},
    .glowCore = {0.85f, 1.0f, 1.0f, 1},
    .glow = {0.25f, 0.88f, 1.0f, 1},  // cyan #40E0FF
    .glowEdge = {0.08f, 0.42f, 0.70f, 1},
    .crystal = {0.60f, 0.42f, 1.0f, 1},  // crystal #9A6CFF
    .crystalEdge = {0.90f, 0.84f, 1.0f, 1},
    .iris = {0.80f, 0.10f, 0.16f, 1},
    .pupil = {1.0f, 0.55f, 0.45f, 1},
};

// The mid-boss livery: black chrome, violet where the stage has cyan, a glow hotter towards white.
const Livery kBossLivery = {
    .sky = {0.66f, 0.66f, 0.76f, 1},
    .horizon = {0.18f, 0.17f, 0.24f, 1},
    .ground = {0.40f, 0.39f, 0.48f, 1},
    .dark = {0.32f, 0.31f, 0.40f, 1},
    .accent = {0.56f, 0.36f, 0.86f, 1},
    .trim = {0.72f, 0.70f, 0.82f, 1},
    .belly = {0.31f, 0.30f, 0.38f, 1},
    .seam = {0.16f, 0.15f, 0.21f, 1},
    .glowCore = {1.0f, 0.96f, 1.0f, 1},
    .glow = {0.92f, 0.52f, 1.0f, 1},
    .glowEdge = {0.72f, 0.12f, 0.52f, 1},
    .crystal = {0.70f, 0.36f, 0.95f, 1},
    .crystalEdge = {1.0f, 0.86f, 1.0f, 1},
    .iris = {0.90f, 0.14f, 0.20f, 1},
    .pupil = {1.0f, 0.70f, 0.60f, 1},
};

// A mirror's reflection down v: sky, a sharp dark horizon at `at`, then the ground brightening a little;
// the same on both sides of the cell's middle.
Colour Chrome(const Livery& l, float u, float v, std::uint32_t seed, float at = 0.52f) {
    const float wobble = 0.03f * (Noise(Fold(u), 0.5f, 2, seed) - 0.5f);
    const float d = v - at - wobble;
    Colour c = d < 0 ? Mix(l.sky, Mix(l.sky, l.horizon, 0.45f), Smooth(-0.5f, 0.0f, d))
                     : Mix(l.horizon, l.ground, Smooth(0.0f, 0.25f, d));
    return Scale(c, 1.0f + 0.05f * (Noise(Fold(u) * 0.25f, v, 16, seed + 1) - 0.5f));
}

void PaintRow0(baker::Image& image, const Livery& l, std::uint32_t seed) {
    Paint(image, 0, 0, 1, 1, [&](float u, float v) {  // Hu: chrome, long panel seams
        const Colour c = Chrome(l, u, v, seed + 1);
        const float seam = std::max(Seam(Fold(u), 0.22f, 0.03f), Seam(v, 0.2f, 0.03f) * (Fold(u) < 0.22f ? 1.0f : 0));
        return Mix(c, l.seam, 0.5f * seam);
    });
    Paint(image, 1, 0, 1, 1, [&](float u, float v) {  // HD: blued dark chrome, seams every half
        Colour c = Mix(Metal(l.dark, u, v, seed + 2, 1.2f), l.sky, 0.25f * (1 - Smooth(0.0f, 0.45f, v)));
        c = Mix(c, l.seam, 0.6f * std::max(Seam(Fold(u), 0.3f, 0.035f), Seam(std::fmod(v * 2, 1.0f), 0.5f, 0.06f)));
        return c;
    });
    Paint(image, 2, 0, 1, 1, [&](float u, float v) {  // Ac: cyan enamel framed by dark pinstripes
        const Colour c = Metal(l.accent, u, v, seed + 3, 0.5f);
        const float edge = std::max(Seam(Fold(u), 0.4f, 0.05f), std::max(Seam(v, 0.1f, 0.05f), Seam(v, 0.9f, 0.05f)));
        return Mix(c, Scale(l.accent, 0.5f), 0.75f * edge);
    });
    Paint(image, 3, 0, 1, 1, [&](float u, float v) {  // Tr: polished bands with cyan inlay
        Colour c = Chrome(l, u, std::fmod(v * 3, 1.0f), seed + 4, 0.6f);
        c = Mix(c, l.seam, 0.6f * std::max(Seam(v, 1.0f / 3, 0.04f), Seam(v, 2.0f / 3, 0.04f)));
        return Mix(c, l.accent, 0.85f * std::max(Seam(v, 0.16f, 0.05f), Seam(v, 0.84f, 0.05f)));
    });
    Paint(image, 4, 0, 1, 1, [&](float u, float v) {  // Pl: mirror plates, each catching its own reflection
        const int pu = static_cast<int>(Fold(u) * 6), pv = static_cast<int>(v * 3);
        const float fv = std::fmod(v * 3, 1.0f), fu = std::fmod(Fold(u) * 6, 1.0f);
        Colour c = Chrome(l, u, fv, seed + 5, 0.35f + 0.3f * baker::Hash01(pu, pv, seed));
        const float seam =
            std::max({Seam(fu, 0.0f, 0.08f), Seam(fu, 1.0f, 0.08f), Seam(fv, 0.0f, 0.06f), Seam(fv, 1.0f, 0.06f)});
        return Mix(c, l.seam, 0.7f * seam);
    });
    Paint(image, 5, 0, 1, 1, [&](float u, float v) {  // Be: dark belly, ribs across
        const float rib = 0.5f + 0.5f * std::cos(v * 2 * kPi * 6);
        return Scale(Metal(l.belly, u, v, seed + 6, 1.1f), 0.86f + 0.22f * rib);
    });
    Paint(image, 6, 0, 1, 1, [&](float u, float v) {  // Gl: glow panel, hot in the middle
        const float r = std::min(std::hypot(u - 0.5f, v - 0.5f) * 2.0f, 1.0f);
        const Colour c = r < 0.45f ? Mix(l.glowCore, l.glow, r / 0.45f) : Mix(l.glow, l.glowEdge, (r - 0.45f) / 0.55f);
        return Scale(c, 0.95f + 0.1f * Noise(u, v, 4, seed + 7));
    });
    Paint(image, 7, 0, 1, 1, [&](float u, float v) {  // Ey: a lens, chrome rim, red iris, hot pupil
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(v - 0.5f, u - 0.5f);
        const Colour rim = Scale(l.seam, 0.95f);
        const Colour iris = Scale(l.iris, 0.8f + 0.2f * std::sin(a * 12));
        if (r > 0.86f) return rim;
        if (r > 0.38f) return Mix(iris, rim, Smooth(0.74f, 0.86f, r));
        return Mix(l.pupil, iris, Smooth(0.26f, 0.38f, r));
    });
}

// Violet facets: a tone per facet of a folded triangle grid, lit edges between them.
Colour Facets(const Livery& l, float u, float v, float density, std::uint32_t seed) {
    const float x = Fold(u) * density, y = v * density;
    const float a = x + y * 0.5f, b = y - x * 0.5f;
    const int fa = static_cast<int>(std::floor(a)), fb = static_cast<int>(std::floor(b));
    const float ea = a - fa, eb = b - fb;
    const int half = ea + eb > 1.0f ? 1 : 0;
    const float tone = baker::Hash01(fa + 40, fb * 2 + half + 40, seed);
    Colour c = Mix(Scale(l.crystal, 0.62f), Mix(l.crystal, l.crystalEdge, 0.3f), tone);
    const float edge = std::min({ea, 1 - ea, eb, 1 - eb, std::fabs(ea + eb - 1) * 0.7f});
    return Mix(c, l.crystalEdge, 0.8f * (1 - Smooth(0.0f, 0.08f, edge)));
}

void PaintRow1(baker::Image& image, const Livery& l, std::uint32_t seed) {
    Paint(image, 0, 1, 1, 1, [&](float u, float v) {  // Sk: pale ceramic, fine fibre
        const float fibre = Noise(u, v * 0.2f, 16, seed + 8), mottle = Noise(u, v, 2, seed + 9);
        return Scale(Mix(l.ground, l.sky, 0.4f), 0.8f + 0.16f * fibre + 0.12f * mottle);
    });
    Paint(image, 1, 1, 1, 1, [&](float u, float v) {  // Me: a chrome mesh over a dark frame
        const float mesh = std::max(Seam(std::fmod(Fold(u) * 10, 1.0f), 0.5f, 0.18f, 0.05f),
                                    Seam(std::fmod(v * 10, 1.0f), 0.5f, 0.18f, 0.05f));
        return Mix(Chrome(l, u, v, seed + 10), l.belly, 0.65f * mesh);
    });
    Paint(image, 2, 1, 1, 1, [&](float u, float v) { return Facets(l, u, v, 5, seed + 11); });  // Cr
    Paint(image, 3, 1, 1, 1, [&](float u, float v) {  // St: chevrons of chrome and violet
        const float d = std::fmod(Fold(u) + v + 4.0f, 0.25f) / 0.25f;
        const float t = Smooth(0.45f, 0.5f, d) * (1.0f - Smooth(0.95f, 1.0f, d));
        return Mix(Chrome(l, u, d, seed + 12, 0.3f), Scale(l.crystal, 0.6f), t);
    });
    Paint(image, 4, 1, 1, 1, [&](float u, float v) {  // Ve: slots with the cyan light behind them
        const float frame = std::max(Smooth(0.40f, 0.42f, Fold(u)), Smooth(0.40f, 0.42f, Fold(v)));
        const float slot = Seam(std::fmod(v * 6, 1.0f), 0.5f, 0.4f, 0.08f);
        const Colour slats = Mix(Chrome(l, u, std::fmod(v * 6, 1.0f), seed + 13, 0.3f), l.glowEdge, slot);
        return Mix(slats, Metal(l.dark, u, v, seed + 14), frame);
    });
    Paint(image, 5, 1, 1, 1, [&](float u, float v) {  // No: nozzle rings round a cyan throat
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        Colour c = r > 0.7f ? Chrome(l, u, v, seed + 15) : Mix(l.glow, Scale(l.seam, 1.2f), Smooth(0.15f, 0.55f, r));
        c = Mix(c, l.seam, 0.7f * std::max(Seam(r, 0.7f, 0.05f), Seam(r, 0.88f, 0.04f)));
        return Mix(c, l.glowCore, 0.7f * (1.0f - Smooth(0.0f, 0.18f, r)));
    });
}

void PaintDecals(baker::Image& image, const Livery& l, std::uint32_t seed) {
    Paint(image, 0, 2, 2, 2, [&](float u, float v) {  // De0: a round chrome deck in five sectors, cyan ring
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(u - 0.5f, 0.5f - v);
        const float sector = std::fmod(a / (2 * kPi) * 5 + 5.5f, 1.0f);
        Colour c = Chrome(l, u, std::fmod(r * 2.5f, 1.0f), seed + 16, 0.5f);
        c = Mix(c, l.seam, 0.75f * Seam(sector, 0.5f, 0.04f) * Smooth(0.2f, 0.24f, r));
        c = Mix(c, l.accent, Seam(r, 0.8f, 0.07f, 0.02f));
        c = Mix(c, l.seam, std::max(Seam(r, 0.22f, 0.03f, 0.02f), Seam(r, 0.66f, 0.03f, 0.02f)));
        if (r > 0.92f) c = Mix(c, l.dark, Smooth(0.92f, 0.98f, r));
        return r < 0.2f ? Metal(l.dark, u, v, seed + 17) : c;
    });
    Paint(image, 2, 2, 2, 2, [&](float u, float v) {  // De1: two cyan chevrons pointing forward
        Colour c = Chrome(l, u, v, seed + 18);
        for (float at : {0.3f, 0.56f}) {
            const float d = v - at + Fold(u) * 0.8f;
            if (Fold(u) < 0.36f && d > 0 && d < 0.12f)
                c = Mix(c, l.accent, Smooth(0.0f, 0.015f, d) * (1 - Smooth(0.105f, 0.12f, d)));
        }
        return c;
    });
    Paint(image, 4, 2, 2, 2, [&](float u, float v) { return Facets(l, u, v, 3, seed + 19); });  // De2: big facets
    Paint(image, 6, 2, 2, 2, [&](float u, float v) {  // De3: cyan circuit traces on dark chrome
        Colour c = Metal(l.dark, u, v, seed + 20, 1.2f);
        const float fu = std::fmod(Fold(u) * 6, 1.0f), fv = std::fmod(v * 6, 1.0f);
        const bool across = baker::Hash01(static_cast<int>(Fold(u) * 6), static_cast<int>(v * 6), seed) > 0.5f;
        c = Mix(c, l.accent, across ? Seam(fv, 0.5f, 0.1f, 0.03f) : Seam(fu, 0.5f, 0.1f, 0.03f));
        return Mix(c, l.trim, 1.0f - Smooth(0.1f, 0.14f, std::hypot(fu - 0.5f, fv - 0.5f)));
    });
}

void PaintBossParts(baker::Image& image, const Livery& l) {
    const Colour violet{0.60f, 0.42f, 1.0f, 1}, cyan{0.25f, 0.88f, 1.0f, 1}, magenta{0.95f, 0.30f, 0.75f, 1};
    Paint(image, 0, 4, 2, 2, [&](float u, float v) {  // B4 0: the core's iris, radial fibres round a hot pupil
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(v - 0.5f, u - 0.5f);
        const float fibre = 0.5f + 0.5f * std::sin(a * 30 + 4 * std::sin(a * 3)) * std::sin(a * 7 + 1);
        const Colour iris = Mix(Scale(violet, 0.55f), Mix(cyan, Colour{1, 1, 1, 1}, 0.2f), fibre * (1.1f - r));
        const Colour rim{0.18f, 0.17f, 0.24f, 1};
        if (r > 0.86f) return Mix(Chrome(l, u, v, 41), rim, 0.4f);
        if (r > 0.32f) return Mix(iris, rim, Smooth(0.78f, 0.86f, r));
        const Colour pupil = Mix(Colour{1, 1, 1, 1}, Colour{0.95f, 0.35f, 0.45f, 1}, Smooth(0.0f, 0.24f, r));
        return Mix(pupil, iris, Smooth(0.26f, 0.32f, r));
    });
    Paint(image, 2, 4, 2, 2, [&](float u, float v) {  // B4 1: the core's shell, chrome in latitude bands
        const float band = std::fmod(v * 4, 1.0f);
        Colour c = Chrome(l, u, band, 42, 0.55f);
        c = Mix(c, l.seam, 0.8f * std::max(Seam(band, 0.0f, 0.05f, 0.02f), Seam(band, 1.0f, 0.05f, 0.02f)));
        return Mix(c, violet, 0.8f * Seam(std::fmod(Fold(u) * 8, 1.0f), 0.5f, 0.05f, 0.02f) * Seam(band, 0.8f, 0.2f));
    });
    Paint(image, 4, 4, 2, 2, [&](float u, float v) {  // B4 2: plasma, a spiral of magenta and cyan
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(v - 0.5f, u - 0.5f);
        const float swirl = 0.5f + 0.5f * std::sin(a * 3 + r * 9 + 3 * Noise(u, v, 4, 43));
        const Colour c = Mix(magenta, cyan, swirl);
        return Mix(Mix(Colour{1, 0.95f, 1, 1}, c, Smooth(0.0f, 0.4f, r)), Scale(c, 0.5f), Smooth(0.7f, 1.0f, r));
    });
    Paint(image, 6, 4, 2, 2, [&](float u, float v) {  // B4 3: chrome rim bands with violet inlay
        Colour c = Chrome(l, u, std::fmod(v * 2, 1.0f), 44, 0.5f);
        c = Mix(c, l.seam, 0.8f * std::max(Seam(v, 0.5f, 0.03f, 0.01f), Seam(v, 0.02f, 0.03f, 0.01f)));
        return Mix(c, violet, 0.85f * std::max(Seam(v, 0.25f, 0.05f, 0.01f), Seam(v, 0.75f, 0.05f, 0.01f)));
    });
    Paint(image, 0, 6, 2, 2, [&](float u, float v) {  // B6 0: the claw's arm, chrome segments along v
        const float seg = std::fmod(v * 6, 1.0f);
        Colour c = Chrome(l, u, seg, 45, 0.45f);
        c = Mix(c, l.seam, 0.85f * std::max(Seam(seg, 0.0f, 0.08f, 0.02f), Seam(seg, 1.0f, 0.08f, 0.02f)));
        return Mix(c, violet, 0.7f * Seam(Fold(u), 0.0f, 0.08f, 0.02f) * Smooth(0.2f, 0.3f, seg));
    });
    Paint(image, 2, 6, 2, 2, [&](float u, float v) {  // B6 1: the jaws, dark chrome with crystal edges
        Colour c = Mix(Metal(l.dark, u, v, 46, 1.2f), l.sky, 0.2f * (1 - Smooth(0.0f, 0.5f, v)));
        c = Mix(c, l.seam, 0.7f * Seam(std::fmod(v * 4, 1.0f), 0.5f, 0.06f));
        return Mix(c, Mix(violet, Colour{1, 1, 1, 1}, 0.3f), Smooth(0.38f, 0.44f, Fold(u)));
    });
    Paint(image, 4, 6, 2, 2, [&](float u, float v) { return Facets(l, u, v, 4, 47); });  // B6 2: crystal
    Paint(image, 6, 6, 2, 2, [&](float u, float v) {  // B6 3: hazard bands, violet and black chrome
        const float d = std::fmod(u + v + 4.0f, 0.2f) / 0.2f;
        const float t = Smooth(0.48f, 0.52f, d) * (1.0f - Smooth(0.96f, 1.0f, d));
        return Mix(Metal(violet, u, v, 48, 0.5f), Colour{0.18f, 0.17f, 0.24f, 1}, t);
    });
}

void PaintLivery(baker::Image& image, const Livery& l, std::uint32_t seed) {
    PaintRow0(image, l, seed);
    PaintRow1(image, l, seed);
    PaintDecals(image, l, seed);
}

baker::Image StarField() {
    constexpr int kSize = 256, kBlock = 16;
    baker::Image image(kSize, kSize, {0.0f, 0.0f, 0.03f, 1});  // #000008
    for (int by = 0; by < kSize / kBlock; ++by)
        for (int bx = 0; bx < kSize / kBlock; ++bx) {
            if (baker::Hash01(bx, by, 301) > 0.55f) continue;
            // Stars keep 3 texels from their block's edges, so two never touch.
            const int x = bx * kBlock + 3 + static_cast<int>(baker::Hash01(bx, by, 302) * (kBlock - 6));
            const int y = by * kBlock + 3 + static_cast<int>(baker::Hash01(bx, by, 303) * (kBlock - 6));
            const float brightness = 0.3f + 0.7f * baker::Hash01(bx, by, 304);
            const float hue = baker::Hash01(bx, by, 305);
            const Colour tint = hue < 0.2f    ? Colour{0.35f, 0.9f, 1.0f, 1}  // cyan
                                : hue < 0.32f ? Colour{1.0f, 0.5f, 0.8f, 1}   // pink
                                              : Colour{0.92f, 0.95f, 1.0f, 1};
            image.At(x, y) = Scale(tint, brightness);
        }
    return image;
}

}  // namespace

SKYVORN_RECIPE(Stage3Textures) {
    // Rows 4-7 of the ordinary atlas are not used by any model of the stage: they stay dark.
    baker::Image atlas(kEnemyAtlasSize, kEnemyAtlasSize, {0.15f, 0.15f, 0.2f, 1});
    PaintLivery(atlas, kStageLivery, 500);
    bake.WriteImage("enemies_3.jpg", atlas, baker::Bakery::ImageFormat::Jpeg);

    baker::Image boss(kEnemyAtlasSize, kEnemyAtlasSize, {0.15f, 0.15f, 0.2f, 1});
    PaintLivery(boss, kBossLivery, 600);
    PaintBossParts(boss, kBossLivery);
    bake.WriteImage("enemies_3_boss.jpg", boss, baker::Bakery::ImageFormat::Jpeg);

    // The stars' colour is single texels: it is kept at full resolution.
    bake.Write("dynamic_stars.jpg", StarField().EncodeJpeg(92, true));
}
