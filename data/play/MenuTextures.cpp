// The in-game menu's pictures:
//   "menu_gui.png"        128 x 128 RGBA: the mouse pointer in the top-left quarter (its tip at the corner, the
//                         picture drawn right and down from the cursor), an up arrow in the bottom-left quarter
//                         (drawn flipped for the down arrow). White and cream with a dark outline, so that the
//                         grey draw colour of a disabled arrow reads. The right half is clear.
//   "ingame_pattern.jpg"  256 x 256, tileable: dark diamond plate behind the menu's panel, drawn tinted and
//                         stretched to 400 x 500 screen pixels a tile, so it stays dark for the text over it.
//   "ingame_ramka.jpg"    512 x 512 on black, added over the panel: a glowing border with corner brackets,
//                         painted in the screen pixels of the 850 x 574 frame it is stretched to, so that its
//                         lines are as wide across as down.
#include <algorithm>
#include <cmath>

#include "data/play/Shapes.h"
#include "tools/baker/Painter.h"
#include "tools/baker/Recipe.h"

namespace {

using baker::Colour;
using baker::Image;
namespace sh = play_shapes;
using sh::Clamp01;

// A fill running from `top` to `bottom` between rows y0 and y1, a little darker just inside the outline.
auto Gradient(Colour top, Colour bottom, float y0, float y1) {
    return [=](float, float y, float d) {
        const Colour c = baker::Mix(top, bottom, Clamp01((y - y0) / (y1 - y0)));
        const float rim = 0.8f + 0.2f * Clamp01(-d / 3.0f);
        return Colour{c.r * rim, c.g * rim, c.b * rim, 1};
    };
}

void Pointer(Image& image) {
    const std::vector<sh::Pt> arrow = {{5, 4}, {5, 50}, {16, 40}, {25, 58}, {33, 54}, {24, 37}, {39, 37}};
    sh::Layer(
        image, 0, 0, 64, 64, [&](float x, float y) { return sh::Polygon(x, y, arrow); },
        Gradient({1.0f, 0.97f, 0.9f, 1}, {0.95f, 0.78f, 0.45f, 1}, 4, 58), 2.5f);
}

void UpArrow(Image& image) {
    // A broad head over a short stem, centred in its quarter.
    const std::vector<sh::Pt> arrow = {{32, 7}, {58, 35}, {42, 35}, {42, 57}, {22, 57}, {22, 35}, {6, 35}};
    sh::Layer(
        image, 0, 64, 64, 128, [&](float x, float y) { return sh::Polygon(x, y, arrow); },
        Gradient({1.0f, 1.0f, 1.0f, 1}, {0.72f, 0.74f, 0.78f, 1}, 7, 57), 2.5f);
}

}  // namespace

SKYVORN_RECIPE(MenuGuiTexture) {
    Image image(128, 128, {0, 0, 0, 0});
    Pointer(image);
    UpArrow(image);
    bake.WriteImage("menu_gui.png", image, baker::Bakery::ImageFormat::Png);
}

SKYVORN_RECIPE(MenuPatternTexture) {
    // Raised diamonds on a 8 x 8 lattice, lit from the upper left, with dark grooves and a faint mottle; every
    // term repeats over the unit square, so the tile wraps.
    constexpr float kCells = 8;
    Image image(256, 256);
    image.Shade([](float u, float v, Colour) {
        const float a = u * kCells + v * kCells, b = u * kCells - v * kCells;
        const float fa = a - std::floor(a) - 0.5f, fb = b - std::floor(b) - 0.5f;
        // Distance to the groove in lattice units (0 on the groove, 0.5 at a diamond's centre).
        const float edge = 0.5f - std::max(std::fabs(fa), std::fabs(fb));
        const float groove = sh::Smooth(0.03f, 0.08f, edge);
        // Bevel: faces towards the upper left catch light, the others fall off.
        const float bevel =
            edge < 0.16f ? (std::fabs(fa) > std::fabs(fb) ? (fa < 0 ? 1.0f : -1.0f) : (fb < 0 ? -0.4f : 0.4f)) : 0.0f;
        const float mottle = baker::TileNoise(u, v, 4, 3, 77);
        float value = 0.15f + 0.035f * bevel + 0.04f * (mottle - 0.5f);
        value = value * (0.35f + 0.65f * groove);
        return Colour{value * 0.86f, value * 0.95f, value * 1.18f, 1};
    });
    bake.WriteImage("ingame_pattern.jpg", image, baker::Bakery::ImageFormat::Jpeg);
}

SKYVORN_RECIPE(MenuFrameTexture) {
    // Screen pixels of the frame and of the panel it surrounds.
    constexpr float kW = 850, kH = 574;
    constexpr float kPanelX0 = 25, kPanelY0 = 37, kPanelX1 = 825, kPanelY1 = 537;
    constexpr float kCx = kW / 2, kCy = kH / 2;
    constexpr float kHx = (kPanelX1 - kPanelX0) / 2, kHy = (kPanelY1 - kPanelY0) / 2;
    const Colour warm{1.0f, 0.86f, 0.62f, 1};
    Image image(512, 512);
    image.Shade([&](float u, float v, Colour) {
        const float x = u * kW, y = v * kH;
        // An outer line 8 px beyond the panel edge with a soft glow both ways, a fine inner line on the edge.
        const float outer = std::fabs(sh::RoundBox(x, y, kCx, kCy, kHx + 8, kHy + 8, 10));
        const float inner = std::fabs(sh::RoundBox(x, y, kCx, kCy, kHx + 1, kHy + 1, 4));
        float light = sh::Coverage(outer - 1.5f) * 0.85f + 0.3f * std::exp(-outer / 5.0f);
        light += sh::Coverage(inner - 0.6f) * 0.35f;
        // Corner brackets: L shapes 70 px along each side, 14 px out from the panel.
        const float bx = std::fabs(x - kCx) - (kHx + 14), by = std::fabs(y - kCy) - (kHy + 14);
        const float armX = std::max(std::fabs(by) - 2.5f, -bx - 70), armY = std::max(std::fabs(bx) - 2.5f, -by - 70);
        const float bracket = std::max(std::min(armX, armY), std::max(bx, by) - 2.5f);
        light += sh::Coverage(bracket) * 0.95f + 0.25f * std::exp(-std::max(bracket, 0.0f) / 4.0f);
        // A small diamond at the middle of the top and bottom lines.
        const float diamond = std::fabs(x - kCx) / 1.0f + std::fabs(std::fabs(y - kCy) - (kHy + 8)) - 9;
        light += sh::Coverage(diamond) * 0.9f;
        light = Clamp01(light);
        return Colour{warm.r * light, warm.g * light, warm.b * light, 1};
    });
    bake.WriteImage("ingame_ramka.jpg", image, baker::Bakery::ImageFormat::Jpeg);
}
