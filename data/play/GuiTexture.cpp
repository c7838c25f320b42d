// "gui.png": the HUD and pickup atlas, 512 x 512 RGBA on a 4 x 4 grid of 128-pixel cells.
//
//   pixels (x, y)              what                               drawn
//   0-74, 0-128                HUD bar segment (rounded)          alpha blend, tinted per bar
//   76-128, 0-128              HUD rocket icon                    alpha blend, tinted
//   144-271, 0-123             rider's head: lives icon and the extra-life pickup
//   287-404, 5-123             rockets pickup (also free rockets)
//   408-430, 0-128             boss bar strip, bright in the middle
//   0-128, 128-256             cursor, open brackets              additive: black where clear
//   0-128, 256-384             cursor, closed on a target         additive
//   128-248, 128-253           pickup halo                        additive
//   261-384, 128-256           score pickup
//   384-507, 136-253           energy-regeneration pickup
//   133-253, 264-376           health-regeneration pickup
//   261-379, 261-379           health pickup (also shield)
//   389-507, 261-379           energy pickup (also unlimited energy)
//   5-123, 389-507             shockwave pickup
//   133-251, 389-507           bonus-rain pickup
//   261-379, 389-507           pickup ring                        additive
//   389-507, 389-507           gun-upgrade pickup
// Pickup icons are drawn mirrored, so each is left-right symmetric about its cell's centre column; they are
// white and gold with coloured symbols and a dark outline, so that they read at 25-50 pixels.
#include <cmath>

#include "data/play/Shapes.h"
#include "tools/baker/Painter.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Colour;
using baker::Image;
namespace sh = play_shapes;
using sh::Clamp01;
using sh::Pt;

constexpr float kOutline = 3.5f;

// Paints a shape given in coordinates relative to the icon centre (cx, cy), within `half` pixels of it.
template <typename Dist, typename Fill>
void At(Image& image, int cx, int cy, int half, Dist dist, Fill fill, float outline = kOutline) {
    sh::Layer(
        image, cx - half, cy - half, cx + half, cy + half, [&](float x, float y) { return dist(x - half, y - half); },
        [&](float x, float y, float d) { return fill(x - half, y - half, d); }, outline);
}

// A fill that runs from `top` to `bottom` over -r..r in y, a little darker just inside the outline.
auto Gradient(Colour top, Colour bottom, float r) {
    return [=](float, float y, float d) {
        Colour c = baker::Mix(top, bottom, Clamp01((y + r) / (2 * r)));
        const float rim = 0.82f + 0.18f * Clamp01(-d / 5.0f);
        return Colour{c.r * rim, c.g * rim, c.b * rim, 1};
    };
}

const Colour kGoldTop{1.0f, 0.9f, 0.45f, 1}, kGoldBottom{0.8f, 0.52f, 0.12f, 1};
const Colour kCreamTop{1.0f, 0.99f, 0.95f, 1}, kCreamBottom{0.86f, 0.8f, 0.68f, 1};
const Colour kRedTop{1.0f, 0.35f, 0.28f, 1}, kRedBottom{0.72f, 0.06f, 0.06f, 1};
const Colour kBlueTop{0.5f, 0.85f, 1.0f, 1}, kBlueBottom{0.08f, 0.35f, 0.9f, 1};

// Additive sprites: colour on black, alpha following the brightness.
template <typename Fn>
void Glow(Image& image, int x0, int y0, int x1, int y1, Fn brightness) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Colour c = brightness(x + 0.5f, y + 0.5f);
            Colour& d = image.At(x, y);
            d.r = Clamp01(d.r + c.r);
            d.g = Clamp01(d.g + c.g);
            d.b = Clamp01(d.b + c.b);
            d.a = std::fmax(d.r, std::fmax(d.g, d.b));
        }
}

