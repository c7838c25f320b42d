// "enemies.jpg" and "enemies_boss.jpg": the first stage's enemy atlas and boss texture on the shared layout of
// data/enemies/EnemyAtlas.h. Rows 0-3 carry the same cells in two liveries: cold steel with teal accents for
// the ordinary enemies, darker gunmetal with brass and a hotter glow for the mid-boss. The boss texture
// adds the boss parts in rows 4-7 (the core's shell, its eye, vents and brass rim; the gond's blades and
// gold glow, the spine's dark metal and hazard stripes). Albedo only: the game lights the models. Cells that
// a part spreads over its whole top are symmetric in u, so mirrored hulls look the same on both sides.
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
    Colour hull, dark, accent, trim, plate, belly, seam;
    Colour glowCore, glow, glowEdge;
    Colour iris, pupil;
    Colour stripe;  // the light stripe of St (the dark one is `dark`)
};

const Livery kStageLivery = {
    .hull = {0.55f, 0.59f, 0.66f, 1},  // steel #8C97A8
    .dark = {0.40f, 0.43f, 0.50f, 1},
    .accent = {0.18f, 0.71f, 0.65f, 1},  // teal #2FB5A5
    .trim = {0.74f, 0.77f, 0.82f, 1},
    .plate = {0.49f, 0.54f, 0.61f, 1},
    .belly = {0.34f, 0.36f, 0.42f, 1},
    .seam = {0.20f, 0.22f, 0.27f, 1},
    .glowCore = {1.0f, 0.88f, 0.6f, 1},
    .glow = {1.0f, 0.70f, 0.28f, 1},  // amber #FFB347
    .glowEdge = {0.72f, 0.30f, 0.08f, 1},
    .iris = {0.78f, 0.13f, 0.10f, 1},
    .pupil = {1.0f, 0.55f, 0.25f, 1},
    .stripe = {0.22f, 0.66f, 0.60f, 1},
};

// The mid-boss livery: darker gunmetal, brass where the stage has teal, a glow running hotter.
const Livery kBossLivery = {
    .hull = {0.47f, 0.48f, 0.53f, 1},
    .dark = {0.31f, 0.31f, 0.35f, 1},
    .accent = {0.74f, 0.57f, 0.26f, 1},
    .trim = {0.80f, 0.66f, 0.36f, 1},
    .plate = {0.42f, 0.43f, 0.48f, 1},
    .belly = {0.31f, 0.31f, 0.35f, 1},
    .seam = {0.20f, 0.20f, 0.23f, 1},
    .glowCore = {1.0f, 0.97f, 0.80f, 1},
    .glow = {1.0f, 0.62f, 0.20f, 1},
    .glowEdge = {0.85f, 0.22f, 0.05f, 1},
    .iris = {0.85f, 0.20f, 0.06f, 1},
    .pupil = {1.0f, 0.72f, 0.30f, 1},
    .stripe = {0.80f, 0.62f, 0.24f, 1},
};

