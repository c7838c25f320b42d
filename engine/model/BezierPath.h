// A 2D path of cubic Bezier segments sampled by distance travelled (measured in the lengths the
// creator gives each segment), with optional orientation keys sampled by time.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3dx9/D3DX9Math.h"

struct BezierSegment {
    D3DXVECTOR2 p0, p1, p2, p3;  // runs from p0 to p3
    float length;                // arc length, supplied by the creator
};

struct BezierKey {
    D3DXQUATERNION rotation;
    float time;  // keys are ordered by rising time
};

class BezierPath {
public:
    std::unique_ptr<BezierSegment[]> segments;  // null when there are none
    std::uint32_t segmentCount = 0;
    std::unique_ptr<BezierKey[]> keys;  // null when there are none
    std::uint32_t keyCount = 0;         // 0 or at least 2

    // Segments and keys start undefined; a key count below 2 gives a path without keys.
    BezierPath(std::uint32_t segmentCount, std::uint32_t keyCount);
    ~BezierPath();
    BezierPath(const BezierPath&) = delete;
    BezierPath& operator=(const BezierPath&) = delete;

    // Copies the four points and the length into segment `index`; an index out of range is ignored.
    void SetSegment(std::uint32_t index, const D3DXVECTOR2* p0, const D3DXVECTOR2* p1, const D3DXVECTOR2* p2,
                    const D3DXVECTOR2* p3, float length);
    // Key `index` gets the yaw-pitch-roll rotation and the time; an index out of range is ignored.
    void SetKey(std::uint32_t index, float yaw, float pitch, float roll, float time);

    // The point at `distance` along the path (outside the path the end segments' cubics extend).
    // A path without segments gives (0, 0).
    D3DXVECTOR2* PointAt(D3DXVECTOR2* out, float distance) const;
    // The orientation at `time`; identity on a path without keys.
    D3DXQUATERNION* RotationAt(D3DXQUATERNION* out, float time) const;
    // Makes the path tangent-continuous at joints whose ends lie within 1.0 on both axes.
    void Smooth();
};

// |a.x - b.x| <= tolerance and |a.y - b.y| <= tolerance.
bool PointsNear(D3DXVECTOR2 a, D3DXVECTOR2 b, float tolerance);
