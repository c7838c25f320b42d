// Matrix functions and D3DXMATRIX operators of the D3DX math library.
#include <cmath>
#include <cstring>

#include "platform/d3dx9/D3DX9Math.h"

// Builds, combines and inverts 4 x 4 matrices for row vectors: a point stands on the left of the
// matrix, translation sits in the fourth row, and in a product M1 x M2 the effect of M1 comes
// first. The arithmetic operators lean on one another, with matrix products going through
// D3DXMatrixMultiply and the others ending in a compound assignment on a copy. The determinant and
// the inverse share one set of 2 x 2 minors. Functions that read a matrix finish their result in a
// local before storing it, so the output may be the same object as an input.
D3DXMATRIX::D3DXMATRIX(const FLOAT* f) { std::memcpy(&_11, f, sizeof(FLOAT) * 16); }

D3DXMATRIX::D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
                       FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44) {
    _11 = f11;
    _12 = f12;
    _13 = f13;
    _14 = f14;
    _21 = f21;
    _22 = f22;
    _23 = f23;
    _24 = f24;
    _31 = f31;
    _32 = f32;
    _33 = f33;
    _34 = f34;
    _41 = f41;
    _42 = f42;
    _43 = f43;
    _44 = f44;
}

// Puts mat on the right, so its transform takes effect after the one already held here.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
    D3DXMatrixMultiply(this, this, &mat);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] += mat.m[r][c];
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] -= mat.m[r][c];
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(FLOAT f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] *= f;
    return *this;
}

// Takes one reciprocal and multiplies by it, so an element can differ in its last bit from a
// direct division. Dividing by zero raises no error and fills the matrix with infinities and NaNs.
D3DXMATRIX& D3DXMATRIX::operator/=(FLOAT f) { return *this *= 1.0f / f; }

D3DXMATRIX D3DXMATRIX::operator-() const { return *this * -1.0f; }

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const {
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, this, &mat);
    return r;
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const {
    D3DXMATRIX r = *this;
    return r += mat;
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const {
    D3DXMATRIX r = *this;
    return r -= mat;
}

D3DXMATRIX D3DXMATRIX::operator*(FLOAT f) const {
    D3DXMATRIX r = *this;
    return r *= f;
}

D3DXMATRIX D3DXMATRIX::operator/(FLOAT f) const {
    D3DXMATRIX r = *this;
    return r /= f;
}

// Compares exactly, without a tolerance: two matrices that differ by rounding are unequal, and one
// holding a NaN is unequal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != mat.m[r][c]) return false;
    return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
    const D3DXMATRIX& a = *m1;
    const D3DXMATRIX& b = *m2;
    // The in-place operator*= passes the same matrix as out and m1. Writing straight into *out
    // would then overwrite elements that the remaining sums still read.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        const FLOAT a0 = a.m[i][0];
        const FLOAT a1 = a.m[i][1];
        const FLOAT a2 = a.m[i][2];
        const FLOAT a3 = a.m[i][3];
        for (int j = 0; j < 4; ++j) {
            // With m1 a translation by (1, 2, 3) and m2 a scaling by 2, the fourth row becomes (2,
            // 4, 6, 1): the moved point is scaled. In the opposite order it stays (1, 2, 3, 1).
            r.m[i][j] = a0 * b.m[0][j] + a1 * b.m[1][j] + a2 * b.m[2][j] + a3 * b.m[3][j];
        }
    }
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    // Transposing in place without this copy would lose an element of each pair before it reached
    // its mirror position.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

namespace {

// The 2 x 2 minors of the top two rows (s) and the bottom two rows (c); the determinant and every
// cofactor of the 4 x 4 matrix are sums of their products (Laplace expansion by complementary minors).
struct Minors {
    // Both arrays list the column pairs in the order 12, 13, 14, 23, 24, 34. Hence s[k] and c[5 -
    // k] cover complementary columns, which is why Determinant pairs them.
    FLOAT s[6];
    FLOAT c[6];

    explicit Minors(const D3DXMATRIX& a) {
        s[0] = a._11 * a._22 - a._21 * a._12;
        s[1] = a._11 * a._23 - a._21 * a._13;
        s[2] = a._11 * a._24 - a._21 * a._14;
        s[3] = a._12 * a._23 - a._22 * a._13;
        s[4] = a._12 * a._24 - a._22 * a._14;
        s[5] = a._13 * a._24 - a._23 * a._14;
        c[5] = a._33 * a._44 - a._43 * a._34;
        c[4] = a._32 * a._44 - a._42 * a._34;
        c[3] = a._32 * a._43 - a._42 * a._33;
        c[2] = a._31 * a._44 - a._41 * a._34;
        c[1] = a._31 * a._43 - a._41 * a._33;
        c[0] = a._31 * a._42 - a._41 * a._32;
    }

    FLOAT Determinant() const {
        // For a diagonal matrix 2, 3, 4, 5 only s[0] = 6 and c[5] = 20 are non-zero, giving 120.
        return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    }
};

}  // namespace

FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* m) { return Minors(*m).Determinant(); }