void BarSegment(Image& image) {
    sh::Layer(
        image, 0, 0, 74, 128, [](float x, float y) { return sh::RoundBox(x, y, 37, 64, 31, 58, 13); },
        [](float x, float y, float d) {
            // White with a bright upper stripe and a soft bevel: the tint gives the bar its colour.
            x -= 37;
            y -= 64;
            float b = 0.78f + 0.22f * Clamp01(-d / 6.0f);
            b += 0.2f * std::exp(-std::pow((y + 34) / 10.0f, 2.0f)) * Clamp01(1 - std::fabs(x) / 26);
            b -= 0.12f * Clamp01((y - 20) / 38);
            return Colour{Clamp01(b), Clamp01(b), Clamp01(b), 1};
        },
        3.0f);
}

// A rocket pointing up: nose cone, body, fins; `tip` colours the nose.
void Rocket(Image& image, int cx, int cy, int half, float scale, float dx, float dy, Colour tipTop, Colour tipBottom) {
    auto body = [=](float x, float y) {
        x = (x - dx) / scale;
        y = (y - dy) / scale;
        const float tube = sh::RoundBox(x, y, 0, 8, 9, 30, 3);
        const float nose = sh::Polygon(x, y, {{0, -42}, {8.5f, -22}, {-8.5f, -22}});
        const float fins = sh::Polygon(x, y, {{-9, 14}, {-18, 40}, {18, 40}, {9, 14}});
        return std::fmin(std::fmin(tube, nose), fins) * scale;
    };
    At(image, cx, cy, half, body, Gradient(kCreamTop, kCreamBottom, 40 * scale));
    At(
        image, cx, cy, half,
        [=](float x, float y) {
            x = (x - dx) / scale;
            y = (y - dy) / scale;
            return std::fmax(sh::Polygon(x, y, {{0, -42}, {8.5f, -22}, {-8.5f, -22}}), -100.0f) * scale;
        },
        Gradient(tipTop, tipBottom, 10), 0.0f);
    // The exhaust band near the fins.
    At(
        image, cx, cy, half,
        [=](float x, float y) { return sh::RoundBox((x - dx) / scale, (y - dy) / scale, 0, 26, 9, 3, 1) * scale; },
        Gradient(kGoldTop, kGoldBottom, 4), 0.0f);
}

void HudRocket(Image& image) {
    // 52 x 128 pixels, drawn 26 x 32: a slim rocket, white (the HUD tints it). Drawn squeezed to a quarter of
    // its height, so it is painted four times as tall as it looks.
    sh::Layer(
        image, 76, 0, 128, 128,
        [](float x, float y) {
            const float sx = x - 26, sy = (y - 64) * 0.42f;
            const float tube = sh::RoundBox(sx, sy, 0, 2, 8, 17, 2);
            const float nose = sh::Polygon(sx, sy, {{0, -25}, {8, -14}, {-8, -14}});
            const float fins = sh::Polygon(sx, sy, {{-8, 8}, {-18, 24}, {18, 24}, {8, 8}});
            return std::fmin(std::fmin(tube, nose), fins);
        },
        [](float, float y, float d) {
            const float b = 0.8f + 0.2f * Clamp01(-d / 4) - 0.15f * Clamp01(y / 128);
            return Colour{b, b, b, 1};
        },
        3.0f);
}

