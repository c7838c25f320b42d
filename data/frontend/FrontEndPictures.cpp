// The front end's full-screen pictures, 1024 x 768 JPEG, each stretched over the whole screen:
//   "harrowdeep_logo.jpg"  the studio's logo on black: a ringed emblem over the name, faded in and out.
//   "menu.jpg"             the main menu's backdrop: the game's title, a dark panel for the profile list
//                          (x 66 to 650, the headings at y 195, rows from 240, the buttons at 688) with
//                          room for its scroll arrows at x 666 to 698, and a column for the four side
//                          buttons centred on x 847 (y 230 to 420). The game prints every text on it.
//   "help.jpg"             the controls: arrows or W A S D fly, the mouse aims, the left button fires,
//                          the right button launches rockets, Escape or Space pauses.
// All three share the deep violet sky of the first stage with faint stars, so the cuts between them
// through the fader stay in one mood.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/baker/Lettering.h"
#include "tools/baker/Painter.h"
#include "tools/baker/Recipe.h"

namespace {

using baker::Colour;
using baker::Image;
using baker::TextMask;

constexpr int W = 1024, H = 768;

void Over(Colour& dst, Colour src, float a) {
    a = std::clamp(a * src.a, 0.0f, 1.0f);
    dst.r += (src.r - dst.r) * a;
    dst.g += (src.g - dst.g) * a;
    dst.b += (src.b - dst.b) * a;
}

// The night sky: violet at the top through deep blue, nebula veils and sparse stars.
void Sky(Image& image, float brightness) {
    image.Shade([&](float u, float v, Colour) {
        const float veil = baker::TileNoise(u * 1.3f, v, 5, 5, 311);
        const float glow = std::exp(-((u - 0.3f) * (u - 0.3f) * 6 + (v - 0.35f) * (v - 0.35f) * 9));
        Colour c = baker::Mix({0.10f, 0.05f, 0.18f, 1}, {0.02f, 0.03f, 0.09f, 1}, v);
        const float n = std::max(0.0f, veil - 0.45f) * 1.6f;
        c.r += 0.22f * n * glow + 0.05f * glow;
        c.g += 0.06f * n * glow;
        c.b += 0.28f * n * glow + 0.07f * glow;
        return Colour{c.r * brightness, c.g * brightness, c.b * brightness, 1};
    });
    for (int i = 0; i < 420; ++i) {
        const float x = baker::Hash01(i, 1, 97) * W, y = baker::Hash01(i, 2, 97) * H;
        const float b = 0.25f + 0.75f * std::pow(baker::Hash01(i, 3, 97), 3.0f);
        image.Disc(x, y, 0.6f + 1.1f * b, {0.85f, 0.88f, 1.0f, b * brightness}, 1.0f);
    }
}

// A darkened, softly bordered panel.
void Panel(Image& image, float x0, float y0, float x1, float y1) {
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
            Over(image.At(x, y), {0.01f, 0.01f, 0.03f, 1}, 0.62f);
    const Colour rim{0.95f, 0.82f, 0.6f, 0.55f};
    image.Line(x0, y0, x1, y0, 1.5f, rim);
    image.Line(x0, y1, x1, y1, 1.5f, rim);
    image.Line(x0, y0, x0, y1, 1.5f, rim);
    image.Line(x1, y0, x1, y1, 1.5f, rim);
    // Corner brackets a little brighter.
    const Colour bright{1.0f, 0.88f, 0.62f, 0.95f};
    for (int c = 0; c < 4; ++c) {
        const float x = c & 1 ? x1 : x0, y = c & 2 ? y1 : y0, dx = c & 1 ? -18.0f : 18.0f, dy = c & 2 ? -18.0f : 18.0f;
        image.Line(x, y, x + dx, y, 3.0f, bright);
        image.Line(x, y, x, y + dy, 3.0f, bright);
    }
}

enum class Align { Left, Centre };

// One line of lettering: top-lit gradient between `top` and `bottom` colours, a dark outline and a
// soft shadow. (x, y) is the left or centre of the line and the top of its ink. False when no face loads.
bool Letter(Image& image, const std::string& text, bool bold, float size, float x, float y, Align align, Colour top,
            Colour bottom, float outline = 2.5f) {
    constexpr int margin = 12;
    // A bar from the ascender to the descender goes first, so that every line's ink box has the
    // same top and bottom and lines of one row share their baseline; its columns are not painted.
    const TextMask bar = baker::RenderText("DejaVu Sans", bold, size, "|", margin, 0.02f * size);
    TextMask fill = baker::RenderText("DejaVu Sans", bold, size, "|" + text, margin, 0.02f * size);
    if (fill.Empty() || bar.Empty()) return false;
    const int skip = bar.width - margin + 1;
    for (int j = 0; j < fill.height; ++j)
        for (int i = 0; i < std::min(skip, fill.width); ++i)
            fill.coverage[static_cast<std::size_t>(j) * fill.width + i] = 0;
    x -= static_cast<float>(skip - margin) * (align == Align::Centre ? 0.5f : 1.0f);
    const TextMask edge = baker::Dilate(fill, outline);
    const TextMask shadow = baker::Dilate(fill, outline + 4.0f);
    const int left = static_cast<int>(align == Align::Centre ? x - fill.width / 2.0f : x - margin);
    const int upper = static_cast<int>(y) - margin;
    const float ink = static_cast<float>(fill.height - 2 * margin);
    for (int j = 0; j < fill.height; ++j)
        for (int i = 0; i < fill.width; ++i) {
            const int px = left + i, py = upper + j;
            if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height()) continue;
            Colour& c = image.At(px, py);
            const float s = shadow.At(i - 2, j - 3);
            Over(c, {0, 0, 0, 1}, 0.5f * s * s);
            Over(c, {0.04f, 0.02f, 0.06f, 1}, edge.At(i, j));
            const float t = std::clamp((j - margin) / std::max(1.0f, ink), 0.0f, 1.0f);
            Over(c, baker::Mix(top, bottom, t), fill.At(i, j));
        }
    return true;
}

