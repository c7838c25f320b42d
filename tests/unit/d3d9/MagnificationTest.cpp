// Which pre-transformed triangles show their texture magnified everywhere: the draws that may sample
// their first level without a mip filter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/d3d9/GlMappings.h"

namespace {

using d3d9impl::MagnifiedEverywhere;
using d3d9impl::ScreenTexel;

// The two triangles of a screen rectangle (x0, y0)-(x1, y1) showing texels (u0, v0)-(u1, v1).
std::vector<ScreenTexel> Rectangle(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                                   float rhw = 1.0f) {
    const ScreenTexel a{x0, y0, rhw, u0, v0}, b{x1, y0, rhw, u1, v0}, c{x0, y1, rhw, u0, v1}, d{x1, y1, rhw, u1, v1};
    return {a, b, c, b, d, c};
}

TEST(MagnifiedEverywhere, OnlyAffineTrianglesWithUnderOneTexelPerPixelOnBothAxes) {
    struct Case {
        const char* name;
        std::vector<ScreenTexel> corners;
        bool magnified;
    };
    // A 45-degree turn of a square whose side shows 0.8 texels per pixel: each screen axis steps
    // 0.57 texels along u and along v, 1.13 in all.
    const float s = 0.8f * std::sqrt(0.5f) * 100.0f;
    const ScreenTexel o{0, 0, 1, 0, 0};
    const std::vector<ScreenTexel> turned = {o, {100, 0, 1, s, -s}, {0, 100, 1, s, s}};
    const Case cases[] = {
        {"the sky's clouds: 512 texels over 1024 pixels, 512 over 768", Rectangle(-1, -1, 1024, 768, 0, 0, 512, 512),
         true},
        {"one texel per pixel", Rectangle(0, 0, 256, 256, 0, 0, 256, 256), false},
        {"minified along y only", Rectangle(0, 0, 1024, 768, 0, 0, 512, 1024), false},
        {"minified along x only", Rectangle(0, 0, 100, 100, 0, 0, 150, 10), false},
        {"mirrored and magnified", Rectangle(0, 0, 400, 400, 256, 256, 0, 0), true},
        {"a perspective corner", {{0, 0, 1, 0, 0}, {100, 0, 0.5f, 10, 0}, {0, 100, 1, 0, 10}}, false},
        {"turned, under one texel on each component, over one in all", turned, false},
        {"no area", {{0, 0, 1, 0, 0}, {50, 50, 1, 900, 900}, {100, 100, 1, 0, 0}}, true},
        {"no triangles", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MagnifiedEverywhere(c.corners.data(), c.corners.size() / 3), c.magnified);
    }
    // One minified triangle among magnified ones decides.
    std::vector<ScreenTexel> mixed = Rectangle(0, 0, 400, 400, 0, 0, 100, 100);
    const std::vector<ScreenTexel> small = Rectangle(0, 0, 10, 10, 0, 0, 100, 100);
    mixed.insert(mixed.end(), small.begin(), small.begin() + 3);
    EXPECT_FALSE(MagnifiedEverywhere(mixed.data(), mixed.size() / 3));
}

}  // namespace
