// A closed outline on the play plane (x, z) with its bounding box, and the three hit tests:
// point inside, circle touching, polygon touching. An outline of n corners is stored closed, as
// n + 1 points whose last repeats the first.
#pragma once

#include <cstdint>
#include <vector>

struct PolygonPoint {
    float x = 0.0f;
    float z = 0.0f;
};

class Polygon {
public:
    // A reset box is inverted so that the first stored point sets it.
    float minX = 1000.0f;
    float minZ = 1000.0f;
    float maxX = -1000.0f;
    float maxZ = -1000.0f;
    std::vector<PolygonPoint> points;
    std::int32_t count = 0;

    explicit Polygon(std::int32_t count);

    void ResetBox();
    // Stores the point and widens the box. An index outside the points is ignored.
    void SetPoint(std::int32_t index, float x, float z);

    // Crossing-number test; a point on the box edge passes the box reject.
    bool ContainsPoint(float x, float z) const;
    // Does the circle touch the outline or lie inside it (distances strictly below r).
    bool IntersectsCircle(float cx, float cz, float r) const;
    // Do the two outlines touch: a corner of one inside the other, or two edges crossing.
    bool IntersectsPolygon(const Polygon* other) const;
};

// Do the segments p + t·dp and q + s·dq cross with both parameters strictly inside (0, 1)?
// Parallel segments count as not crossing.
bool SegmentsCross(float px, float pz, float dpx, float dpz, float qx, float qz, float dqx, float dqz);