// Divides the transposed cofactors by the determinant. The first two columns of the result draw on
// the bottom-row minors c, the last two on the top-row minors s. For a diagonal matrix 2, 4, 5, 10
// the determinant is 400 and _11 is 4 * 50 / 400 = 0.5.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m) {
    const D3DXMATRIX& a = *m;
    const Minors minors(a);
    const FLOAT* s = minors.s;
    const FLOAT* c = minors.c;
    const FLOAT det = minors.Determinant();
    // Stored before the test below, so the caller learns the determinant even when there is no
    // inverse.
    if (determinant != nullptr) *determinant = det;
    // Failure leaves *out untouched and is reported by null alone, so callers have to test the
    // result. The test is for exact zero, infinity or NaN; a nearly singular matrix passes and
    // gives very large elements.
    if (det == 0.0f || !std::isfinite(det)) return nullptr;
    const FLOAT inv = 1.0f / det;
    D3DXMATRIX r;
    r._11 = (a._22 * c[5] - a._23 * c[4] + a._24 * c[3]) * inv;
    r._12 = (-a._12 * c[5] + a._13 * c[4] - a._14 * c[3]) * inv;
    r._13 = (a._42 * s[5] - a._43 * s[4] + a._44 * s[3]) * inv;
    r._14 = (-a._32 * s[5] + a._33 * s[4] - a._34 * s[3]) * inv;

    r._21 = (-a._21 * c[5] + a._23 * c[2] - a._24 * c[1]) * inv;
    r._22 = (a._11 * c[5] - a._13 * c[2] + a._14 * c[1]) * inv;
    r._23 = (-a._41 * s[5] + a._43 * s[2] - a._44 * s[1]) * inv;
    r._24 = (a._31 * s[5] - a._33 * s[2] + a._34 * s[1]) * inv;

    r._31 = (a._21 * c[4] - a._22 * c[2] + a._24 * c[0]) * inv;
    r._32 = (-a._11 * c[4] + a._12 * c[2] - a._14 * c[0]) * inv;
    r._33 = (a._41 * s[4] - a._42 * s[2] + a._44 * s[0]) * inv;
    r._34 = (-a._31 * s[4] + a._32 * s[2] - a._34 * s[0]) * inv;

    r._41 = (-a._21 * c[3] + a._22 * c[1] - a._23 * c[0]) * inv;
    r._42 = (a._11 * c[3] - a._12 * c[1] + a._13 * c[0]) * inv;
    r._43 = (-a._41 * s[3] + a._42 * s[1] - a._43 * s[0]) * inv;
    r._44 = (a._31 * s[3] - a._32 * s[1] + a._33 * s[0]) * inv;
    *out = r;
    return out;
}

// The offsets land in _41, _42 and _43, which D3DXVec3TransformCoord adds and
// D3DXVec3TransformNormal leaves out.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz) {
    *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

// The angle is in radians. A positive one turns +y towards +z: at a quarter turn (0, 1, 0) becomes
// (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle) {
    const FLOAT c = std::cos(angle);
    const FLOAT s = std::sin(angle);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

// A positive angle turns +z towards +x, which puts the minus sign in the first row, unlike the X
// and Z rotations.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle) {
    const FLOAT c = std::cos(angle);
    const FLOAT s = std::sin(angle);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

// A positive angle turns +x towards +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle) {
    const FLOAT c = std::cos(angle);
    const FLOAT s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// Expects a unit quaternion and does not normalise it; another length would add scale or shear.
// For (0, 0, 0.7071, 0.7071) the first row comes out as (0, 1, 0), the same as D3DXMatrixRotationZ
// at a quarter turn.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    const FLOAT x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f,
                      2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f,
                      2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f, 0.0f, 0.0f,
                      0.0f, 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch, FLOAT roll) {
    // Rz(roll) x Rx(pitch) x Ry(yaw), written out.
    const FLOAT sy = std::sin(yaw), cy = std::cos(yaw);
    // The third row, (cp * sy, -sp, cp * cy), is where the z axis ends up. Roll has no part in it,
    // and a positive pitch tips it towards -y.
    const FLOAT sp = std::sin(pitch), cp = std::cos(pitch);
    const FLOAT sr = std::sin(roll), cr = std::cos(roll);
    *out = D3DXMATRIX(cr * cy + sr * sp * sy, sr * cp, -cr * sy + sr * sp * cy, 0.0f, -sr * cy + cr * sp * sy, cr * cp,
                      sr * sy + cr * sp * cy, 0.0f, cp * sy, -sp, cp * cy, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

// The three camera axes form the columns, so multiplying a point takes its dot product with each
// of them, and the fourth row shifts the eye to the origin.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
    // The eye and the target must differ: a zero difference normalises to zero and leaves no axes.
    // An up vector parallel to this direction likewise leaves x and y zero.
    D3DXVECTOR3 zAxis = *at - *eye;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis;
    // The operand order fixes the handedness: up (0, 1, 0) with forward (0, 0, 1) gives right as
    // (1, 0, 0), and swapping them would mirror the view.
    D3DXVec3Cross(&xAxis, up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVECTOR3 yAxis;
    // Needs no normalising, as z and x are already perpendicular unit vectors. The result replaces
    // the caller's up, which need not be perpendicular to the view.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f, xAxis.y, yAxis.y, zAxis.y, 0.0f, xAxis.z, yAxis.z, zAxis.z, 0.0f,
                      -D3DXVec3Dot(&xAxis, eye), -D3DXVec3Dot(&yAxis, eye), -D3DXVec3Dot(&zAxis, eye), 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf) {
    // The fovy angle spans the full height in radians, hence the half. At 90 degrees yScale is 1,
    // and an aspect of 2 makes xScale 0.5.
    const FLOAT yScale = 1.0f / std::tan(fovy * 0.5f);
    const FLOAT xScale = yScale / aspect;
    // Maps view depth zn to 0 and zf to 1 after the division by w, which equals view z. With zn =
    // 1 and zf = 101, depth is 1.01: z = 1 gives 0, and z = 101 gives (102.01 - 1.01) / 101 = 1.
    // The two planes must differ.
    const FLOAT depth = zf / (zf - zn);
    *out = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f, 0.0f, yScale, 0.0f, 0.0f, 0.0f, 0.0f, depth, 1.0f, 0.0f, 0.0f,
                      -zn * depth, 0.0f);
    return out;
}
