// The flight paths of the stage content's path waves: Bezier paths built from constant tables of
// control points.
#pragma once

#include <cstdint>
#include <memory>

class BezierPath;

namespace content {

// One cubic segment: start, two control points and end, each (x, z).
struct PathSegment {
    float points[4][2];
};

// A path of `count` segments of `seconds` each; `mirror` turns every point to -x.
std::unique_ptr<BezierPath> MakePath(const PathSegment* segments, std::uint32_t count, float seconds, bool mirror);

}  // namespace content
