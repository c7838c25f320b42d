// Lettering for textures: one line of text rendered by FreeType (the face found by fontconfig) into a coverage
// mask, and masks grown for outlines and shadows. Recipes compose captions from these.
#pragma once

#include <string>
#include <vector>

namespace baker {

struct TextMask {
    int width = 0, height = 0;
    std::vector<float> coverage;  // 0..1, rows from the top

    bool Empty() const { return coverage.empty(); }
    float At(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : coverage[static_cast<std::size_t>(y) * width + x];
    }
};

// Renders `text` (ASCII) in the fontconfig `family` ("DejaVu Sans"), bold or regular, at `pixelSize` pixels to the
// em, with `tracking` extra pixels between letters. The mask is cropped to the ink and padded by `margin` on every
// side. Empty when no face could be loaded.
TextMask RenderText(const std::string& family, bool bold, float pixelSize, const std::string& text, int margin,
                    float tracking = 0);

// The mask grown by `radius` pixels: each pixel takes the largest coverage within the disc around it, with a
// one-pixel soft rim.
TextMask Dilate(const TextMask& mask, float radius);

}  // namespace baker
