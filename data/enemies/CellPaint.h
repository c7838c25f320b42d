// Small painting helpers shared by the enemy atlases: cells of the 8 x 8 layout (data/enemies/EnemyAtlas.h)
// painted with a function of the cell's own (u, v), soft seams, folds for patterns symmetric in u, and
// brushed metal.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "data/enemies/EnemyAtlas.h"
#include "tools/baker/Painter.h"

namespace cellpaint {

using baker::Colour;
constexpr float kPi = 3.14159265f;

inline Colour Scale(Colour c, float s) { return {c.r * s, c.g * s, c.b * s, 1}; }
inline float Noise(float u, float v, int period, std::uint32_t seed) { return baker::TileNoise(u, v, period, 4, seed); }
inline float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// 1 on a line of `width` (in cell units) at `at`, soft over a texel of a 64-pixel cell.
inline float Seam(float x, float at, float width, float texel = 1.0f / 64) {
    return 1.0f - Smooth(width * 0.5f, width * 0.5f + texel, std::fabs(x - at));
}
// Distance of u from the middle, for patterns symmetric in u.
inline float Fold(float u) { return std::fabs(u - 0.5f); }

// Paints the cells (column, row, width, height) with fn(u, v) over their whole area.
template <typename Fn>
void Paint(baker::Image& image, int column, int row, int width, int height, Fn fn) {
    const float s = 1.0f / kEnemyAtlasCells;
    image.ShadeRect(column * s, row * s, (column + width) * s, (row + height) * s,
                    [&](float u, float v, Colour) { return fn(u, v); });
}

// Brushed metal: a slow mottle and fine streaks along u.
inline Colour Metal(Colour base, float u, float v, std::uint32_t seed, float amount = 1.0f) {
    const float mottle = Noise(u, v, 3, seed) - 0.5f, streak = Noise(u * 0.25f, v, 16, seed + 1) - 0.5f;
    return Scale(base, 1.0f + amount * (0.16f * mottle + 0.08f * streak));
}

}  // namespace cellpaint