void RiderHead(Image& image, int cx, int cy) {
    // Scarf collar, face, helmet dome with a bone crest, goggles.
    At(
        image, cx, cy, 60, [](float x, float y) { return sh::RoundBox(x, y, 0, 40, 44, 14, 12); },
        Gradient({0.45f, 0.62f, 1.0f, 1}, {0.15f, 0.28f, 0.75f, 1}, 14));
    At(
        image, cx, cy, 60, [](float x, float y) { return sh::RoundBox(x, y, 0, 14, 25, 24, 16); },
        Gradient({0.98f, 0.8f, 0.64f, 1}, {0.82f, 0.6f, 0.45f, 1}, 24));
    At(
        image, cx, cy, 60,
        [](float x, float y) {
            const float dome = std::fmax(sh::Circle(x, y, 0, -6, 36), y - 4);
            return std::fmin(dome, sh::RoundBox(x, y, 0, 0, 38, 6, 4));
        },
        Gradient(kGoldTop, kGoldBottom, 40));
    At(
        image, cx, cy, 60, [](float x, float y) { return sh::RoundBox(x, y, 0, -30, 5, 18, 4); },
        Gradient(kCreamTop, kCreamBottom, 20), 2.5f);
    for (float side : {-1.0f, 1.0f}) {
        At(
            image, cx, cy, 60, [side](float x, float y) { return sh::Circle(x, y, side * 15, 6, 11); },
            [side](float x, float y, float d) {
                const float glint = std::exp(-(std::pow(x - side * 15 + 4 * side, 2.0f) + std::pow(y - 2, 2.0f)) / 12);
                Colour c =
                    baker::Mix(Colour{0.25f, 0.75f, 1.0f, 1}, Colour{0.05f, 0.2f, 0.55f, 1}, Clamp01((y + 5) / 22));
                c = baker::Mix(c, Colour{1, 1, 1, 1}, Clamp01(glint));
                (void)d;
                return c;
            },
            3.0f);
    }
}

void ScoreCoin(Image& image, int cx, int cy) {
    At(
        image, cx, cy, 60, [](float x, float y) { return sh::Circle(x, y, 0, 0, 47); },
        Gradient(kGoldTop, kGoldBottom, 47));
    At(
        image, cx, cy, 60, [](float x, float y) { return sh::Circle(x, y, 0, 0, 37); },
        Gradient(kGoldBottom, kGoldTop, 37), 2.0f);
    const auto star = sh::StarPoints(0, 2, 5, 29, 12);
    At(
        image, cx, cy, 60, [&](float x, float y) { return sh::Polygon(x, y, star); },
        Gradient(kCreamTop, {1.0f, 0.92f, 0.6f, 1}, 30), 2.5f);
}

void RocketsPickup(Image& image, int cx, int cy) {
    for (float side : {-1.0f, 1.0f}) Rocket(image, cx, cy, 60, 0.82f, side * 27, 12, kRedTop, kRedBottom);
    Rocket(image, cx, cy, 60, 1.1f, 0, 2, kRedTop, kRedBottom);
}

void WhiteDisc(Image& image, int cx, int cy) {
    At(
        image, cx, cy, 60, [](float x, float y) { return sh::Circle(x, y, 0, 0, 47); },
        Gradient(kCreamTop, kCreamBottom, 47));
    At(
        image, cx, cy, 60, [](float x, float y) { return sh::Ring(x, y, 0, 0, 42, 2.5f); },
        Gradient(kGoldTop, kGoldBottom, 45), 0.0f);
}

void HealthPickup(Image& image, int cx, int cy) {
    WhiteDisc(image, cx, cy);
    At(
        image, cx, cy, 60,
        [](float x, float y) {
            return std::fmin(sh::RoundBox(x, y, 0, 0, 11, 31, 3), sh::RoundBox(x, y, 0, 0, 31, 11, 3));
        },
        Gradient(kRedTop, kRedBottom, 31), 3.0f);
}

void EnergyPickup(Image& image, int cx, int cy) {
    WhiteDisc(image, cx, cy);
    At(
        image, cx, cy, 60,
        [](float x, float y) {
            return sh::Polygon(x, y, {{0, -36}, {22, 0}, {0, 36}, {-22, 0}});
        },
        Gradient(kBlueTop, kBlueBottom, 36), 3.0f);
    // Facets: a pale upper half.
    At(
        image, cx, cy, 60,
        [](float x, float y) {
            return sh::Polygon(x, y, {{0, -30}, {15, -2}, {0, 6}, {-15, -2}});
        },
        [](float, float, float) {
            return Colour{0.8f, 0.96f, 1.0f, 0.85f};
        },
        0.0f);
}