const Colour Gold{1.0f, 0.93f, 0.7f, 1}, Amber{0.86f, 0.55f, 0.2f, 1};
const Colour Cream{1.0f, 0.97f, 0.9f, 1}, Sand{0.85f, 0.8f, 0.7f, 1};

}  // namespace

SKYVORN_RECIPE(LogoPicture) {
    Image image(W, H, {0, 0, 0, 1});
    // The emblem: a ring around a deep, stepped valley under a rising sun.
    const float cx = W / 2.0f, cy = 300;
    image.Shade([&](float u, float v, Colour c) {
        const float dx = u * W - cx, dy = v * H - cy, r = std::sqrt(dx * dx + dy * dy);
        const float halo = std::exp(-r * r / (2 * 170.0f * 170.0f));
        return Colour{c.r + 0.10f * halo, c.g + 0.05f * halo, c.b + 0.16f * halo, 1};
    });
    image.Disc(cx, cy, 128, {0.95f, 0.78f, 0.45f, 1}, 1.5f);
    image.Disc(cx, cy, 118, {0.07f, 0.04f, 0.12f, 1}, 1.5f);
    image.Disc(cx, cy + 10, 46, {1.0f, 0.72f, 0.3f, 1}, 2.0f);
    for (int y = static_cast<int>(cy) + 10; y < static_cast<int>(cy) + 120; ++y)
        for (int x = static_cast<int>(cx) - 120; x < static_cast<int>(cx) + 120; ++x) {
            const float dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy > 117.0f * 117.0f) continue;
            // Two mountain flanks falling into the deep between them.
            const float flank = std::fabs(dx) * 0.9f - 14.0f;
            const float ridge = 10.0f + 40.0f * std::fabs(std::sin(dx * 0.045f)) * 0.3f;
            if (dy > 120.0f - flank - ridge || dy > 92.0f) {
                const float t = std::clamp((dy - 10) / 110.0f, 0.0f, 1.0f);
                image.At(x, y) = baker::Mix({0.35f, 0.2f, 0.45f, 1}, {0.1f, 0.05f, 0.16f, 1}, t);
            }
        }
    bool ok = Letter(image, "HARROWDEEP", true, 86, cx, 470, Align::Centre, Gold, Amber, 3.0f);
    ok = Letter(image, "I N T E R A C T I V E", false, 26, cx, 580, Align::Centre, Cream, Sand) && ok;
    if (!ok) bake.Fail("harrowdeep_logo.jpg: no face for the lettering");
    bake.WriteImage("harrowdeep_logo.jpg", image, baker::Bakery::ImageFormat::Jpeg, true);
}

SKYVORN_RECIPE(MenuPicture) {
    Image image(W, H);
    Sky(image, 1.0f);
    bool ok = Letter(image, "SKYVORN", true, 78, 66, 40, Align::Left, Gold, Amber, 3.0f);
    ok = Letter(image, "wings over the nebula", false, 20, 70, 132, Align::Left, Cream, Sand) && ok;
    Panel(image, 50, 180, 710, 740);
    // The headings' rule, and the rule above the list's buttons.
    image.Line(62, 224, 654, 224, 1.5f, {0.95f, 0.82f, 0.6f, 0.6f});
    image.Line(62, 680, 654, 680, 1.5f, {0.95f, 0.82f, 0.6f, 0.45f});
    // The scroll rail between the arrows.
    image.Rect(679, 234, 685, 686, {0.6f, 0.55f, 0.7f, 0.35f});
    Panel(image, 760, 215, 934, 432);
    for (float y : {276.0f, 325.0f, 375.0f}) image.Line(780, y, 914, y, 1.0f, {0.95f, 0.82f, 0.6f, 0.35f});
    if (!ok) bake.Fail("menu.jpg: no face for the lettering");
    bake.WriteImage("menu.jpg", image, baker::Bakery::ImageFormat::Jpeg, true);
}

SKYVORN_RECIPE(HelpPicture) {
    Image image(W, H);
    Sky(image, 0.8f);
    Panel(image, 132, 120, 892, 660);
    bool ok = Letter(image, "HOW TO FLY", true, 56, W / 2.0f, 160, Align::Centre, Gold, Amber, 3.0f);
    struct Row {
        const char* keys;
        const char* action;
    } rows[] = {{"Arrow keys or W A S D", "fly"},
                {"Mouse", "aim"},
                {"Left mouse button", "fire the gun"},
                {"Right mouse button", "launch a rocket"},
                {"Escape or Space", "pause"}};
    float y = 270;
    for (const Row& row : rows) {
        ok = Letter(image, row.keys, true, 28, 200, y, Align::Left, Gold, Amber) && ok;
        ok = Letter(image, row.action, false, 28, 610, y, Align::Left, Cream, Sand) && ok;
        image.Line(200, y + 52, 840, y + 52, 1.0f, {0.95f, 0.82f, 0.6f, 0.25f});
        y += 66;
    }
    ok = Letter(image, "Click, or press Escape, Space or Return, to go back", false, 20, W / 2.0f, 610, Align::Centre,
                Cream, Sand) &&
         ok;
    if (!ok) bake.Fail("help.jpg: no face for the lettering");
    bake.WriteImage("help.jpg", image, baker::Bakery::ImageFormat::Jpeg, true);
}
