// Quaternion functions and D3DXQUATERNION operators of the D3DX math library.
// D3DX multiplies quaternions in the order of their rotations: D3DXQuaternionMultiply(q1, q2) is the
// rotation q1 followed by q2, the Hamilton product q2 q1, just as matrices compose as M1 x M2.
#include <cmath>

#include "platform/d3dx9/D3DX9Math.h"

// Composes, inverts and interpolates rotations held as quaternions with the vector part in x, y, z
// and the scalar in w. Slerp blends two keys, and Squad nests three slerps for a smooth curve
// through a sequence of keys. SquadSetup comes before Squad: it takes four successive keys and
// yields the a, b and c that Squad expects beside q1, using the logarithm and exponential to find
// the tangents. Inputs are read before the output is written, so in-place calls work.
D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) {
    D3DXQuaternionMultiply(this, this, &q);
    return *this;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const {
    D3DXQUATERNION r;
    D3DXQuaternionMultiply(&r, this, &q);
    return r;
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

FLOAT D3DXQuaternionLength(const D3DXQUATERNION* q) { return std::sqrt(D3DXQuaternionLengthSq(q)); }

FLOAT D3DXQuaternionLengthSq(const D3DXQUATERNION* q) { return q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w; }

FLOAT D3DXQuaternionDot(const D3DXQUATERNION* q1, const D3DXQUATERNION* q2) {
    return q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
}

// For a unit quaternion this is already the inverse, without the division that
// D3DXQuaternionInverse makes.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return out;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    const FLOAT length = D3DXQuaternionLength(q);
    // Guards the division. A zero quaternion stays zero and does not become the identity, so the
    // result is not certain to have unit length.
    if (length == 0.0f) {
        *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        *out = D3DXQUATERNION(q->x / length, q->y / length, q->z / length, q->w / length);
    }
    return out;
}

// The conjugate over the squared length, so it also holds for quaternions that are not unit: (0,
// 0, 0, 2) gives (0, 0, 0, 0.5), and their product is the identity.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    const FLOAT lengthSq = D3DXQuaternionLengthSq(q);
    if (lengthSq == 0.0f) {
        *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        *out = D3DXQUATERNION(-q->x / lengthSq, -q->y / lengthSq, -q->z / lengthSq, q->w / lengthSq);
    }
    return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2) {
    // Hamilton product a b with a = q2, b = q1.
    const D3DXQUATERNION& a = *q2;
    const D3DXQUATERNION& b = *q1;
    // Multiplying the quarter turn (0, 0, 0.7071, 0.7071) by itself gives z = 0.5 + 0.5 = 1 and w
    // = 0.5 - 0.5 = 0, a half turn about z.
    const D3DXQUATERNION r(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                           a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                           a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    *out = r;
    return out;
}

D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    // q = (v sin(theta), cos(theta)) with |v| = 1 gives ln q = (v theta, 0).
    const FLOAT w = std::fmax(-1.0f, std::fmin(1.0f, q->w));
    // Rounding can leave w slightly above 1, where acos would return NaN, hence the clamp before
    // it. The angle found is half the rotation angle.
    const FLOAT theta = std::acos(w);
    const FLOAT sinTheta = std::sin(theta);
    // As theta nears zero the quotient tends to 1, and the threshold avoids computing 0 / 0 for
    // the identity.
    const FLOAT scale = std::fabs(sinTheta) < 1e-6f ? 1.0f : theta / sinTheta;
    *out = D3DXQUATERNION(q->x * scale, q->y * scale, q->z * scale, 0.0f);
    return out;
}

D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    // exp (v theta, 0) with |v| = 1 is (v sin(theta), cos(theta)).
    const FLOAT theta = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    // The w of the input is ignored. (0, 0, 0.7854, 0) has theta = 0.7854 and yields (0, 0,
    // 0.7071, 0.7071); the threshold avoids 0 / 0 for a zero vector.
    const FLOAT scale = theta < 1e-6f ? 1.0f : std::sin(theta) / theta;
    *out = D3DXQUATERNION(q->x * scale, q->y * scale, q->z * scale, std::cos(theta));
    return out;
}

// Applies roll first, then pitch, then yaw, matching D3DXMatrixRotationYawPitchRoll. The angles
// are halved because a unit quaternion turns by twice the angle it stores: a yaw of 90 degrees
// alone gives (0, 0.7071, 0, 0.7071).
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, FLOAT yaw, FLOAT pitch, FLOAT roll) {
    const FLOAT sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
    const FLOAT sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
    const FLOAT sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
    *out = D3DXQUATERNION(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
                          cy * cp * cr + sy * sp * sr);
    return out;
}