void PaintLivery(baker::Image& image, const Livery& l, std::uint32_t seed) {
    Paint(image, 0, 0, 1, 1, [&](float u, float v) {  // Hu: hull steel, a few long panel seams
        Colour c = Metal(l.hull, u, v, seed + 1);
        const float seam = std::max({Seam(Fold(u), 0.2f, 0.03f), Seam(v, 0.34f, 0.03f) * (Fold(u) < 0.2f ? 1.0f : 0),
                                     Seam(v, 0.7f, 0.03f) * (Fold(u) > 0.2f ? 1.0f : 0)});
        return Mix(c, l.seam, 0.55f * seam);
    });
    Paint(image, 1, 0, 1, 1, [&](float u, float v) {  // HD: dark gunmetal with seams and bolt heads
        Colour c = Metal(l.dark, u, v, seed + 2, 1.4f);
        const float seam = std::max(Seam(Fold(u), 0.25f, 0.035f), Seam(std::fmod(v * 2, 1.0f), 0.5f, 0.07f));
        c = Mix(c, l.seam, 0.6f * seam);
        const float bolt = std::hypot(Fold(u) - 0.36f, std::fmod(v * 4, 1.0f) - 0.5f);
        return Mix(c, Scale(l.dark, 1.6f), 1.0f - Smooth(0.05f, 0.08f, bolt));
    });
    Paint(image, 2, 0, 1, 1, [&](float u, float v) {  // Ac: painted accent with a darker pinstripe frame
        Colour c = Metal(l.accent, u, v, seed + 3, 0.6f);
        const float edge = std::max(Seam(Fold(u), 0.4f, 0.04f), std::max(Seam(v, 0.1f, 0.04f), Seam(v, 0.9f, 0.04f)));
        return Mix(c, Scale(l.accent, 0.55f), 0.7f * edge);
    });
    Paint(image, 3, 0, 1, 1, [&](float u, float v) {  // Tr: polished trim in bands with grooves
        Colour c = Metal(l.trim, u, v, seed + 4, 0.5f);
        const float groove = std::max({Seam(v, 0.18f, 0.05f), Seam(v, 0.5f, 0.03f), Seam(v, 0.82f, 0.05f)});
        c = Mix(c, l.seam, 0.65f * groove);
        const float band = std::max(Seam(v, 0.3f, 0.06f), Seam(v, 0.7f, 0.06f));
        return Mix(c, l.accent, 0.85f * band);
    });
    Paint(image, 4, 0, 1, 1, [&](float u, float v) {  // Pl: plates of four by four with seams and rivets
        const int pu = static_cast<int>(Fold(u) * 8), pv = static_cast<int>(v * 4);
        Colour c = Scale(Metal(l.plate, u, v, seed + 5), 0.92f + 0.16f * baker::Hash01(pu, pv, seed));
        const float fu = std::fmod(Fold(u) * 8 + 1.0f, 2.0f) * 0.5f, fv = std::fmod(v * 4, 1.0f);
        const float seam =
            std::max(Seam(fu, 0.0f, 0.06f) + Seam(fu, 1.0f, 0.06f), Seam(fv, 0.0f, 0.06f) + Seam(fv, 1.0f, 0.06f));
        c = Mix(c, l.seam, 0.65f * std::min(seam, 1.0f));
        const float rivet = std::hypot(fu - 0.5f, (fv - 0.15f) * 0.5f);
        return Mix(c, Scale(l.plate, 1.35f), 1.0f - Smooth(0.05f, 0.09f, rivet));
    });
    Paint(image, 5, 0, 1, 1, [&](float u, float v) {  // Be: belly with ribs across
        Colour c = Metal(l.belly, u, v, seed + 6, 1.2f);
        const float rib = 0.5f + 0.5f * std::cos(v * 2 * kPi * 6);
        return Scale(c, 0.88f + 0.2f * rib);
    });
    Paint(image, 6, 0, 1, 1, [&](float u, float v) {  // Gl: the glow panel, hot in the middle
        const float r = std::min(std::hypot(u - 0.5f, v - 0.5f) * 2.0f, 1.0f);
        const Colour c = r < 0.45f ? Mix(l.glowCore, l.glow, r / 0.45f) : Mix(l.glow, l.glowEdge, (r - 0.45f) / 0.55f);
        return Scale(c, 0.94f + 0.12f * Noise(u, v, 4, seed + 7));
    });
    Paint(image, 7, 0, 1, 1, [&](float u, float v) {  // Ey: a sensor eye, dark rim, red iris, hot pupil
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(v - 0.5f, u - 0.5f);
        const Colour rim = Scale(l.seam, 0.9f);
        const Colour iris = Scale(l.iris, 0.8f + 0.25f * std::sin(a * 14) * std::sin(a * 5 + 1));
        if (r > 0.86f) return rim;
        if (r > 0.38f) return Mix(iris, rim, Smooth(0.74f, 0.86f, r));
        return Mix(l.pupil, iris, Smooth(0.26f, 0.38f, r));
    });

    Paint(image, 0, 1, 1, 1, [&](float u, float v) {  // Sk: matte composite skin with a fine fibre
        const float fibre = Noise(u, v * 0.2f, 16, seed + 8), mottle = Noise(u, v, 2, seed + 23);
        return Scale(Mix(l.hull, l.belly, 0.25f), 0.8f + 0.2f * fibre + 0.15f * mottle);
    });
    Paint(image, 1, 1, 1, 1, [&](float u, float v) {  // Me: a taut mesh over a darker frame
        const float mesh = std::max(Seam(std::fmod(Fold(u) * 10, 1.0f), 0.5f, 0.16f, 0.05f),
                                    Seam(std::fmod(v * 10, 1.0f), 0.5f, 0.16f, 0.05f));
        return Mix(Metal(Mix(l.hull, l.accent, 0.35f), u, v, seed + 9), l.belly, 0.6f * mesh);
    });
    Paint(image, 2, 1, 1, 1, [&](float u, float v) {  // Cr: crystal facets, a tone per facet
        const int fu = static_cast<int>(Fold(u) * 6 + v * 3), fv = static_cast<int>(v * 5 - Fold(u) * 2 + 3);
        const float tone = baker::Hash01(fu, fv, seed + 10);
        return Mix(Mix(l.accent, l.trim, 0.4f), Scale(l.accent, 0.7f), tone * 0.7f);
    });
    Paint(image, 3, 1, 1, 1, [&](float u, float v) {  // St: diagonal hazard stripes
        const float d = std::fmod(Fold(u) + v + 4.0f, 0.25f) / 0.25f;
        const float t = Smooth(0.45f, 0.5f, d) * (1.0f - Smooth(0.95f, 1.0f, d));
        return Mix(Metal(l.stripe, u, v, seed + 11, 0.5f), Metal(Scale(l.dark, 0.85f), u, v, seed + 12), t);
    });
    Paint(image, 4, 1, 1, 1, [&](float u, float v) {  // Ve: a grille of slats in a frame
        const float frame = std::max(Smooth(0.40f, 0.42f, Fold(u)), Smooth(0.40f, 0.42f, Fold(v)));
        const float slot = Seam(std::fmod(v * 6, 1.0f), 0.5f, 0.45f, 0.08f);
        const Colour slats = Mix(Metal(l.plate, u, v, seed + 13), Scale(l.seam, 0.8f), slot);
        return Mix(slats, Metal(l.dark, u, v, seed + 14), frame);
    });
    Paint(image, 5, 1, 1, 1, [&](float u, float v) {  // No: nozzle rings, heat-tinted, dark throat
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        const Colour heat = Mix(Scale(l.hull, 0.8f), Colour{0.42f, 0.38f, 0.52f, 1}, 0.6f);
        Colour c = r > 0.7f ? Metal(l.hull, u, v, seed + 15) : Mix(Scale(l.seam, 0.85f), heat, Smooth(0.3f, 0.62f, r));
        c = Mix(c, l.seam, 0.7f * std::max(Seam(r, 0.7f, 0.05f), Seam(r, 0.88f, 0.04f)));
        return Mix(c, l.glowEdge, 0.6f * (1.0f - Smooth(0.0f, 0.22f, r)));
    });

    // Decals: 2 x 2 cells each.
    Paint(image, 0, 2, 2, 2, [&](float u, float v) {  // De0: a round armoured lid in eight plates
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(u - 0.5f, 0.5f - v);
        Colour c = Metal(l.plate, u, v, seed + 16);
        const float sector = std::fmod(a / (2 * kPi) * 8 + 8.5f, 1.0f);
        c = Mix(c, l.seam, 0.7f * Seam(sector, 0.5f, 0.03f) * Smooth(0.22f, 0.26f, r));
        c = Mix(c, l.accent, Seam(r, 0.8f, 0.09f, 0.02f));
        c = Mix(c, l.seam, std::max({Seam(r, 0.24f, 0.03f, 0.02f), Seam(r, 0.68f, 0.03f, 0.02f)}));
        const float rivet = std::hypot(r - 0.6f, (sector - 0.25f) * 0.6f);
        c = Mix(c, Scale(l.plate, 1.35f), 1.0f - Smooth(0.025f, 0.04f, rivet));
        if (r > 0.92f) c = Mix(c, l.dark, Smooth(0.92f, 0.98f, r));
        return r < 0.22f ? Metal(l.dark, u, v, seed + 17) : c;
    });
    Paint(image, 2, 2, 2, 2, [&](float u, float v) {  // De1: two chevrons pointing forward (up the image)
        Colour c = Metal(l.hull, u, v, seed + 18);
        for (float at : {0.3f, 0.56f}) {
            const float d = v - at + Fold(u) * 0.8f;
            if (Fold(u) < 0.36f && d > 0 && d < 0.12f)
                c = Mix(c, l.accent, Smooth(0.0f, 0.015f, d) * (1 - Smooth(0.105f, 0.12f, d)));
        }
        return c;
    });
    Paint(image, 4, 2, 2, 2, [&](float u, float v) {  // De2: hexagonal armour
        const float x = Fold(u) * 6, y = v * 6 / 0.866f;
        const int row = static_cast<int>(std::floor(y));
        const float cx = x - (row % 2 ? 0.5f : 0.0f);
        const float fx = cx - std::round(cx), fy = y - row - 0.5f;
        const float edge = std::max(std::fabs(fx) * 2, std::fabs(fy) * 1.3f + std::fabs(fx));
        const float tone = baker::Hash01(static_cast<int>(std::round(cx) + 20), row + 20, seed + 19);
        return Mix(Scale(Metal(l.plate, u, v, seed + 20), 0.9f + 0.2f * tone), l.seam, Smooth(0.85f, 0.95f, edge));
    });
    Paint(image, 6, 2, 2, 2, [&](float u, float v) {  // De3: a sensor array, round ports in a grid
        Colour c = Metal(l.dark, u, v, seed + 21, 1.3f);
        const float fu = std::fmod(Fold(u) * 5 + 0.5f, 1.0f), fv = std::fmod(v * 5, 1.0f);
        const float r = std::hypot(fu - 0.5f, fv - 0.5f);
        c = Mix(c, Metal(l.trim, u, v, seed + 22), 1.0f - Smooth(0.28f, 0.32f, r));
        return Mix(c, Scale(l.seam, 0.9f), 1.0f - Smooth(0.15f, 0.19f, r));
    });
}

