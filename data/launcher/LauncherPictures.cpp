// The launcher's two pictures, bound into the resource library vorna_res.so (not read from the
// archive): "launcher\picture.bmp", the whole 500 x 500 window with its four buttons unlit and the
// web-link strip, and "launcher\highlights.bmp", a sheet holding the buttons lit. The layout is
// fixed by the launcher:
//   button    picture (x, y, w, h)    lit look on the sheet
//   PLAY      169, 185, 159, 41        100, 0
//   OPTIONS   179, 245, 139, 41        110, 60
//   README    159, 305, 179, 41        90, 120
//   EXIT      199, 365, 99, 41         130, 180
//   web strip x 50-447, y 456-484
// Both are uncompressed 32-bit BMP files, rows bottom up.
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

struct Button {
    const char* label;
    int x, y, width, height;
    int sheetX, sheetY;
};
constexpr Button kButtons[] = {
    {"PLAY", 169, 185, 159, 41, 100, 0},
    {"OPTIONS", 179, 245, 139, 41, 110, 60},
    {"README", 159, 305, 179, 41, 90, 120},
    {"EXIT", 199, 365, 99, 41, 130, 180},
};
constexpr int kSize = 500;
constexpr int kSheetWidth = 280, kSheetHeight = 230;

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

std::vector<std::uint8_t> EncodeBmp(const Image& image) {
    const int w = image.Width(), h = image.Height();
    const auto imageBytes = static_cast<std::uint32_t>(w * h * 4);
    std::vector<std::uint8_t> out = {'B', 'M'};
    Put(out, 54 + imageBytes, 4);
    Put(out, 0, 4);
    Put(out, 54, 4);
    Put(out, 40, 4);
    Put(out, static_cast<std::uint32_t>(w), 4);
    Put(out, static_cast<std::uint32_t>(h), 4);
    Put(out, 1, 2);
    Put(out, 32, 2);
    Put(out, 0, 4);
    Put(out, imageBytes, 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const Colour& c = image.At(x, y);
            out.push_back(Byte(c.b));
            out.push_back(Byte(c.g));
            out.push_back(Byte(c.r));
            out.push_back(0);
        }
    }
    return out;
}

void Over(Colour& dst, Colour src, float a) {
    a = std::clamp(a, 0.0f, 1.0f);
    dst.r += (src.r - dst.r) * a;
    dst.g += (src.g - dst.g) * a;
    dst.b += (src.b - dst.b) * a;
}

// Letters centred on (cx, cy), `capHeight` pixels high, with a dark rim.
void Letter(Image& image, const std::string& text, float capHeight, float cx, float cy, Colour colour,
            baker::Bakery& bake) {
    TextMask mask = baker::RenderText("DejaVu Sans Condensed", true, capHeight * 1.38f, text, 4, 0.06f * capHeight);
    if (mask.Empty()) {
        bake.Fail("no face for the launcher's lettering");
        return;
    }
    const TextMask rim = baker::Dilate(mask, 1.6f);
    const int left = static_cast<int>(cx - mask.width / 2.0f), top = static_cast<int>(cy - mask.height / 2.0f);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const int px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height()) continue;
            Over(image.At(px, py), {0.03f, 0.02f, 0.06f, 1}, 0.8f * rim.At(x, y));
            Over(image.At(px, py), colour, mask.At(x, y));
        }
    }
}

// A button plate at (x, y) on `image`: a rounded bar with a bevel, lit or not, and its label.
void PaintButton(Image& image, const Button& b, int x, int y, bool lit, baker::Bakery& bake) {
    const float radius = 12.0f;
    for (int j = 0; j < b.height; ++j) {
        for (int i = 0; i < b.width; ++i) {
            const float dx = std::max({radius - i - 0.5f, i + 0.5f - (b.width - radius), 0.0f});
            const float dy = std::max({radius - j - 0.5f, j + 0.5f - (b.height - radius), 0.0f});
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > radius) continue;
            const float edge = std::clamp(radius - d, 0.0f, 1.0f);
            const float t = (j + 0.5f) / b.height;
            Colour plate = lit ? Colour{0.55f + 0.35f * (1 - t), 0.30f + 0.30f * (1 - t), 0.85f, 1}
                               : Colour{0.14f + 0.10f * (1 - t), 0.10f + 0.06f * (1 - t), 0.26f + 0.10f * (1 - t), 1};
            if (d > radius - 2.0f) plate = lit ? Colour{1.0f, 0.92f, 0.70f, 1} : Colour{0.42f, 0.36f, 0.62f, 1};
            Over(image.At(x + i, y + j), plate, edge);
        }
    }
    const Colour text = lit ? Colour{1.0f, 1.0f, 0.94f, 1} : Colour{0.80f, 0.78f, 0.92f, 1};
    Letter(image, b.label, 17.0f, x + b.width / 2.0f, y + b.height / 2.0f, text, bake);
}

// The night sky behind everything, without lettering or buttons.
Image PaintSky() {
    Image image(kSize, kSize);
    image.Shade([](float u, float v, Colour) {
        const float n = baker::TileNoise(u, v, 4, 5, 0x51A7u);
        const float glow = std::exp(-((u - 0.5f) * (u - 0.5f) + (v - 0.28f) * (v - 0.28f)) * 9.0f);
        return Colour{0.04f + 0.22f * n * n + 0.30f * glow, 0.02f + 0.08f * n + 0.12f * glow,
                      0.10f + 0.30f * n + 0.34f * glow, 1};
    });
    // A scatter of stars.
    std::uint32_t seed = 0x9E3779B9u;
    for (int k = 0; k < 160; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const float x = static_cast<float>(seed % kSize);
        seed = seed * 1664525u + 1013904223u;
        const float y = static_cast<float>(seed % kSize);
        image.Disc(x, y, 0.6f + (seed >> 28) / 12.0f, {0.9f, 0.9f, 1.0f, 0.8f});
    }
    return image;
}

Image PaintPicture(const Image& sky, baker::Bakery& bake) {
    Image image = sky;
    Letter(image, "SKYVORN", 58.0f, kSize / 2.0f, 100.0f, {0.98f, 0.90f, 1.0f, 1}, bake);
    for (const Button& b : kButtons) PaintButton(image, b, b.x, b.y, false, bake);
    image.Rect(50, 456, 448, 485, {0.10f, 0.07f, 0.20f, 0.85f});
    Letter(image, "SKYVORN ON THE WEB", 12.0f, kSize / 2.0f, 470.0f, {0.70f, 0.80f, 1.0f, 1}, bake);
    return image;
}

// Each lit button on the sky it covers in the picture, so that its corners match when it is drawn.
Image PaintHighlights(const Image& sky, baker::Bakery& bake) {
    Image sheet(kSheetWidth, kSheetHeight, {0.06f, 0.04f, 0.12f, 1});
    for (const Button& b : kButtons) {
        for (int j = 0; j < b.height; ++j)
            for (int i = 0; i < b.width; ++i) sheet.At(b.sheetX + i, b.sheetY + j) = sky.At(b.x + i, b.y + j);
        PaintButton(sheet, b, b.sheetX, b.sheetY, true, bake);
    }
    return sheet;
}

}  // namespace

SKYVORN_RECIPE(LauncherPictures) {
    const Image sky = PaintSky();
    bake.Write("launcher\\picture.bmp", EncodeBmp(PaintPicture(sky, bake)));
    bake.Write("launcher\\highlights.bmp", EncodeBmp(PaintHighlights(sky, bake)));
}
