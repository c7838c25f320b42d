// Noise for the baked sky and floor pictures (the nebula's, the storm's, the swamp's): smooth value
// noise that tiles over the unit square with periods of its own in u and v (so that streaks can run
// along one axis), summed over octaves.
#pragma once

#include <cmath>
#include <cstdint>

#include "tools/baker/Painter.h"

namespace nebula_art {

// Value noise in 0..1 with `periodU` x `periodV` cells at the first octave, each further octave twice
// as fine and half as strong; tileable over the unit square.
inline float StreakNoise(float u, float v, int periodU, int periodV, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        const int pu = periodU << o, pv = periodV << o;
        const float x = u * pu, y = v * pv;
        const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
        const float fx = x - xi, fy = y - yi;
        auto corner = [&](int cx, int cy) {
            return baker::Hash01(static_cast<std::uint32_t>(((cx % pu) + pu) % pu),
                                 static_cast<std::uint32_t>(((cy % pv) + pv) % pv),
                                 seed + static_cast<std::uint32_t>(o) * 7919u);
        };
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const float top = corner(xi, yi) + (corner(xi + 1, yi) - corner(xi, yi)) * sx;
        const float bottom = corner(xi, yi + 1) + (corner(xi + 1, yi + 1) - corner(xi, yi + 1)) * sx;
        sum += (top + (bottom - top) * sy) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

inline float Smooth(float edge0, float edge1, float x) {
    const float t = std::fmin(1.0f, std::fmax(0.0f, (x - edge0) / (edge1 - edge0)));
    return t * t * (3 - 2 * t);
}

// The fractional part, also for negative values (for wrapping positions onto a tile).
inline float Wrap(float x) { return x - std::floor(x); }

}  // namespace nebula_art
