/*
 * Turns a constant table of control points into a newly allocated Bezier path whose segments all
 * take the same time.
 */
#include "projects/game/content/WavePaths.h"

#include "engine/model/BezierPath.h"

namespace content {

std::unique_ptr<BezierPath> MakePath(const PathSegment* segments, std::uint32_t count, float seconds, bool mirror) {
    auto path = std::make_unique<BezierPath>(count, 0);
    // Only x changes sign: (120, 300) becomes (-120, 300), so one table serves both sides.
    const float sign = mirror ? -1.0f : 1.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        D3DXVECTOR2 p[4];
        for (int k = 0; k < 4; ++k) p[k] = D3DXVECTOR2(sign * segments[i].points[k][0], segments[i].points[k][1]);
        path->SetSegment(i, &p[0], &p[1], &p[2], &p[3], seconds);
    }
    return path;
}

}  // namespace content
