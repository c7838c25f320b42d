/*
 * Builds an outline point by point and tests it against a point, a circle or another outline.
 * Storing points also grows the box, which each test uses to reject distant shapes before the
 * costlier loops. The circle and polygon tests look for corners inside first and compare edges
 * last, relying on the closing point to supply the final edge.
 */
#include "projects/game/objects/Polygon.h"

Polygon::Polygon(std::int32_t count) : points(count > 0 ? count : 0), count(count > 0 ? count : 0) {}

// Storing points only ever widens the box, so an outline that moves needs this before its points
// are rewritten; the points themselves stay.
void Polygon::ResetBox() {
    minX = 1000.0f;
    minZ = 1000.0f;
    maxX = -1000.0f;
    maxZ = -1000.0f;
}

void Polygon::SetPoint(std::int32_t index, float x, float z) {
    if (index < 0 || index >= count) return;
    points[index] = {x, z};
    if (x > maxX) maxX = x;
    if (x < minX) minX = x;
    if (z > maxZ) maxZ = z;
    if (z < minZ) minZ = z;
}

bool Polygon::ContainsPoint(float x, float z) const {
    if (count <= 0) return false;
    if (x < minX || x > maxX || z < minZ || z > maxZ) return false;
    bool inside = false;
    float xold = points[count - 1].x;
    float zold = points[count - 1].z;
    for (std::int32_t i = 0; i < count; ++i) {
        const float xnew = points[i].x;
        const float znew = points[i].z;
        float x1, z1, x2, z2;
        if (xnew > xold) {
            x1 = xold;
            z1 = zold;
            x2 = xnew;
            z2 = znew;
        } else {
            x1 = xnew;
            z1 = znew;
            x2 = xold;
            z2 = zold;
        }
        // Counts edges above the point in z. The half-open x range gives a corner shared by two
        // edges to just one of them and skips vertical edges. As x2 > x1 here, multiplying
        // replaces the slope division. In a square from 0 to 10, point (5, 5) gives 50 < 0 for the
        // bottom edge and -50 < 0 for the top: one flip, inside.
        if ((xnew < x) == (x <= xold) && (z - z1) * (x2 - x1) < (z2 - z1) * (x - x1)) inside = !inside;
        xold = xnew;
        zold = znew;
    }
    return inside;
}

bool Polygon::IntersectsCircle(float cx, float cz, float r) const {
    if (cx - r >= maxX || cx + r <= minX || cz - r >= maxZ || cz + r <= minZ) return false;
    const float r2 = r * r;
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        const float dx = points[i].x - cx;
        const float dz = points[i].z - cz;
        if (dx * dx + dz * dz < r2) return true;
    }
    // Catches a circle lying wholly within the outline, out of reach of every corner and edge.
    if (ContainsPoint(cx, cz)) return true;
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        const float ax = points[i].x - cx;
        const float az = points[i].z - cz;
        const float dx = points[i + 1].x - points[i].x;
        const float dz = points[i + 1].z - points[i].z;
        const float lengthSquared = dz * dz + dx * dx;
        if (lengthSquared == 0.0f) continue;  // a zero-length edge has no nearest interior point
        // Places the centre's nearest point along the edge; the ends were covered by the corner
        // loop. With a = (-3, 4), d = (10, 0), t is 0.3 and the nearest offset (0, 4), so radius 5
        // hits though the corner at distance 5 does not.
        const float t = (-(az * dz) - ax * dx) / lengthSquared;
        if (!(t > 0.0f && t < 1.0f)) continue;
        const float ex = ax + t * dx;
        const float ez = az + t * dz;
        if (ex * ex + ez * ez < r2) return true;
    }
    return false;
}

bool SegmentsCross(float px, float pz, float dpx, float dpz, float qx, float qz, float dqx, float dqz) {
    // p + t·dp = q + s·dq; both sides crossed with dq and with dp give t and s over the same
    // denominator dp × dq, which is zero for parallel segments.
    const float denominator = dpx * dqz - dpz * dqx;
    if (denominator == 0.0f) return false;
    const float wx = qx - px;
    const float wz = qz - pz;
    const float s = (wx * dpz - wz * dpx) / denominator;
    if (!(s > 0.0f && s < 1.0f)) return false;
    const float t = (wx * dqz - wz * dqx) / denominator;
    return t > 0.0f && t < 1.0f;
}

bool Polygon::IntersectsPolygon(const Polygon* other) const {
    if (!other) return false;
    const Polygon& a = *this;
    const Polygon& b = *other;
    if (!(b.minX < a.maxX && a.minX < b.maxX && b.minZ < a.maxZ && a.minZ < b.maxZ)) return false;
    for (std::int32_t i = 0; i + 1 < a.count; ++i) {
        if (b.ContainsPoint(a.points[i].x, a.points[i].z)) return true;
    }
    for (std::int32_t j = 0; j + 1 < b.count; ++j) {
        if (a.ContainsPoint(b.points[j].x, b.points[j].z)) return true;
    }
    // Two bars laid as a plus sign overlap with no corner inside the other, so edges must be
    // compared too.
    for (std::int32_t i = 0; i + 1 < a.count; ++i) {
        const PolygonPoint& p = a.points[i];
        const float dax = a.points[i + 1].x - p.x;
        const float daz = a.points[i + 1].z - p.z;
        for (std::int32_t j = 0; j + 1 < b.count; ++j) {
            const PolygonPoint& q = b.points[j];
            const float dbx = b.points[j + 1].x - q.x;
            const float dbz = b.points[j + 1].z - q.z;
            if (SegmentsCross(p.x, p.z, dax, daz, q.x, q.z, dbx, dbz)) return true;
        }
    }
    return false;
}
