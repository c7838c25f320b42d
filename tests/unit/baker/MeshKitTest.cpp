// The mesh kit must produce faces that the device keeps: clockwise seen from outside, which for a
// left-handed system means cross(b - a, c - a) points outwards.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/baker/MeshKit.h"

namespace {
using baker::Mesh;
using baker::Vec3;

// For every triangle, the fraction whose winding normal points away from `centre`.
float OutwardFraction(const Mesh& mesh, Vec3 centre) {
    // A triangle counts only when the dot product is strictly positive, so a zero-area triangle,
    // or one whose plane runs through `centre`, counts as not outward. The result means something
    // only for shapes whose faces all have `centre` behind them.
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    int outward = 0, total = 0;
    // Comparing `i + 2` with the size avoids an unsigned wrap on an empty index list.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        Vec3 n = baker::Cross(b - a, c - a);
        // Any point in the triangle's plane gives the same dot product with n, so the sign tells
        // on which side of that plane `centre` lies.
        Vec3 mid = (a + b + c) * (1.0f / 3.0f);
        outward += baker::Dot(n, mid - centre) > 0 ? 1 : 0;
        ++total;
    }
    return total ? static_cast<float>(outward) / total : 0.0f;
}

TEST(MeshKit, ClosedPrimitivesFaceOutwards) {
    struct Case {
        const char* name;
        void (*build)(Mesh&);
        // Has to lie strictly behind each face, or a correctly wound shape would fail.
        Vec3 centre;
    };
    const Case cases[] = {
        {"box",
         [](Mesh& m) {
             m.AddBox({1, 2, 3}, {4, 2, 6}, {});
         },
         {1, 2, 3}},
        {"ellipsoid",
         [](Mesh& m) {
             m.AddEllipsoid({0, 1, 0}, {3, 2, 5}, 8, 6, {});
         },
         {0, 1, 0}},
        {"lathe",
         [](Mesh& m) {
             m.AddLathe({0, 0, 0}, {{-5, 0}, {0, 3}, {5, 0}}, 8, 1.0f, {});
         },
         {0, 0, 0}},
        {"extrusion",
         [](Mesh& m) {
             m.AddExtrusion({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, -1, 1, {});
         },
         {0, 0, 0}},
        {"wing",
         [](Mesh& m) {
             // The wing runs from x = -1 to x = -10, so its middle is (-1 - 10) / 2 = -5.5.
             m.AddWing({-1, 0, 0}, {-10, 0, 0}, 4, 2, 1, {});
         },
         {-5.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        c.build(mesh);
        ASSERT_GT(mesh.Indices().size(), 0u) << c.name;
        // One face turned the wrong way is enough to fail: 11 of 12 would give about 0.917.
        EXPECT_FLOAT_EQ(OutwardFraction(mesh, c.centre), 1.0f) << c.name;
    }
}

TEST(MeshKit, MirroredHalfStillFacesOutwardsAndSwapsSideGroups) {
    Mesh mesh;
    // Both groups exist before the box is added. The box joins wingL, the one begun last, and
    // wingR stays empty until the mirrored copy lands in it.
    mesh.BeginGroup("wingR");
    mesh.BeginGroup("wingL");
    const std::size_t first = mesh.VertexCount();
    mesh.AddBox({-6, 0, 0}, {2, 2, 2}, {});
    const std::size_t half = mesh.VertexCount();
    // Negating x alone turns a triangle's winding round, so the copy also needs two corners of
    // each triangle exchanged to go on facing outwards.
    mesh.MirrorX(first);
    ASSERT_EQ(mesh.VertexCount(), 2 * half);
    // The mirrored box sits at +6 and must face out of its own centre.
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    int outward = 0, total = 0;
    // The copy's triangles follow the original ones, so they fill the second half of the index
    // list.
    for (std::size_t i = idx.size() / 2; i + 2 < idx.size(); i += 3) {
        Vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        Vec3 n = baker::Cross(b - a, c - a);
        outward += baker::Dot(n, (a + b + c) * (1.0f / 3.0f) - Vec3{6, 0, 0}) > 0 ? 1 : 0;
        ++total;
        // The source box lies wholly at negative x, so a triangle still using its vertices shows
        // up here.
        EXPECT_GT(a.x, 0.0f);
    }
    EXPECT_EQ(outward, total);
    EXPECT_EQ(v[half].group, mesh.GroupIndex("wingR"));
    EXPECT_EQ(v[0].group, mesh.GroupIndex("wingL"));
}

TEST(MeshKit, FramesMoveOnlyTheirGroupAndCarryAttachedTags) {
    Mesh mesh;
    mesh.AddBox({0, 0, 0}, {2, 2, 2}, {});
    mesh.BeginGroup("arm");
    mesh.AddBox({5, 0, 0}, {2, 2, 2}, {});
    baker::ModelBuilder builder(mesh);
    // Tags keep the order in which they are added: hand is `tags[0]` and chest is `tags[1]` in the
    // checks below.
    builder.AddTag("hand", {6, 0, 0});
    builder.AttachTag("hand", "arm");
    builder.AddTag("chest", {0, 1, 0});
    builder.AddFrame("rest");
    // Raise the arm by 90 degrees about +Z through the origin: (6, 0, 0) goes to (0, 6, 0) or (0, -6, 0).
    const auto raise = baker::Transform::RotationAbout({0, 0, 0}, {0, 0, 1}, 3.14159265f / 2);
    builder.AddFrame("raised", {{"arm", raise}});
    const baker::ModelData model = builder.Build();
    ASSERT_EQ(model.frames.size(), 2u);
    const auto& rest = model.frames[0];
    const auto& raised = model.frames[1];
    for (std::size_t i = 0; i < rest.vertices.size(); ++i) {
        const bool inArm = mesh.Vertices()[i].group == mesh.GroupIndex("arm");
        // A quarter turn shifts a point at distance r from the axis by r times the root of 2,
        // which is several units for the arm, so the threshold only absorbs rounding.
        const bool moved = baker::Length(rest.vertices[i].position - raised.vertices[i].position) > 1e-3f;
        EXPECT_EQ(inArm, moved) << "vertex " << i;
    }
    // Only the size of y is checked, as its sign depends on the sense of rotation.
    EXPECT_NEAR(std::fabs(raised.tags[0].position.y), 6.0f, 1e-4f);
    EXPECT_NEAR(raised.tags[0].position.x, 0.0f, 1e-4f);
    const auto& q = raised.tags[0].rotation;
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f);
    // A quaternion stores the sine of half the angle: sin(45 degrees) = 0.7071, the root of 0.5.
    EXPECT_NEAR(std::fabs(q.z), std::sqrt(0.5f), 1e-4f);  // a quarter turn about Z
    EXPECT_FLOAT_EQ(raised.tags[1].position.y, 1.0f);     // unattached tags stay
}

// A triangle with its own coordinates keeps each coordinate on its corner, whichever winding the outward
// direction asks for.
TEST(MeshKit, PerCornerCoordinatesFollowTheirCornersWhenTheWindingFlips) {
    // In the order a, b, c the cross product is (0, -1, 0), so `up` = -1 suits that order and `up`
    // = 1 needs the flip.
    const Vec3 a{0, 0, 0}, b{1, 0, 0}, c{0, 0, 1};
    const baker::TexCoord ta{0.1f, 0.2f}, tb{0.3f, 0.4f}, tc{0.5f, 0.6f};
    for (float up : {1.0f, -1.0f}) {
        Mesh mesh;
        mesh.AddTriangleUv(a, b, c, ta, tb, tc, {0, up, 0});
        ASSERT_EQ(mesh.Indices().size(), 3u);
        // The centre sits one unit behind the triangle, opposite to `up`, so the fraction is 1
        // only if the winding normal points along `up`.
        EXPECT_FLOAT_EQ(OutwardFraction(mesh, {0.3f, -up, 0.3f}), 1.0f) << "outward " << up;
        for (const auto& v : mesh.Vertices()) {
            // Corners are told apart by position, not by vertex order, which a flip may change:
            // only b has x = 1 and only c has z = 1.
            const baker::TexCoord want = v.position.x > 0.5f ? tb : v.position.z > 0.5f ? tc : ta;
            EXPECT_FLOAT_EQ(v.uv.u, want.u);
            EXPECT_FLOAT_EQ(v.uv.v, want.v);
            EXPECT_FLOAT_EQ(v.normal.y, up);
        }
    }
    Mesh degenerate;
    // With b given twice both edges are equal and their cross product is zero, so there is no
    // winding to choose and no triangle is added.
    degenerate.AddTriangleUv(a, b, b, ta, tb, tc, {0, 1, 0});
    EXPECT_EQ(degenerate.Indices().size(), 0u);
}

}  // namespace
