// A left-handed view matrix with the six planes of a view frustum and box tests against them.
#pragma once

#include "platform/d3d9/D3D9Types.h"

// One frustum plane a x + b y + c z + d = 0, stored d first; the normal points out of the frustum.
struct CameraPlane {
    float d, a, b, c;
};

class Camera {
public:
    enum PlaneIndex { PlaneLeft = 0, PlaneRight, PlaneTop, PlaneBottom, PlaneNear, PlaneFar, PlaneCount };

    // Row-vector view matrix (m11 .. m44).
    D3DMATRIX view;
    // Left, right, top, bottom, near, far; not normalised.
    CameraPlane planes[PlaneCount];

    // view = the left-handed look-at matrix of eye, target and up.
    void LookAt(const D3DVECTOR* eye, const D3DVECTOR* target, const D3DVECTOR* up);
    // Sets view as the device's view transform.
    void Apply() const;
    // Copies view into destination when it is not null.
    void GetViewMatrix(D3DMATRIX* destination) const;
    // Fills the six planes from a combined view-projection matrix.
    void BuildFrustum(D3DMATRIX m);
    // 0 when one plane has the whole box outside it, else 1.
    int IsBoxVisible(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) const;
    // 0 outside, 1 intersecting, 2 inside every plane.
    int ClassifyBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) const;
};
