/*
 * Checks 2D paths made of cubic segments, and rotations interpolated between timed keys. Positions
 * are looked up by distance: the segment lengths are added up to choose a segment, and the rest
 * divided by its length gives the cubic's parameter. Expected points come from the Bernstein form
 * written out here, and expected rotations from direct D3DX calls on the same keys. Segments and
 * keys have to be set before sampling, and Smooth changes control points in place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/BezierPath.h"

namespace {

D3DXVECTOR2 V(float x, float y) { return D3DXVECTOR2(x, y); }

void ExpectNear(const D3DXVECTOR2& a, const D3DXVECTOR2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

// Segment 0 from (0,0) to (100,0) (length 100), segment 1 from (100,0) to (100,50) (length 50),
// with control points off the line so that the parameter is visible.
class TwoSegmentPath : public ::testing::Test {
protected:
    // Two segments and no rotation keys.
    BezierPath path{2, 0};
    void SetUp() override {
        const D3DXVECTOR2 a0 = V(0, 0), a1 = V(30, 20), a2 = V(70, -20), a3 = V(100, 0);
        const D3DXVECTOR2 b0 = V(100, 0), b1 = V(120, 10), b2 = V(80, 40), b3 = V(100, 50);
        path.SetSegment(0, &a0, &a1, &a2, &a3, 100.0f);
        path.SetSegment(1, &b0, &b1, &b2, &b3, 50.0f);
    }
    D3DXVECTOR2 At(float d) const {
        D3DXVECTOR2 out;
        // PointAt fills out and also returns its address, so both ways of using the result are
        // covered.
        EXPECT_EQ(path.PointAt(&out, d), &out);
        return out;
    }
    // The cubic of segment 1 at parameter t, written out independently.
    static D3DXVECTOR2 Segment1(float t) {
        // The weights apply to b0 to b3 from SetUp. The y term for b0 is missing because b0.y is
        // 0.
        const float u = 1 - t;
        return V(u * u * u * 100 + 3 * u * u * t * 120 + 3 * u * t * t * 80 + t * t * t * 100,
                 3 * u * u * t * 10 + 3 * u * t * t * 40 + t * t * t * 50);
    }
};

TEST_F(TwoSegmentPath, SamplesByDistanceThroughTheRunningLengths) {
    ExpectNear(At(0), V(0, 0));
    ExpectNear(At(100), V(100, 0));  // t = 1 on segment 0, not t = 0 on segment 1
    // 125 - 100 leaves 25 of segment 1's 50 units, so t = 0.5 and the point is (100, 25).
    ExpectNear(At(125), Segment1(0.5f));
    ExpectNear(At(150), V(100, 50));
    // Inside segment 0: a quarter of the way is t = 0.25 (no arc-length re-parameterisation).
    const float t = 0.25f, u = 0.75f;
    // The result is (24.0625, 5.625). A straight line between the ends would give (25, 0), so the
    // control points clearly take part.
    ExpectNear(At(25),
               V(3 * u * u * t * 30 + 3 * u * t * t * 70 + t * t * t * 100, 3 * u * u * t * 20 - 3 * u * t * t * 20));
}

TEST_F(TwoSegmentPath, DistancesOutsideThePathExtendTheEndCubics) {
    // (200 - 100) / 50 gives t = 2; the parameter is not clamped to 1.
    ExpectNear(At(200), Segment1(2.0f));
    // -50 / 100 gives t = -0.5 on segment 0, and u = 1 - t.
    const float t = -0.5f, u = 1.5f;
    ExpectNear(At(-50),
               V(3 * u * u * t * 30 + 3 * u * t * t * 70 + t * t * t * 100, 3 * u * u * t * 20 - 3 * u * t * t * 20));
}

TEST_F(TwoSegmentPath, SetSegmentOutOfRangeChangesNothing) {
    const D3DXVECTOR2 z = V(9, 9);
    // With two segments, index 2 is the first invalid one.
    path.SetSegment(2, &z, &z, &z, &z, 1.0f);
    ExpectNear(At(150), V(100, 50));
    EXPECT_FLOAT_EQ(path.segments[1].length, 50.0f);
}

TEST(BezierPathTest, KeyCountBelowTwoGivesNoKeys) {
    BezierPath path(3, 1);
    EXPECT_EQ(path.keyCount, 0u);
    EXPECT_EQ(path.keys, nullptr);
    path.SetKey(0, 1.0f, 0.0f, 0.0f, 0.0f);  // ignored
    D3DXQUATERNION q;
    path.RotationAt(&q, 0.5f);
    // Without keys the rotation is the identity, whose w is 1.
    EXPECT_FLOAT_EQ(q.w, 1.0f);
    BezierPath empty(0, 0);
    EXPECT_EQ(empty.segments, nullptr);
    D3DXVECTOR2 p;
    // With no segments the point is set to the origin and not left unset.
    empty.PointAt(&p, 10.0f);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
}

TEST(BezierPathTest, RotationUsesSlerpAtTheEndsAndSquadInside) {
    BezierPath path(1, 4);
    // The first angle runs 0, 0.4, 1.6, 3.6 at times 0 to 3. The uneven steps make a squad curve
    // leave the plain slerp between two keys.
    for (int i = 0; i < 4; ++i) path.SetKey(i, 0.4f * i * i, 0.1f * i, 0.0f, float(i));
    const BezierKey* k = path.keys.get();
    D3DXQUATERNION got, want, a, b, c;

    path.RotationAt(&got, 0.5f);
    // Time 0.5 has no key before its interval, so squad lacks a neighbour and slerp is used. Time
    // 2.5 lacks one after it. The comparison is exact and relies on the same D3DX call with the
    // same inputs.
    D3DXQuaternionSlerp(&want, &k[0].rotation, &k[1].rotation, 0.5f);
    EXPECT_EQ(got, want);

    path.RotationAt(&got, 2.5f);
    D3DXQuaternionSlerp(&want, &k[2].rotation, &k[3].rotation, 0.5f);
    EXPECT_EQ(got, want);

    path.RotationAt(&got, 1.5f);
    // Between keys 1 and 2 there is a neighbour on both sides, so all four keys shape the curve.
    D3DXQuaternionSquadSetup(&a, &b, &c, &k[0].rotation, &k[1].rotation, &k[2].rotation, &k[3].rotation);
    D3DXQuaternionSquad(&want, &k[1].rotation, &a, &b, &c, 0.5f);
    EXPECT_EQ(got, want);
    D3DXQUATERNION slerped;
    D3DXQuaternionSlerp(&slerped, &k[1].rotation, &k[2].rotation, 0.5f);
    EXPECT_NE(got, slerped);  // the keys were chosen so that the two differ

    // Past the last key at time 3 the rotation holds that key's value.
    path.RotationAt(&got, 4.0f);
    EXPECT_EQ(got, k[3].rotation);
}

TEST(BezierPathTest, SmoothMirrorsTheInnerControlPointsAtCloseJoints) {
    BezierPath path(3, 0);
    const D3DXVECTOR2 p[] = {V(-30, 0), V(-20, 0), V(-10, 0), V(0, 0),   V(0, 0),   V(0, 10),
                             V(0, 20),  V(0, 30),  V(5, 30),  V(10, 40), V(20, 40), V(30, 40)};
    path.SetSegment(0, &p[0], &p[1], &p[2], &p[3], 30.0f);
    path.SetSegment(1, &p[4], &p[5], &p[6], &p[7], 30.0f);
    path.SetSegment(2, &p[8], &p[9], &p[10], &p[11], 30.0f);  // 5 units from segment 1's end
    path.Smooth();
    // Around the joint (0,0) the control points were (-10,0) and (0,10). Half their difference is
    // (5,5), which is taken off the joint on one side and added on the other, so the tangent no
    // longer breaks there.
    ExpectNear(path.segments[0].p2, V(-5, -5));
    ExpectNear(path.segments[1].p1, V(5, 5));
    // The second joint has a gap of 5 units and does not count as closed, so the control points on
    // both sides keep their values.
    ExpectNear(path.segments[1].p2, V(0, 20));
    ExpectNear(path.segments[2].p1, V(10, 40));
    // Smoothing bends the curve but leaves the stored length as it was given.
    EXPECT_FLOAT_EQ(path.segments[0].length, 30.0f);
}

TEST(BezierPathTest, PointsNearIsInclusivePerAxis) {
    // The points are about 1.41 apart, yet each axis differs by exactly the limit, and that still
    // counts as near.
    EXPECT_TRUE(PointsNear(V(0, 0), V(1, 1), 1.0f));
    EXPECT_FALSE(PointsNear(V(0, 0), V(1.5f, 0), 1.0f));
    EXPECT_FALSE(PointsNear(V(0, 0), V(0, -1.01f), 1.0f));
}

}  // namespace
