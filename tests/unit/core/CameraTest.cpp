/*
 * Checks how Camera turns a view-projection matrix into frustum planes, sorts boxes against them
 * and hands its view matrix to the device. ClassifyBox gives 0 for a box outside, 1 for one
 * crossing a plane and 2 for one wholly inside; IsBoxVisible gives 1 for the last two.
 * BuildFrustum has to come before the box tests, and LookAt before the view is read or applied.
 * Simple matrices give planes that can be worked out by hand, then a stage-like camera tries
 * realistic distances.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Camera.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "tests/unit/core/RecordingDeviceFixture.h"

namespace {

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Opposite corners, with each min no greater than its max, in the argument order of the camera's
// box tests.
struct Box {
    float minX, minY, minZ, maxX, maxY, maxZ;
};

// With the identity as view-projection the frustum is the cube [-1, 1] on every axis.
TEST(Camera, BoxTestsAgainstTheUnitCube) {
    Camera camera;
    camera.BuildFrustum(Identity());
    // A plane itself belongs to the frustum: a box starting at x = 1 still touches it and gives 1,
    // while one starting at 1.001 gives 0. The enclosing box has no corner inside, yet must count
    // as visible.
    const struct {
        const char* name;
        Box box;
        int visible;
        int classified;
    } cases[] = {
        {"inside", {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}, 1, 2},
        {"filling the frustum exactly", {-1, -1, -1, 1, 1, 1}, 1, 2},
        {"enclosing the frustum", {-5, -5, -5, 5, 5, 5}, 1, 1},
        {"straddling the right plane", {0.5f, 0, 0, 1.5f, 0.5f, 0.5f}, 1, 1},
        {"straddling the far plane", {0, 0, 0.5f, 0.5f, 0.5f, 3}, 1, 1},
        {"touching the right plane from outside", {1, 0, 0, 2, 0.5f, 0.5f}, 1, 1},
        {"just beyond the right plane", {1.001f, 0, 0, 2, 0.5f, 0.5f}, 0, 0},
        {"left", {-3, 0, 0, -2, 1, 1}, 0, 0},
        {"top", {0, 2, 0, 1, 3, 1}, 0, 0},
        {"bottom", {0, -3, 0, 1, -2, 1}, 0, 0},
        {"near", {0, 0, -3, 1, 1, -2}, 0, 0},
        {"far", {0, 0, 2, 1, 1, 3}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Box& b = c.box;
        EXPECT_EQ(camera.IsBoxVisible(b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ), c.visible);
        EXPECT_EQ(camera.ClassifyBox(b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ), c.classified);
    }
}

TEST(Camera, PlanesFollowTheRowVectorConvention) {
    // A translation by +2 in x (fourth row) moves the cube to x in [-3, -1].
    D3DMATRIX m = Identity();
    m._41 = 2.0f;
    Camera camera;
    camera.BuildFrustum(m);
    // Normals point outwards: -x - 3 is -1 at x = -2, inside, and 1 at x = -4, outside.
    EXPECT_EQ(camera.planes[Camera::PlaneLeft].a, -1.0f);
    EXPECT_EQ(camera.planes[Camera::PlaneLeft].d, -3.0f);
    EXPECT_EQ(camera.ClassifyBox(-2.5f, 0, 0, -1.5f, 0.5f, 0.5f), 2);
    // This box lay inside the cube before the translation and is outside it now.
    EXPECT_EQ(camera.ClassifyBox(0, 0, 0, 0.5f, 0.5f, 0.5f), 0);
}

// The stage's camera: above the play plane looking down, z up the screen.
class StageCamera : public ::testing::Test {
protected:
    void SetUp() override {
        // The camera looks along -y, so up cannot be the y axis too: the two would be parallel and
        // give no sideways direction.
        const D3DVECTOR eye{0, 1000, 0}, target{0, 0, 0}, up{0, 0, 1};
        camera.LookAt(&eye, &target, &up);
        D3DXMATRIX projection, view, combined;
        D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 4.0f, 1.0f, 500.0f, 1500.0f);
        camera.GetViewMatrix(&view);
        // View comes first and projection second, because points are row vectors multiplied from
        // the left.
        D3DXMatrixMultiply(&combined, &view, &projection);
        camera.BuildFrustum(combined);
    }
    Camera camera;
};

TEST_F(StageCamera, ViewMatrixLooksDownWithZUp) {
    const float p[3] = {100.0f, 0.0f, 50.0f};
    const D3DMATRIX& m = camera.view;
    // The point is multiplied as a row vector with w = 1. World z becomes height on the screen,
    // and depth is 1000 - y, so a point on the play plane is 1000 deep.
    const float x = p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41;
    const float y = p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42;
    const float z = p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43;
    EXPECT_NEAR(x, 100.0f, 1e-3f);
    EXPECT_NEAR(y, 50.0f, 1e-3f);
    EXPECT_NEAR(z, 1000.0f, 1e-3f);

    D3DMATRIX copy{};
    camera.GetViewMatrix(&copy);
    EXPECT_EQ(std::memcmp(&copy, &camera.view, sizeof(copy)), 0);
    camera.GetViewMatrix(nullptr);  // nothing to copy into: no effect
}

TEST_F(StageCamera, PlayFieldBoxes) {
    // The visible half-width at the play plane is 1000 x tan(pi / 8), about 414 units. The near
    // plane test (z + w >= 0) lies at zn zf / (2 zf - zn) = 300 units from the eye for a Direct3D
    // projection, nearer than the projection's own near distance of 500: boxes are culled late.
    const struct {
        const char* name;
        Box box;
        int classified;
    } cases[] = {
        {"player at the centre", {-20, -10, -20, 20, 10, 20}, 2},
        {"enemy crossing the right edge", {400, -10, 0, 440, 10, 40}, 1},
        {"enemy off the top edge", {0, -10, 430, 40, 10, 470}, 0},
        {"between the eye and the near plane", {-10, 800, -10, 10, 900, 10}, 0},
        {"straddling the near plane", {-10, 650, -10, 10, 750, 10}, 1},
        {"inside but nearer than the projection's near distance", {-10, 550, -10, 10, 650, 10}, 2},
        {"below the far plane", {-10, -700, -10, 10, -600, 10}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Box& b = c.box;
        EXPECT_EQ(camera.ClassifyBox(b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ), c.classified);
        EXPECT_EQ(camera.IsBoxVisible(b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ), c.classified != 0 ? 1 : 0);
    }
}

using CameraOnDevice = RecordingDeviceTest;

TEST_F(CameraOnDevice, ApplySetsTheViewTransform) {
    // Apply takes no device argument, so the device must exist before it is called.
    ASSERT_TRUE(CreateDevice());
    Camera camera;
    const D3DVECTOR eye{0, 1000, 0}, target{0, 0, 0}, up{0, 0, 1};
    camera.LookAt(&eye, &target, &up);
    camera.Apply();
    D3DMATRIX view{};
    GetDevice()->GetTransform(D3DTS_VIEW, &view);
    // Compared byte by byte: the device must receive the view matrix exactly, with no rounding.
    EXPECT_EQ(std::memcmp(&view, &camera.view, sizeof(view)), 0);
}

}  // namespace