// Expects unit quaternions, since the dot product is taken as the cosine of the angle between
// them; the result is not normalised again.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, FLOAT t) {
    FLOAT dot = D3DXQuaternionDot(q1, q2);
    // q and -q are the same rotation: go the short way round.
    FLOAT sign = 1.0f;
    if (dot < 0.0f) {
        dot = -dot;
        sign = -1.0f;
    }
    // These linear weights stand when the two keys nearly coincide, where sinTheta would be too
    // close to zero to divide by.
    FLOAT w1 = 1.0f - t;
    FLOAT w2 = t;
    if (1.0f - dot > 1e-6f) {
        const FLOAT theta = std::acos(std::fmin(dot, 1.0f));
        const FLOAT sinTheta = std::sin(theta);
        // At dot = 0 and t = 0.5 both weights are 0.7071, which keeps the result at unit length;
        // linear weights of 0.5 would shorten it.
        w1 = std::sin((1.0f - t) * theta) / sinTheta;
        w2 = std::sin(t * theta) / sinTheta;
    }
    // The flip falls on q2 alone, so the path starts at q1 itself, and at t = 1 it may end at -q2.
    w2 *= sign;
    *out = D3DXQUATERNION(w1 * q1->x + w2 * q2->x, w1 * q1->y + w2 * q2->y, w1 * q1->z + w2 * q2->z,
                          w1 * q1->w + w2 * q2->w);
    return out;
}

D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* a,
                                    const D3DXQUATERNION* b, const D3DXQUATERNION* c, FLOAT t) {
    D3DXQUATERNION outer;
    D3DXQUATERNION inner;
    D3DXQuaternionSlerp(&outer, q1, c, t);
    D3DXQuaternionSlerp(&inner, a, b, t);
    // The blend weight is 0 at t = 0 and t = 1, so the curve meets q1 and c there, up to sign. It
    // peaks at 0.5 for t = 0.5, where a and b pull hardest.
    D3DXQuaternionSlerp(out, &outer, &inner, 2.0f * t * (1.0f - t));
    return out;
}

namespace {

FLOAT LengthOf(const D3DXQUATERNION& q) { return D3DXQuaternionLength(&q); }

// The squad tangent at `centre` between `before` and `after`:
// centre x exp(-(ln(centre^-1 x after) + ln(centre^-1 x before)) / 4), products in D3DX order.
D3DXQUATERNION SquadTangent(const D3DXQUATERNION& before, const D3DXQUATERNION& centre, const D3DXQUATERNION& after) {
    D3DXQUATERNION inverse;
    D3DXQuaternionInverse(&inverse, &centre);
    D3DXQUATERNION toAfter;
    // Expresses the neighbour relative to centre, so its logarithm is a plain vector that can be
    // added to the other one.
    D3DXQuaternionMultiply(&toAfter, &inverse, &after);
    D3DXQuaternionLn(&toAfter, &toAfter);
    D3DXQUATERNION toBefore;
    D3DXQuaternionMultiply(&toBefore, &inverse, &before);
    D3DXQuaternionLn(&toBefore, &toBefore);
    // Neighbours placed evenly on either side have opposite logarithms: the sum is zero, its
    // exponential is the identity, and the tangent is centre itself.
    D3DXQUATERNION sum = (toAfter + toBefore) * -0.25f;
    D3DXQuaternionExp(&sum, &sum);
    D3DXQUATERNION result;
    D3DXQuaternionMultiply(&result, &centre, &sum);
    return result;
}

}  // namespace

void D3DXQuaternionSquadSetup(D3DXQUATERNION* aOut, D3DXQUATERNION* bOut, D3DXQUATERNION* cOut,
                              const D3DXQUATERNION* q0, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                              const D3DXQUATERNION* q3) {
    // Pick the signs that keep neighbouring keys in the same hemisphere.
    D3DXQUATERNION p0 = *q0;
    const D3DXQUATERNION p1 = *q1;
    D3DXQUATERNION p2 = *q2;
    D3DXQUATERNION p3 = *q3;
    // The sum is shorter than the difference exactly when the dot product is negative. p1 is the
    // fixed reference and keeps its sign.
    if (LengthOf(p0 + p1) < LengthOf(p0 - p1)) p0 = -p0;
    if (LengthOf(p1 + p2) < LengthOf(p1 - p2)) p2 = -p2;
    // Has to follow the choice for p2, because p3 is compared with the sign p2 finally took.
    if (LengthOf(p2 + p3) < LengthOf(p2 - p3)) p3 = -p3;
    // a belongs to the key p1 and b to p2. The c output is p2 with its chosen sign, so Squad
    // should get that and not the caller's q2.
    const D3DXQUATERNION a = SquadTangent(p0, p1, p2);
    const D3DXQUATERNION b = SquadTangent(p1, p2, p3);
    *aOut = a;
    *bOut = b;
    *cOut = p2;
}
