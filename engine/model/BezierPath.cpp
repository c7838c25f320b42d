/*
 * Keeps cubic segments and timed rotations in two separate arrays and samples each on its own:
 * position by walking the segment lengths, rotation by walking the key times. The constructor
 * fixes the array sizes, and the setters must fill them before sampling or smoothing. Smoothing
 * edits control points in place and leaves the lengths alone.
 */
#include "engine/model/BezierPath.h"

#include <cmath>

BezierPath::BezierPath(std::uint32_t segmentCount, std::uint32_t keyCount) {
    if (segmentCount > 0) {
        segments.reset(new BezierSegment[segmentCount]);  // left undefined until set
        this->segmentCount = segmentCount;
    }
    // A single key leaves nothing to interpolate, so keyCount stays 0 and RotationAt gives
    // identity.
    if (keyCount >= 2) {
        keys.reset(new BezierKey[keyCount]);
        this->keyCount = keyCount;
    }
}

BezierPath::~BezierPath() = default;

void BezierPath::SetSegment(std::uint32_t index, const D3DXVECTOR2* p0, const D3DXVECTOR2* p1, const D3DXVECTOR2* p2,
                            const D3DXVECTOR2* p3, float length) {
    if (index >= segmentCount) return;
    BezierSegment& s = segments[index];
    s.p0 = *p0;
    s.p1 = *p1;
    s.p2 = *p2;
    s.p3 = *p3;
    s.length = length;
}

void BezierPath::SetKey(std::uint32_t index, float yaw, float pitch, float roll, float time) {
    if (index >= keyCount) return;
    D3DXQuaternionRotationYawPitchRoll(&keys[index].rotation, yaw, pitch, roll);
    keys[index].time = time;
}

D3DXVECTOR2* BezierPath::PointAt(D3DXVECTOR2* out, float distance) const {
    if (segmentCount == 0) {
        *out = D3DXVECTOR2(0.0f, 0.0f);
        return out;
    }
    std::uint32_t i = 0;
    float total = segments[0].length;
    while (distance > total && i + 1 < segmentCount) {
        ++i;
        total += segments[i].length;
    }
    const BezierSegment& s = segments[i];
    // With lengths 10 and 20, distance 15 stops at segment 1 with total 30, so t is (15 - 30 + 20)
    // / 20 = 0.25.
    const float t = (distance - total + s.length) / s.length;
    const float u = 1.0f - t;
    const float b0 = u * u * u;
    const float b1 = 3.0f * u * u * t;
    const float b2 = 3.0f * u * t * t;
    const float b3 = t * t * t;
    out->x = b0 * s.p0.x + b1 * s.p1.x + b2 * s.p2.x + b3 * s.p3.x;
    out->y = b0 * s.p0.y + b1 * s.p1.y + b2 * s.p2.y + b3 * s.p3.y;
    return out;
}

D3DXQUATERNION* BezierPath::RotationAt(D3DXQUATERNION* out, float time) const {
    if (keyCount < 2) {
        D3DXQuaternionIdentity(out);
        return out;
    }
    std::uint32_t i = 0;
    // The bound is tested after each step, before the next key is read; a time past the last key
    // gives the last rotation.
    while (time > keys[i + 1].time) {
        ++i;
        if (i + 1 >= keyCount) {
            *out = keys[keyCount - 1].rotation;
            return out;
        }
    }
    const float s = (time - keys[i].time) / (keys[i + 1].time - keys[i].time);
    // Squad needs a neighbouring key on both sides of the interval, so the first and last
    // intervals use slerp.
    if (i > 0 && i + 2 < keyCount) {
        D3DXQUATERNION a, b, c;
        D3DXQuaternionSquadSetup(&a, &b, &c, &keys[i - 1].rotation, &keys[i].rotation, &keys[i + 1].rotation,
                                 &keys[i + 2].rotation);
        D3DXQuaternionSquad(out, &keys[i].rotation, &a, &b, &c, s);
    } else {
        D3DXQuaternionSlerp(out, &keys[i].rotation, &keys[i + 1].rotation, s);
    }
    return out;
}

void BezierPath::Smooth() {
    for (std::uint32_t i = 1; i < segmentCount; ++i) {
        BezierSegment& before = segments[i - 1];
        BezierSegment& after = segments[i];
        if (!PointsNear(before.p3, after.p0, 1.0f)) continue;
        const D3DXVECTOR2 d1 = before.p2 - before.p3;
        const D3DXVECTOR2 d2 = after.p1 - after.p0;
        // The two handles end up equal and opposite about the joint: offsets (-4, 0) and (2, 0)
        // become (-3, 0) and (3, 0).
        before.p2 = before.p3 + (d1 - d2) * 0.5f;
        after.p1 = after.p0 + (d2 - d1) * 0.5f;
    }
}

bool PointsNear(D3DXVECTOR2 a, D3DXVECTOR2 b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}
