/*
 * Holds a view matrix and tests axis-aligned boxes against six frustum planes. The two parts are
 * independent: LookAt writes only the view, while the planes come only from the matrix given to
 * BuildFrustum. After the camera or projection changes, BuildFrustum must therefore run again
 * before the box tests give current answers.
 */
#include "engine/core/Camera.h"

#include <cstring>

#include "engine/core/RenderDevice.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx9/D3DX9Math.h"

void Camera::LookAt(const D3DVECTOR* eye, const D3DVECTOR* target, const D3DVECTOR* up) {
    const D3DXVECTOR3 e(eye->x, eye->y, eye->z);
    const D3DXVECTOR3 t(target->x, target->y, target->z);
    const D3DXVECTOR3 u(up->x, up->y, up->z);
    D3DXMATRIX result;
    D3DXMatrixLookAtLH(&result, &e, &t, &u);
    std::memcpy(&view, &result, sizeof(view));
}

void Camera::Apply() const {
    IDirect3DDevice9* device = GetDevice();
    if (device != nullptr) {
        device->SetTransform(D3DTS_VIEW, &view);
    }
}

void Camera::GetViewMatrix(D3DMATRIX* destination) const {
    if (destination != nullptr) {
        std::memcpy(destination, &view, sizeof(view));
    }
}

// With row vectors, clip x is the point times column 1 and clip w the point times column 4. Inside
// the left plane x + w >= 0; negating the sum makes the inside negative, which is the sign both
// box tests expect.
void Camera::BuildFrustum(D3DMATRIX m) {
    auto set = [this](int index, float a, float b, float c, float d) {
        planes[index].a = a;
        planes[index].b = b;
        planes[index].c = c;
        planes[index].d = d;
    };
    set(PlaneLeft, -(m._11 + m._14), -(m._21 + m._24), -(m._31 + m._34), -(m._41 + m._44));
    set(PlaneRight, -(m._14 - m._11), -(m._24 - m._21), -(m._34 - m._31), -(m._44 - m._41));
    set(PlaneTop, -(m._14 - m._12), -(m._24 - m._22), -(m._34 - m._32), -(m._44 - m._42));
    set(PlaneBottom, -(m._12 + m._14), -(m._22 + m._24), -(m._32 + m._34), -(m._42 + m._44));
    set(PlaneNear, -(m._13 + m._14), -(m._23 + m._24), -(m._33 + m._34), -(m._43 + m._44));
    set(PlaneFar, -(m._14 - m._13), -(m._24 - m._23), -(m._34 - m._33), -(m._44 - m._43));
}

int Camera::IsBoxVisible(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) const {
    for (const CameraPlane& p : planes) {
        // The corner furthest inside this plane.
        const float x = p.a <= 0.0f ? maxX : minX;
        const float y = p.b <= 0.0f ? maxY : minY;
        const float z = p.c <= 0.0f ? maxZ : minZ;
        // If even this corner is outside, the whole box is. With a = 1, b = c = 0, d = -10, a box
        // from x = 12 to 15 gives 12 - 10 = 2 and is rejected.
        if (p.a * x + p.b * y + p.c * z + p.d > 0.0f) {
            return 0;
        }
    }
    return 1;
}

int Camera::ClassifyBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) const {
    if (IsBoxVisible(minX, minY, minZ, maxX, maxY, maxZ) == 0) {
        return 0;
    }
    // Kept on the stack, so that two threads may classify at once.
    float corners[8][3];
    // Bits 0, 1 and 2 of i choose the maximum in x, y and z: corner 5 (binary 101) is maxX, minY,
    // maxZ.
    for (int i = 0; i < 8; ++i) {
        corners[i][0] = (i & 1) != 0 ? maxX : minX;
        corners[i][1] = (i & 2) != 0 ? maxY : minY;
        corners[i][2] = (i & 4) != 0 ? maxZ : minZ;
    }
    int fullyInside = 0;
    for (const CameraPlane& p : planes) {
        int inside = 0;
        for (const float* c : corners) {
            if (p.a * c[0] + p.b * c[1] + p.c * c[2] + p.d <= 0.0f) {
                ++inside;
            }
        }
        if (inside == 0) {
            return 0;
        }
        if (inside == 8) {
            ++fullyInside;
        }
    }
    // A corner lying exactly on a plane counts as inside, so a box that only touches the planes
    // from within still gives 2.
    return fullyInside == PlaneCount ? 2 : 1;
}