void HealthRegenPickup(Image& image, int cx, int cy) {
    auto heart = [](float x, float y) {
        const float lobes = std::fmin(sh::Circle(x, y, -20, -14, 24), sh::Circle(x, y, 20, -14, 24));
        const float point = sh::Polygon(x, y, {{-41, -4}, {41, -4}, {0, 44}});
        return std::fmin(lobes, point);
    };
    At(image, cx, cy, 60, heart, Gradient(kRedTop, kRedBottom, 44));
    // An up arrow in the heart: regeneration.
    At(
        image, cx, cy, 60,
        [](float x, float y) {
            return std::fmin(sh::Polygon(x, y, {{0, -26}, {17, -6}, {-17, -6}}), sh::RoundBox(x, y, 0, 8, 6.5f, 15, 2));
        },
        Gradient(kCreamTop, kCreamBottom, 26), 2.5f);
}

void EnergyRegenPickup(Image& image, int cx, int cy) {
    for (float dy : {-18.0f, 14.0f}) {
        At(
            image, cx, cy, 60,
            [dy](float x, float y) {
                return sh::Polygon(x, y - dy, {{0, -24}, {42, 14}, {42, 30}, {0, -6}, {-42, 30}, {-42, 14}});
            },
            Gradient(kBlueTop, kBlueBottom, 30));
    }
}

void ShockwavePickup(Image& image, int cx, int cy) {
    At(
        image, cx, cy, 60, [](float x, float y) { return sh::Ring(x, y, 0, 0, 42, 5); },
        Gradient(kGoldTop, kGoldBottom, 47), 3.0f);
    At(
        image, cx, cy, 60, [](float x, float y) { return sh::Ring(x, y, 0, 0, 27, 5); },
        Gradient({1, 0.95f, 0.7f, 1}, {0.95f, 0.6f, 0.2f, 1}, 32), 3.0f);
    At(
        image, cx, cy, 60, [](float x, float y) { return sh::Circle(x, y, 0, 0, 13); },
        Gradient({1, 1, 1, 1}, {1, 0.85f, 0.5f, 1}, 13), 3.0f);
}

void GunUpgradePickup(Image& image, int cx, int cy) {
    auto arrow = [](float x, float y, float angle) {
        // Rotate about the base point (0, 40) so that the side arrows fan out.
        const float c = std::cos(angle), s = std::sin(angle);
        const float rx = c * x + s * (y - 40), ry = -s * x + c * (y - 40) + 40;
        return std::fmin(sh::Polygon(rx, ry, {{0, -46}, {14, -24}, {-14, -24}}),
                         sh::RoundBox(rx, ry, 0, 4, 5.5f, 30, 2));
    };
    for (float a : {-0.52f, 0.52f})
        At(
            image, cx, cy, 60, [&](float x, float y) { return arrow(x, y, a) + 0.0f; },
            Gradient(kGoldTop, kGoldBottom, 46));
    At(
        image, cx, cy, 60, [&](float x, float y) { return arrow(x, y, 0); }, Gradient(kCreamTop, kGoldTop, 46));
    At(
        image, cx, cy, 60, [](float x, float y) { return sh::RoundBox(x, y, 0, 40, 26, 7, 5); },
        Gradient(kGoldTop, kGoldBottom, 8));
}

void BonusRainPickup(Image& image, int cx, int cy) {
    // A cloud raining coins; painted pale, the pickup's dark gold draw colour makes it gold.
    for (float x : {-26.0f, 0.0f, 26.0f})
        At(
            image, cx, cy, 60, [x](float px, float py) { return sh::Circle(px, py, x, 38, 8.5f); },
            Gradient(kCreamTop, kCreamBottom, 9), 3.0f);
    At(
        image, cx, cy, 60,
        [](float x, float y) {
            float d = sh::Circle(x, y, 0, -16, 24);
            d = std::fmin(d, sh::Circle(x, y, -26, -4, 17));
            d = std::fmin(d, sh::Circle(x, y, 26, -4, 17));
            return std::fmin(d, sh::RoundBox(x, y, 0, 6, 42, 10, 9));
        },
        Gradient({1, 1, 1, 1}, {0.82f, 0.8f, 0.76f, 1}, 30));
}

}  // namespace

