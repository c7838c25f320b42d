#include "projects/game/objects/Polygon.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

// A closed outline: the corners, then the first again.
Polygon Outline(std::initializer_list<std::pair<float, float>> corners) {
    Polygon polygon(static_cast<std::int32_t>(corners.size()) + 1);
    std::int32_t i = 0;
    for (const auto& [x, z] : corners) polygon.SetPoint(i++, x, z);
    polygon.SetPoint(i, corners.begin()->first, corners.begin()->second);
    return polygon;
}

Polygon Box(float x0, float z0, float x1, float z1) { return Outline({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}); }

TEST(PolygonTest, NewPolygonHasTheResetBoxAndTheFirstPointSetsIt) {
    Polygon polygon(2);
    EXPECT_EQ(polygon.minX, 1000.0f);
    EXPECT_EQ(polygon.maxX, -1000.0f);
    polygon.SetPoint(0, 3.0f, -4.0f);
    EXPECT_EQ(polygon.minX, 3.0f);
    EXPECT_EQ(polygon.maxX, 3.0f);
    EXPECT_EQ(polygon.minZ, -4.0f);
    EXPECT_EQ(polygon.maxZ, -4.0f);
    polygon.SetPoint(5, 100.0f, 100.0f);  // outside the points: ignored
    EXPECT_EQ(polygon.maxX, 3.0f);
}

TEST(PolygonTest, ContainsPointFollowsTheCrossingRule) {
    const Polygon box = Box(0, 0, 10, 10);
    const Polygon triangle = Outline({{0, 0}, {10, 0}, {0, 10}});
    struct Case {
        const Polygon* polygon;
        float x, z;
        bool inside;
    } cases[] = {
        {&box, 5, 5, true},
        {&box, -0.01f, 5, false},  // rejected by the box
        {&box, 10.01f, 5, false},
        {&box, 5, 10.01f, false},
        // On the box edge the point passes the reject step and the crossing rule decides: the
        // half-open tests (x equal to xold counts as x <= xold) take the right and bottom edges
        // in and leave the left and top edges out, so adjoining outlines never both claim a point.
        {&box, 0, 5, false},
        {&box, 10, 5, true},
        {&box, 5, 0, true},
        {&box, 5, 10, false},
        {&box, 0, 0, false},
        {&box, 10, 0, true},
        {&box, 10, 10, false},
        {&box, 0, 10, false},
        {&triangle, 2, 2, true},
        {&triangle, 6, 6, false},  // inside the box, outside the hypotenuse
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.polygon->ContainsPoint(c.x, c.z), c.inside) << c.x << ", " << c.z;
    }
}

TEST(PolygonTest, IntersectsCircleAtItsEdges) {
    const Polygon box = Box(0, 0, 10, 10);
    struct Case {
        float cx, cz, r;
        bool touches;
        const char* what;
    } cases[] = {
        {-5, 5, 5, false, "box of the circle only touches the polygon's box (cx + r == minX)"},
        {-4.99f, 5, 5, true, "edge within r"},
        {5, 5, 1, true, "centre inside, no corner or edge within r"},
        {-3, -4, 5, false, "corner at exactly r"},
        {-3, -3.99f, 5, true, "corner just within r"},
        {5, 15, 5, false, "box of the circle only touches from above"},
        {5, 14.9f, 5, true, "edge within r above"},
        {20, 20, 3, false, "far away"},
    };
    for (const Case& c : cases) EXPECT_EQ(box.IntersectsCircle(c.cx, c.cz, c.r), c.touches) << c.what;
}

TEST(PolygonTest, IntersectsPolygonCases) {
    const Polygon box = Box(0, 0, 10, 10);
    struct Case {
        Polygon other;
        bool touches;
        const char* what;
    } cases[] = {
        {Box(10, 0, 20, 10), false, "boxes sharing only an edge"},
        {Box(0, 10, 10, 20), false, "boxes sharing only the top edge"},
        {Box(5, 5, 15, 15), true, "a corner inside"},
        {Box(2, 2, 8, 8), true, "wholly inside"},
        {Box(-5, -5, 15, 15), true, "wholly around"},
        {Box(20, 20, 30, 30), false, "apart"},
        {Box(-5, 3, 15, 7), true, "a bar straight across, no corner inside either"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.IntersectsPolygon(&c.other), c.touches) << c.what;
        EXPECT_EQ(c.other.IntersectsPolygon(&box), c.touches) << c.what << " (other way round)";
    }
}

// Two bars crossing like a "+": no corner of either lies inside the other, so only the edge
// test can find the overlap, and the crossings are between horizontal and vertical edges.
TEST(PolygonTest, PlusShapedOverlapIsFoundBothWays) {
    const Polygon wide = Box(-10, -1, 10, 1);
    const Polygon tall = Box(-1, -10, 1, 10);
    EXPECT_TRUE(wide.IntersectsPolygon(&tall));
    EXPECT_TRUE(tall.IntersectsPolygon(&wide));
    // Rotated a little, so that no edge is axis-aligned.
    const Polygon slanted = Outline({{-10, -1.5f}, {10, -0.5f}, {10, 1.5f}, {-10, 0.5f}});
    EXPECT_TRUE(slanted.IntersectsPolygon(&tall));
    EXPECT_TRUE(tall.IntersectsPolygon(&slanted));
}

TEST(PolygonTest, SegmentsCrossStrictlyInside) {
    EXPECT_TRUE(SegmentsCross(0, 0, 10, 0, 5, -5, 0, 10));    // horizontal across vertical
    EXPECT_FALSE(SegmentsCross(0, 0, 10, 0, 10, -5, 0, 10));  // meeting at an end
    EXPECT_FALSE(SegmentsCross(0, 0, 10, 0, 0, 1, 10, 0));    // parallel
    EXPECT_FALSE(SegmentsCross(0, 0, 10, 0, 5, 1, 0, 10));    // would cross beyond its start
    EXPECT_FALSE(SegmentsCross(0, 0, 0, 0, 5, -5, 0, 10));    // a point is no segment
}

}  // namespace
