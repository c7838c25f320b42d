// Signed-distance shapes for painting icons and sprites: negative inside, positive outside, in the units of
// the coordinates given (pixels of the cell being painted). Shapes combine with std::min (union) and
// std::max (intersection); Coverage turns a distance into an anti-aliased coverage.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/baker/Painter.h"

namespace play_shapes {

constexpr float kPi = 3.14159265f;

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Smooth(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Coverage of a pixel at signed distance d, with a one-pixel soft edge.
inline float Coverage(float d) { return Clamp01(0.5f - d); }

inline float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

inline float Ring(float x, float y, float cx, float cy, float r, float halfWidth) {
    return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth;
}

// Rectangle centred on (cx, cy) with half-sizes (hx, hy) and corner radius r.
inline float RoundBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
    const float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A line from (ax, ay) to (bx, by) with round caps of radius r.
inline float Capsule(float x, float y, float ax, float ay, float bx, float by, float r) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = Clamp01((px * dx + py * dy) / std::max(dx * dx + dy * dy, 1e-6f));
    return std::hypot(px - t * dx, py - t * dy) - r;
}

struct Pt {
    float x, y;
};

// Any simple polygon (exact distance, sign by the even-odd rule).
inline float Polygon(float x, float y, const std::vector<Pt>& p) {
    float d = 1e9f, sign = 1;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const float ex = p[j].x - p[i].x, ey = p[j].y - p[i].y, wx = x - p[i].x, wy = y - p[i].y;
        const float t = Clamp01((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-6f));
        d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
        const bool c1 = y >= p[i].y, c2 = y<p[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * d;
}

// A star of `points` points about (cx, cy), the first pointing up (-y), outer and inner radii.
inline std::vector<Pt> StarPoints(float cx, float cy, int points, float outer, float inner) {
    std::vector<Pt> p;
    for (int i = 0; i < points * 2; ++i) {
        const float a = kPi * i / points, r = (i % 2 == 0) ? outer : inner;
        p.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
    }
    return p;
}

// Paints one shape into a cell: a dark outline `outline` pixels wide around it, then its fill, over what is
// there already ("over" compositing with alpha). `fill` gives the colour at (x, y) inside the shape.
template <typename Dist, typename Fill>
void Layer(baker::Image& image, int x0, int y0, int x1, int y1, Dist dist, Fill fill, float outline,
           baker::Colour outlineColour = {0.08f, 0.05f, 0.03f, 1}) {
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            const float x = px + 0.5f - x0, y = py + 0.5f - y0;
            const float d = dist(x, y);
            const float outer = Coverage(d - outline), inner = Coverage(d);
            if (outer <= 0) continue;
            baker::Colour c = outlineColour;
            if (inner > 0) c = baker::Mix(c, fill(x, y, d), inner);
            const float a = outer * c.a;
            baker::Colour& dst = image.At(px, py);
            const float outA = a + dst.a * (1 - a);
            if (outA <= 0) continue;
            dst.r = (c.r * a + dst.r * dst.a * (1 - a)) / outA;
            dst.g = (c.g * a + dst.g * dst.a * (1 - a)) / outA;
            dst.b = (c.b * a + dst.b * dst.a * (1 - a)) / outA;
            dst.a = outA;
        }
}

}  // namespace play_shapes
