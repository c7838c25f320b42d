// "napisy.png": the stage's captions, 512 x 512 RGBA, stacked in horizontal strips drawn 500 design pixels wide.
//
//   rows (v)                 caption            drawn
//   0-89 (0-0.175)           GET READY          HUD, 100 high, fading out
//   90-179 (0.175-0.35)      STAGE CLEARED      HUD, 100 high, fading in
//   180-282 (0.35-0.552)     YOU ARE DOWN       HUD, 110 high, fading in
//   283-416 (0.552-0.814)    WARNING            HUD, 130 high, blinking; tinted red in boss phases
//   417-511 (0.814-1)        STAGE CLEAR        the stage-clear menu's title, 100 high
// White letters (tinted by the draw colour) with a dark outline and a soft shadow; clear texels are black, so that
// filtering at the letter edges darkens instead of haloing. Every caption keeps clear of its strip's edges.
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

struct Caption {
    const char* text;
    int row0, row1;   // the strip, texel rows [row0, row1)
    float capHeight;  // wanted letter height in texels
};
constexpr Caption kCaptions[] = {
    {"GET READY", 0, 90, 52},  {"STAGE CLEARED", 90, 180, 52}, {"YOU ARE DOWN", 180, 283, 58},
    {"WARNING", 283, 417, 74}, {"STAGE CLEAR", 417, 512, 50},
};
constexpr float kMaxWidth = 470;  // of 512: a margin either side
constexpr float kOutline = 3.5f, kShadow = 7.0f;
constexpr int kMargin = 10;  // room in the mask for the outline and the shadow

// "Over" compositing of a colour with the given coverage.
void Over(Colour& dst, Colour src, float a) {
    const float outA = a + dst.a * (1 - a);
    if (outA <= 0) return;
    dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
}

// The caption's letters at the size that gives the wanted height and fits the width.
TextMask Letters(const Caption& c) {
    const auto render = [&](float size) {
        return baker::RenderText("DejaVu Sans Condensed", true, size, c.text, kMargin, 0.05f * size);
    };
    const TextMask trial = render(100);
    if (trial.Empty()) return trial;
    const float inkWidth = static_cast<float>(trial.width - 2 * kMargin);
    const float inkHeight = static_cast<float>(trial.height - 2 * kMargin);
    const float size = 100 * std::min(c.capHeight / inkHeight, kMaxWidth / inkWidth);
    return render(size);
}

bool PaintCaption(Image& image, const Caption& c) {
    const TextMask fill = Letters(c);
    if (fill.Empty()) return false;
    const TextMask outline = baker::Dilate(fill, kOutline);
    const TextMask shadow = baker::Dilate(fill, kShadow);
    const int left = (image.Width() - fill.width) / 2;
    const int top = (c.row0 + c.row1 - fill.height) / 2;
    const int inkTop = kMargin, inkBottom = fill.height - kMargin;
    if (top + kMargin - kShadow < c.row0 + 1 || top + fill.height - kMargin + kShadow > c.row1 - 1) return false;
    const Colour dark{0.05f, 0.04f, 0.07f, 1};
    for (int y = 0; y < fill.height; ++y)
        for (int x = 0; x < fill.width; ++x) {
            Colour& px = image.At(left + x, top + y);
            // Soft shadow a little below the letters, then the outline, then the letters bright at the top and a
            // touch cooler towards their feet.
            const float s = shadow.At(x - 1, y - 2);
            Over(px, dark, 0.45f * s * s);
            Over(px, dark, outline.At(x, y));
            const float t = std::clamp(static_cast<float>(y - inkTop) / (inkBottom - inkTop), 0.0f, 1.0f);
            const Colour white{1.0f - 0.14f * t, 1.0f - 0.11f * t, 1.0f - 0.04f * t, 1};
            Over(px, white, fill.At(x, y));
        }
    return true;
}

}  // namespace

SKYVORN_RECIPE(CaptionTexture) {
    Image image(512, 512, {0, 0, 0, 0});
    for (const Caption& c : kCaptions)
        if (!PaintCaption(image, c))
            bake.Fail(std::string("caption \"") + c.text + "\" cannot be lettered in its strip");
    bake.WriteImage("napisy.png", image, baker::Bakery::ImageFormat::Png);
}