void PaintBossParts(baker::Image& image, const Livery& l) {
    const Colour gunmetal{0.40f, 0.42f, 0.48f, 1}, brass{0.74f, 0.57f, 0.26f, 1}, engraving{0.38f, 0.28f, 0.12f, 1};
    Paint(image, 0, 4, 2, 2, [&](float u, float v) {  // B4 0: the core's armoured shell, offset plates
        const float y = v * 4, x = u * 4 + (static_cast<int>(y) % 2 ? 0.5f : 0.0f);
        const float fx = x - std::floor(x), fy = y - std::floor(y);
        const float tone = baker::Hash01(static_cast<int>(x) + 7, static_cast<int>(y) + 7, 31);
        Colour c = Scale(Metal(gunmetal, u, v, 32), 0.9f + 0.2f * tone);
        c = Mix(c, l.seam,
                0.85f * std::max({Seam(fx, 0, 0.05f, 0.02f), Seam(fx, 1, 0.05f, 0.02f), Seam(fy, 0, 0.05f, 0.02f),
                                  Seam(fy, 1, 0.05f, 0.02f)}));
        c = Mix(c, Scale(gunmetal, 0.75f), 0.5f * Seam(fy, 0.5f, 0.02f, 0.01f));  // an inner panel line
        const float rivet = std::min(std::hypot(fx - 0.12f, fy - 0.15f), std::hypot(fx - 0.88f, fy - 0.15f));
        return Mix(c, brass, 1.0f - Smooth(0.035f, 0.05f, rivet));
    });
    Paint(image, 2, 4, 2, 2, [&](float u, float v) {  // B4 1: the eye, radial iris round an amber-red pupil
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(v - 0.5f, u - 0.5f);
        const float fibre = 0.5f + 0.5f * std::sin(a * 36 + 3 * std::sin(a * 5)) * std::sin(a * 11);
        const Colour iris = Mix(Colour{0.55f, 0.12f, 0.06f, 1}, Colour{0.95f, 0.55f, 0.16f, 1}, fibre * (1 - r));
        const Colour pupil{1.0f, 0.42f, 0.10f, 1}, rim{0.16f, 0.15f, 0.17f, 1};
        if (r > 0.84f) return Mix(Scale(rim, 1.2f), rim, Smooth(0.84f, 1.0f, r));
        if (r > 0.3f) return Mix(iris, rim, Smooth(0.76f, 0.84f, r));
        return Mix(Mix(Colour{1.0f, 0.75f, 0.35f, 1}, pupil, Smooth(0.0f, 0.2f, r)), iris, Smooth(0.24f, 0.3f, r));
    });
    Paint(image, 4, 4, 2, 2, [&](float u, float v) {  // B4 2: vent grilles with the heat glowing between slats
        const float slot = std::fmod(v * 8, 1.0f), across = Fold(u);
        const float gap = Seam(slot, 0.5f, 0.44f, 0.04f) * (1.0f - Smooth(0.40f, 0.44f, across));
        const Colour hot = Mix(Colour{1.0f, 0.82f, 0.45f, 1}, Colour{0.85f, 0.25f, 0.06f, 1},
                               Smooth(0.0f, 0.4f, across) * 0.7f + std::fabs(slot - 0.5f));
        return Mix(Metal(Colour{0.24f, 0.24f, 0.28f, 1}, u, v, 33, 1.4f), hot, gap);
    });
    Paint(image, 6, 4, 2, 2, [&](float u, float v) {  // B4 3: brass rim trim, engraved bands and notches
        Colour c = Metal(brass, u, v, 34, 0.8f);
        c = Mix(
            c, engraving,
            0.8f * std::max({Seam(v, 0.2f, 0.03f, 0.01f), Seam(v, 0.8f, 0.03f, 0.01f), Seam(v, 0.5f, 0.015f, 0.01f)}));
        const float notch = Seam(std::fmod(u * 12, 1.0f), 0.5f, 0.12f, 0.05f) *
                            (std::fabs(v - 0.35f) < 0.1f || std::fabs(v - 0.65f) < 0.1f ? 1.0f : 0.0f);
        return Mix(c, engraving, 0.6f * notch);
    });

    Paint(image, 0, 6, 2, 2, [&](float u, float v) {  // B6 0: the gond's blades, swept sectors and one mark
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f, a = std::atan2(u - 0.5f, 0.5f - v);
        const float swept = a / (2 * kPi) * 6 + r * 0.6f;
        const float blade = std::fmod(swept + 60.0f, 1.0f);
        Colour c = Mix(Metal(Colour{0.66f, 0.70f, 0.76f, 1}, u, v, 35), Metal(Colour{0.30f, 0.32f, 0.37f, 1}, u, v, 36),
                       Smooth(0.55f, 0.6f, blade));
        c = Mix(c, l.seam, 0.8f * Seam(blade, 0.0f, 0.04f, 0.02f));
        // A single brass stripe along the middle of one blade makes the turning readable at a glance.
        const bool first = static_cast<int>(std::floor(swept + 60.0f)) % 6 == 0;
        const float mark = first ? 1.0f - Smooth(0.06f, 0.09f, std::fabs(blade - 0.27f)) : 0.0f;
        c = Mix(c, brass, mark * Smooth(0.3f, 0.35f, r));
        c = Mix(c, Colour{0.22f, 0.22f, 0.26f, 1}, 1.0f - Smooth(0.2f, 0.24f, r));  // the hub
        return Mix(c, brass, Seam(r, 0.3f, 0.05f, 0.02f));
    });
    Paint(image, 2, 6, 2, 2, [&](float u, float v) {  // B6 1: gold glow
        const float r = std::min(std::hypot(u - 0.5f, v - 0.5f) * 2.0f, 1.0f);
        const Colour c = Mix(Colour{1.0f, 0.93f, 0.62f, 1}, Colour{0.95f, 0.66f, 0.18f, 1}, Smooth(0.0f, 0.6f, r));
        return Scale(Mix(c, Colour{0.7f, 0.42f, 0.1f, 1}, Smooth(0.6f, 1.0f, r)), 0.95f + 0.1f * Noise(u, v, 4, 37));
    });
    Paint(image, 4, 6, 2, 2, [&](float u, float v) {  // B6 2: dark spine metal, ribbed
        const float rib = 0.5f + 0.5f * std::cos(v * 2 * kPi * 10);
        Colour c = Scale(Metal(Colour{0.27f, 0.29f, 0.33f, 1}, u, v, 38, 1.3f), 0.8f + 0.4f * rib);
        return Mix(c, l.seam, 0.7f * Seam(Fold(u), 0.3f, 0.02f, 0.01f));
    });
    Paint(image, 6, 6, 2, 2, [&](float u, float v) {  // B6 3: spine hazard stripes, brass and black
        const float d = std::fmod(u + v + 4.0f, 0.2f) / 0.2f;
        const float t = Smooth(0.48f, 0.52f, d) * (1.0f - Smooth(0.96f, 1.0f, d));
        return Mix(Metal(Colour{0.78f, 0.60f, 0.22f, 1}, u, v, 39, 0.6f), Colour{0.20f, 0.20f, 0.22f, 1}, t);
    });
}

}  // namespace

SKYVORN_RECIPE(Stage1EnemyTextures) {
    // Rows 4-7 of the ordinary atlas are not used by any model of the stage: they stay dark.
    baker::Image atlas(kEnemyAtlasSize, kEnemyAtlasSize, {0.16f, 0.17f, 0.2f, 1});
    PaintLivery(atlas, kStageLivery, 100);
    bake.WriteImage("enemies.jpg", atlas, baker::Bakery::ImageFormat::Jpeg);

    baker::Image boss(kEnemyAtlasSize, kEnemyAtlasSize, {0.16f, 0.17f, 0.2f, 1});
    PaintLivery(boss, kBossLivery, 200);
    PaintBossParts(boss, kBossLivery);
    bake.WriteImage("enemies_boss.jpg", boss, baker::Bakery::ImageFormat::Jpeg);
}