SKYVORN_RECIPE(GuiTexture) {
    // Clear is black and transparent: the additive cells must add nothing there.
    Image atlas(512, 512, {0, 0, 0, 0});

    BarSegment(atlas);
    HudRocket(atlas);
    RiderHead(atlas, 209, 61);

    // Boss bar strip: the same column everywhere (the bar stretches it sideways), bright in the middle.
    for (int y = 0; y < 128; ++y)
        for (int x = 408; x < 430; ++x) {
            const float t = (y + 0.5f) / 128 * 2 - 1;
            const float b = 0.45f + 0.45f * std::exp(-t * t / 0.18f) + 0.1f * std::exp(-t * t / 0.01f);
            atlas.At(x, y) = {Clamp01(b), Clamp01(b), Clamp01(b), Clamp01(0.7f + 0.3f * std::exp(-t * t / 0.3f))};
        }

    // Cursors, additive: four corner brackets around a centre dot; closed, they pull in round a ring.
    auto brackets = [](float x, float y, float cx, float cy, float reach, float arm, float width) {
        const float ax = std::fabs(x - cx), ay = std::fabs(y - cy);
        const float horizontal = sh::RoundBox(ax, ay, reach - arm * 0.5f, reach, arm * 0.5f, width, width);
        const float vertical = sh::RoundBox(ax, ay, reach, reach - arm * 0.5f, width, arm * 0.5f, width);
        return std::fmin(horizontal, vertical);
    };
    Glow(atlas, 0, 128, 128, 256, [&](float x, float y) {
        const float d = std::fmin(brackets(x, y, 64, 192, 40, 20, 2.5f), sh::Circle(x, y, 64, 192, 3.0f));
        const float b = sh::Coverage(d) + 0.35f * std::exp(-std::fmax(d, 0.0f) / 2.5f);
        return Colour{0.95f * b, 0.98f * b, 1.0f * b, 1};
    });
    Glow(atlas, 0, 256, 128, 384, [&](float x, float y) {
        float d = std::fmin(brackets(x, y, 64, 320, 28, 18, 3.0f), sh::Ring(x, y, 64, 320, 17, 1.6f));
        d = std::fmin(d, sh::Circle(x, y, 64, 320, 3.5f));
        const float b = sh::Coverage(d) + 0.45f * std::exp(-std::fmax(d, 0.0f) / 3.0f);
        return Colour{1.0f * b, 0.72f * b, 0.35f * b, 1};
    });

    // Halo and ring, additive.
    Glow(atlas, 130, 130, 246, 251, [](float x, float y) {
        const float r = std::hypot(x - 188, y - 190.5f) / 58;
        const float b = r >= 1 ? 0 : std::pow(1 - r, 2.2f) * 0.95f + std::exp(-r * r / 0.02f) * 0.05f;
        return Colour{b, b, b, 1};
    });
    Glow(atlas, 262, 390, 378, 506, [](float x, float y) {
        const float d = sh::Ring(x, y, 320, 448, 49, 1.6f);
        const float b = sh::Coverage(d) + 0.5f * std::exp(-std::fmax(d, 0.0f) / 2.0f) * (d < 6 ? 1 : 0);
        return Colour{b, b, b, 1};
    });

    ScoreCoin(atlas, 323, 192);
    RocketsPickup(atlas, 346, 64);
    HealthPickup(atlas, 320, 320);
    EnergyPickup(atlas, 448, 320);
    HealthRegenPickup(atlas, 193, 320);
    EnergyRegenPickup(atlas, 445, 195);
    ShockwavePickup(atlas, 64, 448);
    BonusRainPickup(atlas, 192, 448);
    GunUpgradePickup(atlas, 448, 448);

    bake.WriteImage("gui.png", atlas, baker::Bakery::ImageFormat::Png);
}
