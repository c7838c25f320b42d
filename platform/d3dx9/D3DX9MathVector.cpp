// Vector functions of the D3DX math library.
#include <cmath>

#include "platform/d3dx9/D3DX9Math.h"

// Measures, normalises and transforms vectors, and maps points between object space and viewport
// pixels. Project and Unproject share one combined world, view and projection matrix: the former
// transforms and then applies the viewport, the latter undoes the viewport and then transforms by
// the inverse. Vectors are multiplied as rows on the left of the matrix, in line with the matrix
// functions. Outputs may share storage with the input vectors.
FLOAT D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }

FLOAT D3DXVec2LengthSq(const D3DXVECTOR2* v) { return v->x * v->x + v->y * v->y; }

FLOAT D3DXVec2Dot(const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) { return v1->x * v2->x + v1->y * v2->y; }

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
    const FLOAT length = D3DXVec2Length(v);
    // A zero vector has no direction and stays zero, which avoids 0 / 0. Callers cannot count on a
    // unit length.
    if (length == 0.0f) {
        out->x = 0.0f;
        out->y = 0.0f;
    } else {
        const FLOAT x = v->x / length;
        const FLOAT y = v->y / length;
        out->x = x;
        out->y = y;
    }
    return out;
}

FLOAT D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

FLOAT D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

FLOAT D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z;
}

// Operand order sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapped it gives (0,
// 0, -1).
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    const D3DXVECTOR3 r(v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z, v1->x * v2->y - v1->y * v2->x);
    *out = r;
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const FLOAT length = D3DXVec3Length(v);
    if (length == 0.0f) {
        *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    } else {
        *out = D3DXVECTOR3(v->x / length, v->y / length, v->z / length);
    }
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const FLOAT x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
    const FLOAT y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
    const FLOAT z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
    // The point's own w is taken as 1. Affine matrices leave this at 1, while a perspective matrix
    // makes it the view depth, so the division brings distant points together. A point for which
    // it is 0 has no finite result.
    const FLOAT w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
    *out = D3DXVECTOR3(x / w, y / w, z / w);
    return out;
}

// Leaves out the fourth row, so translation has no effect on a direction, and does not restore
// unit length. Under non-uniform scaling, surface normals need the inverse transpose passed as m.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const FLOAT x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31;
    const FLOAT y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32;
    const FLOAT z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33;
    *out = D3DXVECTOR3(x, y, z);
    return out;
}

namespace {

// world x view x projection, each null matrix skipped.
D3DXMATRIX CombinedTransform(const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
    D3DXMATRIX m;
    // Starting from the identity lets any of the three be absent; with all of them null, points
    // pass through unchanged.
    D3DXMatrixIdentity(&m);
    if (world != nullptr) m = *world;
    if (view != nullptr) D3DXMatrixMultiply(&m, &m, view);
    if (projection != nullptr) D3DXMatrixMultiply(&m, &m, projection);
    return m;
}

}  // namespace

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
    const D3DXMATRIX m = CombinedTransform(projection, view, world);
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, v, &m);
    if (viewport != nullptr) {
        // Maps -1..1 to the viewport's width: with X = 0 and Width = 640, 0.5 becomes 1.5 * 640 *
        // 0.5 = 480.
        p.x = static_cast<FLOAT>(viewport->X) + (1.0f + p.x) * static_cast<FLOAT>(viewport->Width) * 0.5f;
        // The sign differs from x because projected y points up and pixel rows run down: y = 1
        // lands on the viewport's top edge.
        p.y = static_cast<FLOAT>(viewport->Y) + (1.0f - p.y) * static_cast<FLOAT>(viewport->Height) * 0.5f;
        p.z = viewport->MinZ + p.z * (viewport->MaxZ - viewport->MinZ);
    }
    *out = p;
    return out;
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
    D3DXMATRIX m = CombinedTransform(projection, view, world);
    // A combined matrix without an inverse gives null and leaves *out untouched.
    if (D3DXMatrixInverse(&m, nullptr, &m) == nullptr) return nullptr;
    D3DXVECTOR3 p = *v;
    if (viewport != nullptr) {
        // Reverses the mapping in Project: 480 of 640 gives 960 / 640 - 1 = 0.5. The viewport
        // needs a non-zero width and height, and MinZ must differ from MaxZ.
        p.x = (v->x - static_cast<FLOAT>(viewport->X)) * 2.0f / static_cast<FLOAT>(viewport->Width) - 1.0f;
        p.y = 1.0f - (v->y - static_cast<FLOAT>(viewport->Y)) * 2.0f / static_cast<FLOAT>(viewport->Height);
        p.z = (v->z - viewport->MinZ) / (viewport->MaxZ - viewport->MinZ);
    }
    // The inverse of a perspective matrix gives a w other than 1, so the dividing transform is
    // needed on the way back too.
    D3DXVec3TransformCoord(out, &p, &m);
    return out;
}
