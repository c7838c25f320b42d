// The D3DX math against values worked out by hand, and against the identities that tie its
// functions together (quaternion and matrix forms of one rotation, project and unproject).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx9/D3DX9Math.h"

namespace {

// This is an absolute bound, so it grows stricter as values grow: near 1000 neighbouring floats
// are already about 6e-5 apart. Checks on screen coordinates and unprojected points therefore pass
// or use a wider one.
constexpr float kTolerance = 1e-4f;

// The indices of m run from 0 while the message uses the 1-based member names, so a mismatch at
// m[3][1] is reported as _42. EXPECT rather than ASSERT lets one run list all the wrong elements.
void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = kTolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "element _" << r + 1 << c + 1;
        }
    }
}

void ExpectVectorNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// q and -q are one rotation: compare the rotations, not the signs.
void ExpectSameRotation(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected) {
    // Each rotation term of the matrix is built from products of two quaternion components, so
    // negating all four changes nothing. The conversion presumes unit length, which is why some
    // callers check the length separately.
    D3DXMATRIX a, e;
    D3DXMatrixRotationQuaternion(&a, &actual);
    D3DXMatrixRotationQuaternion(&e, &expected);
    ExpectMatrixNear(a, e);
}

// Unlike ExpectSameRotation this is strict about sign: q against -q fails. Use it where the sign
// of the result is part of what is expected.
void ExpectQuaternionNear(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
    EXPECT_NEAR(actual.w, expected.w, kTolerance);
}

// The angle is in radians, and the result is (0, sin(angle/2), 0, cos(angle/2)). Because of the
// half angle, w turns negative for yaws between 180 and 540 degrees, which the short-way slerp
// test relies on.
D3DXQUATERNION Yaw(float angle) {
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, angle, 0.0f, 0.0f);
    return q;
}

// ---------------------------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------------------------

TEST(D3DXVectorTest, LengthDotCrossAndNormalise) {
    // 4 + 9 + 36 = 49 is a perfect square, so the length is exactly 7. The dot product with w
    // below is 2 - 3 + 12 = 11.
    const D3DXVECTOR3 v(2.0f, 3.0f, 6.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 7.0f);
    EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&v), 49.0f);
    const D3DXVECTOR3 w(1.0f, -1.0f, 2.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&v, &w), 11.0f);

    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &x, &y);
    ExpectVectorNear(cross, D3DXVECTOR3(0, 0, 1));
    D3DXVec3Cross(&cross, &v, &w);  // (3*2 - 6*-1, 6*1 - 2*2, 2*-1 - 3*1)
    ExpectVectorNear(cross, D3DXVECTOR3(12, 2, -5));

    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &v);
    ExpectVectorNear(n, D3DXVECTOR3(2.0f / 7, 3.0f / 7, 6.0f / 7));

    // A 3-4-5 triangle with one negative side: the length is 5 and the sign must survive
    // normalising.
    const D3DXVECTOR2 a(3.0f, -4.0f);
    EXPECT_FLOAT_EQ(D3DXVec2Length(&a), 5.0f);
    D3DXVECTOR2 na;
    D3DXVec2Normalize(&na, &a);
    EXPECT_FLOAT_EQ(na.x, 0.6f);
    EXPECT_FLOAT_EQ(na.y, -0.8f);
}

TEST(D3DXVectorTest, NormalisingZeroGivesZeroAndInPlaceWorks) {
    const D3DXVECTOR3 zero(0, 0, 0);
    // Filled with 5s beforehand, so the test can tell a zero that was written from an output that
    // was left alone. The call also has to return its output pointer.
    D3DXVECTOR3 n(5, 5, 5);
    EXPECT_EQ(D3DXVec3Normalize(&n, &zero), &n);
    EXPECT_EQ(n, zero);
    D3DXVECTOR2 z2(0, 0);
    D3DXVec2Normalize(&z2, &z2);
    EXPECT_EQ(z2, D3DXVECTOR2(0, 0));

    // The output is the input here, so the length must be taken before any component is
    // overwritten. Dividing by 4 is exact in binary, which allows the exact comparison.
    D3DXVECTOR3 v(0, 0, -4);
    D3DXVec3Normalize(&v, &v);
    EXPECT_EQ(v, D3DXVECTOR3(0, 0, -1));
    // The output aliases the first operand. Were x stored before y is computed, y would read -3 in
    // place of 1 and come out as 3*4 + 3*6 = 30 instead of 6.
    D3DXVECTOR3 c(1, 2, 3);
    const D3DXVECTOR3 d(4, 5, 6);
    D3DXVec3Cross(&c, &c, &d);  // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4)
    ExpectVectorNear(c, D3DXVECTOR3(-3, 6, -3));
}

TEST(D3DXVectorTest, Operators) {
    // Whole numbers and halves are exact in binary floating point, so these checks can use ==
    // instead of a tolerance.
    const D3DXVECTOR3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(a + b, D3DXVECTOR3(5, 7, 9));
    EXPECT_EQ(b - a, D3DXVECTOR3(3, 3, 3));
    EXPECT_EQ(a * 2.0f, D3DXVECTOR3(2, 4, 6));
    EXPECT_EQ(2.0f * a, D3DXVECTOR3(2, 4, 6));
    EXPECT_EQ(b / 2.0f, D3DXVECTOR3(2, 2.5f, 3));
    EXPECT_EQ(-a, D3DXVECTOR3(-1, -2, -3));
    // Traced for x: 1 + 4 = 5, less 1 is 4, halved is 2. The copy in c must leave a unchanged,
    // since a is compared with b afterwards.
    D3DXVECTOR3 c = a;
    c += b;
    c -= D3DXVECTOR3(1, 1, 1);
    c *= 0.5f;
    EXPECT_EQ(c, D3DXVECTOR3(2, 3, 4));
    EXPECT_NE(a, b);
    // The vector converts to a pointer to its first component, so x, y, z must lie next to each
    // other in that order; index 2 is z.
    const FLOAT* f = c;
    EXPECT_EQ(f[2], 4.0f);

    const D3DXVECTOR2 p(1, 2), q(3, 5);
    EXPECT_EQ(q - p, D3DXVECTOR2(2, 3));
    EXPECT_EQ((p + q) * 0.5f, D3DXVECTOR2(2, 3.5f));

    const D3DXVECTOR4 u(1, 2, 3, 4);
    EXPECT_EQ(u * 2.0f - u, u);
}

TEST(D3DXVectorTest, TransformCoordDividesByWAndTransformNormalIgnoresTranslation) {
    D3DXMATRIX t;
    // Vectors are rows, so the translation sits in the fourth row. TransformCoord takes the point
    // with w = 1 and picks that row up; TransformNormal takes w = 0 and drops it.
    D3DXMatrixTranslation(&t, 10, 20, 30);
    const D3DXVECTOR3 v(1, 2, 3);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &t);
    ExpectVectorNear(out, D3DXVECTOR3(11, 22, 33));
    D3DXVec3TransformNormal(&out, &v, &t);
    ExpectVectorNear(out, D3DXVECTOR3(1, 2, 3));

    // A matrix that puts 2 z into w: the point is divided by it.
    D3DXMATRIX p(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0);
    // Here w = 2 * 1 = 2, so (4, 6, 1) becomes (2, 3, 0.5). With the translation above w stayed 1,
    // and a missing division would have gone unnoticed.
    const D3DXVECTOR3 far(4, 6, 1);
    D3DXVec3TransformCoord(&out, &far, &p);
    ExpectVectorNear(out, D3DXVECTOR3(2, 3, 0.5f));
}

// ---------------------------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------------------------

D3DXMATRIX Counting() { return D3DXMATRIX(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16); }

TEST(D3DXMatrixTest, MultiplyIsRowTimesColumn) {
    const D3DXMATRIX a = Counting();
    const D3DXMATRIX b(2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 0, 1, 4, 2, 1, 1);
    // First element: 1*2 + 2*0 + 3*1 + 4*4 = 21. The operands in the other order would give 2*1 +
    // 0*5 + 1*9 + 0*13 = 11, so the table also fixes the order.
    const D3DXMATRIX expected(21, 10, 5, 13, 49, 22, 13, 33, 77, 34, 21, 53, 105, 46, 29, 73);
    D3DXMATRIX product;
    EXPECT_EQ(D3DXMatrixMultiply(&product, &a, &b), &product);
    EXPECT_EQ(product, expected);
    EXPECT_EQ(a * b, expected);

    // The output may be either input.
    D3DXMATRIX inPlace = a;
    // Left and right aliasing are tried separately, because writing the product straight into the
    // output spoils different reads in each case: the rest of the current row on the left, the
    // rows still needed on the right.
    D3DXMatrixMultiply(&inPlace, &inPlace, &b);
    EXPECT_EQ(inPlace, expected);
    inPlace = b;
    D3DXMatrixMultiply(&inPlace, &a, &inPlace);
    EXPECT_EQ(inPlace, expected);
    D3DXMATRIX compound = a;
    compound *= b;
    EXPECT_EQ(compound, expected);
}

TEST(D3DXMatrixTest, ProductAppliesTheLeftMatrixFirst) {
    // Rotate a quarter turn about y, then move: the point moves after it has turned.
    D3DXMATRIX rotation, translation;
    D3DXMatrixRotationY(&rotation, D3DX_PI / 2);
    D3DXMatrixTranslation(&translation, 100, 0, 0);
    // The turn takes (0, 0, 1) to (1, 0, 0) and the move then gives (101, 0, 0). With the factors
    // swapped the point would move first and then swing round to (1, 0, -100).
    const D3DXMATRIX world = rotation * translation;
    const D3DXVECTOR3 forward(0, 0, 1);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &forward, &world);
    ExpectVectorNear(out, D3DXVECTOR3(101, 0, 0));
}

TEST(D3DXMatrixTest, IdentityTransposeScalingTranslation) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    EXPECT_EQ(m, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    const D3DXMATRIX counting = Counting();
    D3DXMatrixTranspose(&m, &counting);
    EXPECT_EQ(m, D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    // Transposing in place has to swap each pair of mirrored elements; a plain copy would
    // overwrite one of the pair before it was read. Two transposes must bring back the original.
    D3DXMatrixTranspose(&m, &m);
    EXPECT_EQ(m, Counting());
    D3DXMatrixScaling(&m, 2, 3, 4);
    EXPECT_EQ(m, D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1));
    D3DXMatrixTranslation(&m, 5, 6, 7);
    EXPECT_EQ(m, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1));
    // The call operator counts rows and columns from 0 and the member names count from 1, so m(3,
    // 1) and _42 are the same element, the y translation.
    EXPECT_EQ(m(3, 1), 6.0f);
    EXPECT_EQ(m._42, 6.0f);
}

// One row of the table for AxisRotationsAreLeftHanded. A unit input vector picks out a single row
// of the matrix, so each axis gets two entries, one for each direction that the rotation moves.
struct AxisRotationCase {
    const char* name;
    // Takes the output matrix first and the angle in radians, the signature shared by the X, Y and
    // Z builders, so one loop can drive them all.
    D3DXMATRIX* (*build)(D3DXMATRIX*, FLOAT);
    D3DXVECTOR3 input;
    D3DXVECTOR3 quarterTurn;  // where +90 degrees takes the input
};

TEST(D3DXMatrixTest, AxisRotationsAreLeftHanded) {
    // Left-handed: seen from the positive end of the axis, a positive angle turns clockwise.
    const AxisRotationCase cases[] = {
        {"x", D3DXMatrixRotationX, D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, 1)},
        {"x", D3DXMatrixRotationX, D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, -1, 0)},
        {"y", D3DXMatrixRotationY, D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(1, 0, 0)},
        {"y", D3DXMatrixRotationY, D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 0, -1)},
        {"z", D3DXMatrixRotationZ, D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0)},
        {"z", D3DXMatrixRotationZ, D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(-1, 0, 0)},
    };
    for (const AxisRotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXMATRIX m;
        c.build(&m, D3DX_PI / 2);
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &c.input, &m);
        ExpectVectorNear(out, c.quarterTurn);
    }
    // A yaw of theta faces (sin theta, cos theta) on the x, z plane.
    D3DXMATRIX yaw;
    // Half a radian keeps both sine and cosine away from 0 and 1, so swapping them would show; the
    // quarter turns above cannot reveal that. The forward vector reads off the third row, (sin, 0,
    // cos).
    D3DXMatrixRotationY(&yaw, 0.5f);
    const D3DXVECTOR3 forward(0, 0, 1);
    D3DXVECTOR3 facing;
    D3DXVec3TransformNormal(&facing, &forward, &yaw);
    ExpectVectorNear(facing, D3DXVECTOR3(std::sin(0.5f), 0, std::cos(0.5f)));
}

TEST(D3DXMatrixTest, YawPitchRollIsRollThenPitchThenYaw) {
    // Each entry is yaw, pitch, roll in radians. The first three turn about one axis alone, so a
    // failure there points at a single angle; the last two mix all three and so depend on the
    // order.
    const float angles[][3] = {
        {0.3f, 0.0f, 0.0f}, {0.0f, 0.7f, 0.0f}, {0.0f, 0.0f, -1.1f}, {0.4f, -0.9f, 2.2f}, {3.0f, 1.2f, -0.5f}};
    for (const auto& a : angles) {
        D3DXMATRIX ypr, rx, ry, rz;
        D3DXMatrixRotationYawPitchRoll(&ypr, a[0], a[1], a[2]);
        D3DXMatrixRotationY(&ry, a[0]);
        D3DXMatrixRotationX(&rx, a[1]);
        D3DXMatrixRotationZ(&rz, a[2]);
        // The left factor applies first, so roll stands leftmost even though it is the last
        // argument of the combined call.
        ExpectMatrixNear(ypr, rz * rx * ry);
    }
}

TEST(D3DXMatrixTest, InverseAndDeterminant) {
    // The last column is (0, 0, 0, 1), so the determinant is that of the upper 3 x 3 part: 2 *
    // (3*4 - 1*0) - 1 * (0*4 - 1*1) = 24 + 1 = 25.
    const D3DXMATRIX m(2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 5, -2, 3, 1);
    FLOAT det = 0;
    D3DXMATRIX inverse;
    // ASSERT, because the products below would otherwise read a matrix that was never filled in.
    ASSERT_EQ(D3DXMatrixInverse(&inverse, &det, &m), &inverse);
    EXPECT_NEAR(det, 25.0f, 1e-4f);
    EXPECT_NEAR(D3DXMatrixDeterminant(&m), 25.0f, 1e-4f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ExpectMatrixNear(m * inverse, identity);
    ExpectMatrixNear(inverse * m, identity);

    // Known inverses: a translation's is the opposite translation, a scaling's the reciprocal one.
    D3DXMATRIX t, expected;
    D3DXMatrixTranslation(&t, 3, -4, 5);
    // The determinant output is optional and may be null. The same call also inverts in place, so
    // the input must be fully read before the result is stored.
    D3DXMatrixInverse(&t, nullptr, &t);
    D3DXMatrixTranslation(&expected, -3, 4, -5);
    ExpectMatrixNear(t, expected);
    D3DXMATRIX s;
    D3DXMatrixScaling(&s, 2, 4, 8);
    EXPECT_NEAR(D3DXMatrixDeterminant(&s), 64.0f, 1e-4f);
    D3DXMatrixInverse(&s, nullptr, &s);
    D3DXMatrixScaling(&expected, 0.5f, 0.25f, 0.125f);
    ExpectMatrixNear(s, expected);

    // A rotation's inverse is its transpose; this exercises every cofactor.
    D3DXMATRIX r, rt;
    D3DXMatrixRotationYawPitchRoll(&r, 0.3f, 1.1f, -0.7f);
    D3DXMatrixTranslation(&t, 9, 8, 7);
    // Undoing a turn followed by a move means moving back first and then turning back, so the
    // expected inverse below is back * rt, not rt * back.
    const D3DXMATRIX rigid = r * t;
    D3DXMatrixInverse(&inverse, nullptr, &rigid);
    D3DXMatrixTranspose(&rt, &r);
    D3DXMATRIX back;
    D3DXMatrixTranslation(&back, -9, -8, -7);
    ExpectMatrixNear(inverse, back * rt);
}

TEST(D3DXMatrixTest, SingularMatrixHasNoInverse) {
    D3DXMATRIX flat;
    // A zero scale on y flattens space, so the determinant is 0 and no inverse exists.
    D3DXMatrixScaling(&flat, 1, 0, 1);
    // Both outputs start with recognisable values because they are treated differently on failure:
    // the determinant is still written, as 0, while the matrix keeps its old contents.
    D3DXMATRIX out = Counting();
    FLOAT det = 5;
    EXPECT_EQ(D3DXMatrixInverse(&out, &det, &flat), nullptr);
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(out, Counting());  // untouched
}

TEST(D3DXMatrixTest, LookAtLHOfTheTopDownCamera) {
    // The play camera: above the origin, looking down, up the screen along +z.
    const D3DXVECTOR3 eye(0, 1000, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    ExpectMatrixNear(view, D3DXMATRIX(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1000, 1));
    // Screen right is world +x, screen up world +z, depth the distance below the eye.
    const D3DXVECTOR3 p(10, 0, 20);
    D3DXVECTOR3 v;
    D3DXVec3TransformCoord(&v, &p, &view);
    ExpectVectorNear(v, D3DXVECTOR3(10, 20, 1000));

    // A general eye: the eye maps to the origin and the target onto +z at its distance.
    const D3DXVECTOR3 eye2(3, 4, -5), at2(-1, 2, 7), up2(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye2, &at2, &up2);
    D3DXVec3TransformCoord(&v, &eye2, &view);
    ExpectVectorNear(v, D3DXVECTOR3(0, 0, 0));
    D3DXVec3TransformCoord(&v, &at2, &view);
    const D3DXVECTOR3 d = at2 - eye2;
    ExpectVectorNear(v, D3DXVECTOR3(0, 0, D3DXVec3Length(&d)));
}

TEST(D3DXMatrixTest, PerspectiveFovLHMapsNearToZeroAndFarToOne) {
    D3DXMATRIX p;
    // The arguments are vertical field of view, aspect ratio, near and far. Depth scale is 1500 /
    // (1500 - 500) = 1.5 and offset is -500 * 1.5 = -750; after the division by z this gives 0 at
    // 500 and (2250 - 750) / 1500 = 1 at 1500.
    D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 4, 2.0f, 500, 1500);
    const float yScale = 1.0f / std::tan(D3DX_PI / 8);  // 2.41421
    ExpectMatrixNear(p, D3DXMATRIX(yScale / 2, 0, 0, 0, 0, yScale, 0, 0, 0, 0, 1.5f, 1, 0, 0, -750, 0));
    const D3DXVECTOR3 nearPoint(0, 0, 500), farPoint(0, 0, 1500),
        corner(2 * 500 * std::tan(D3DX_PI / 8), 500 * std::tan(D3DX_PI / 8), 500);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &nearPoint, &p);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    D3DXVec3TransformCoord(&out, &farPoint, &p);
    EXPECT_NEAR(out.z, 1.0f, 1e-6f);
    // The top right edge of the field of view at the near plane.
    D3DXVec3TransformCoord(&out, &corner, &p);
    ExpectVectorNear(out, D3DXVECTOR3(1, 1, 0));
}

TEST(D3DXMatrixTest, MatrixOperators) {
    // Small integers scaled by powers of two stay exact, so the whole test compares with ==.
    const D3DXMATRIX a = Counting();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(a + identity - identity, a);
    EXPECT_EQ(a * 2.0f, a + a);
    EXPECT_EQ(2.0f * a, a + a);
    EXPECT_EQ((a * 4.0f) / 4.0f, a);
    EXPECT_EQ(-a + a, a * 0.0f);
    EXPECT_EQ(a * identity, a);
    D3DXMATRIX b = a;
    // The call operator returns a reference that can be assigned through. It changes b alone; if b
    // shared storage with a, the two would still be equal.
    b(2, 3) = 0;
    EXPECT_NE(a, b);
    // The pointer runs through the elements row by row, so index 7 is the last element of the
    // second row. The constructor from an array below reads the same order back.
    const FLOAT* f = a;
    EXPECT_EQ(f[7], 8.0f);
    const D3DXMATRIX fromArray(f);
    EXPECT_EQ(fromArray, a);
}

// ---------------------------------------------------------------------------------------------
// Quaternions
// ---------------------------------------------------------------------------------------------

TEST(D3DXQuaternionTest, YawPitchRollKnownValues) {
    // sin 45 = cos 45 = sqrt(0.5). A quaternion holds half the angle, so a quarter turn puts this
    // value both in its axis component and in w, and a half turn gives 1 and 0.
    const float h = std::sqrt(0.5f);
    struct Case {
        float yaw, pitch, roll;
        D3DXQUATERNION expected;
    };
    const Case cases[] = {
        {0, 0, 0, D3DXQUATERNION(0, 0, 0, 1)},           {D3DX_PI / 2, 0, 0, D3DXQUATERNION(0, h, 0, h)},
        {0, D3DX_PI / 2, 0, D3DXQUATERNION(h, 0, 0, h)}, {0, 0, D3DX_PI / 2, D3DXQUATERNION(0, 0, h, h)},
        {D3DX_PI, 0, 0, D3DXQUATERNION(0, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        D3DXQUATERNION q;
        D3DXQuaternionRotationYawPitchRoll(&q, c.yaw, c.pitch, c.roll);
        // The strict comparison also fixes which of the two signs the builder returns.
        ExpectQuaternionNear(q, c.expected);
    }
}

TEST(D3DXQuaternionTest, QuaternionAndMatrixFormsAgree) {
    const float angles[][3] = {{0.3f, 0.0f, 0.0f},  {0.0f, 0.7f, 0.0f},  {0.0f, 0.0f, -1.1f},
                               {0.4f, -0.9f, 2.2f}, {3.0f, 1.2f, -0.5f}, {-2.5f, 0.1f, 0.9f}};
    for (const auto& a : angles) {
        D3DXQUATERNION q;
        D3DXQuaternionRotationYawPitchRoll(&q, a[0], a[1], a[2]);
        // Checked before the conversion because the matrix formula gives a pure rotation only for
        // a unit quaternion; a length error would otherwise show up as a confusing matrix
        // mismatch.
        EXPECT_NEAR(D3DXQuaternionLength(&q), 1.0f, 1e-5f);
        D3DXMATRIX fromQuaternion, direct;
        D3DXMatrixRotationQuaternion(&fromQuaternion, &q);
        D3DXMatrixRotationYawPitchRoll(&direct, a[0], a[1], a[2]);
        ExpectMatrixNear(fromQuaternion, direct);
    }
}

TEST(D3DXQuaternionTest, MultiplyComposesInTheOrderOfMatrices) {
    D3DXQUATERNION q1, q2, product;
    D3DXQuaternionRotationYawPitchRoll(&q1, 0.5f, 0.2f, -0.3f);
    D3DXQuaternionRotationYawPitchRoll(&q2, -1.0f, 0.8f, 0.4f);
    // The product applies q1 first and q2 second, matching m1 * m2 for row vectors. That is the
    // reverse of the usual mathematical notation for quaternion products.
    D3DXQuaternionMultiply(&product, &q1, &q2);
    D3DXMATRIX m1, m2, mp;
    D3DXMatrixRotationQuaternion(&m1, &q1);
    D3DXMatrixRotationQuaternion(&m2, &q2);
    D3DXMatrixRotationQuaternion(&mp, &product);
    ExpectMatrixNear(mp, m1 * m2);
    ExpectQuaternionNear(q1 * q2, product);
    D3DXQUATERNION compound = q1;
    compound *= q2;
    ExpectQuaternionNear(compound, product);
    // Hand-worked: pitch a quarter turn, then yaw a quarter turn.
    const float h = std::sqrt(0.5f);
    // The sign of z tells the two orders apart: pitch then yaw gives -0.5, yaw then pitch would
    // give +0.5, and the other three components are equal either way.
    const D3DXQUATERNION pitch(h, 0, 0, h), yaw(0, h, 0, h);
    D3DXQuaternionMultiply(&product, &pitch, &yaw);
    ExpectQuaternionNear(product, D3DXQUATERNION(0.5f, 0.5f, -0.5f, 0.5f));
}

TEST(D3DXQuaternionTest, NormaliseInverseConjugate) {
    const D3DXQUATERNION q(1, 2, 2, 4);  // length 5
    D3DXQUATERNION n;
    D3DXQuaternionNormalize(&n, &q);
    ExpectQuaternionNear(n, D3DXQUATERNION(0.2f, 0.4f, 0.4f, 0.8f));
    // A zero quaternion has no direction; the expected result is zero again rather than the NaN
    // that dividing by its length would give.
    const D3DXQUATERNION zero(0, 0, 0, 0);
    D3DXQuaternionNormalize(&n, &zero);
    EXPECT_EQ(n, zero);
    D3DXQUATERNION inverse, product, identity;
    D3DXQuaternionInverse(&inverse, &q);
    // The inverse is the conjugate divided by the squared length, 25: -1/25 = -0.04 and 4/25 =
    // 0.16. For a quaternion that is not of unit length it therefore differs from the conjugate
    // checked below.
    ExpectQuaternionNear(inverse, D3DXQUATERNION(-0.04f, -0.08f, -0.08f, 0.16f));
    D3DXQuaternionMultiply(&product, &q, &inverse);
    ExpectQuaternionNear(product, *D3DXQuaternionIdentity(&identity));
    D3DXQUATERNION conjugate;
    D3DXQuaternionConjugate(&conjugate, &q);
    ExpectQuaternionNear(conjugate, D3DXQUATERNION(-1, -2, -2, 4));
}

TEST(D3DXQuaternionTest, LnAndExpAreInverse) {
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, 0.9f, -0.4f, 1.3f);
    D3DXQUATERNION ln, back;
    D3DXQuaternionLn(&ln, &q);
    // For a unit quaternion (v sin a, cos a) the logarithm is (v a, 0), so w is set to 0 exactly
    // and not merely close to it. Exp turns that back into sine and cosine.
    EXPECT_EQ(ln.w, 0.0f);
    D3DXQuaternionExp(&back, &ln);
    ExpectQuaternionNear(back, q);
    // ln of a half turn about y: (0, pi/2, 0, 0).
    const D3DXQUATERNION halfTurn(0, 1, 0, 0);
    D3DXQuaternionLn(&ln, &halfTurn);
    ExpectQuaternionNear(ln, D3DXQUATERNION(0, D3DX_PI / 2, 0, 0));
    // The identity's logarithm is zero and back.
    const D3DXQUATERNION identity(0, 0, 0, 1);
    D3DXQuaternionLn(&ln, &identity);
    ExpectQuaternionNear(ln, D3DXQUATERNION(0, 0, 0, 0));
    D3DXQuaternionExp(&back, &ln);
    ExpectQuaternionNear(back, identity);
}

TEST(D3DXQuaternionTest, SlerpFollowsTheArc) {
    // Both ends turn about y alone, so a point at fraction t of the arc must be the plain yaw of t
    // * 90 degrees: t = 0.25 gives 22.5 degrees.
    const D3DXQUATERNION from = Yaw(0.0f), to = Yaw(D3DX_PI / 2);
    D3DXQUATERNION out;
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        D3DXQuaternionSlerp(&out, &from, &to, t);
        ExpectQuaternionNear(out, Yaw(t * D3DX_PI / 2));
    }
    // Beyond the ends the arc goes on.
    D3DXQuaternionSlerp(&out, &from, &to, 2.0f);
    ExpectQuaternionNear(out, Yaw(D3DX_PI));
}

TEST(D3DXQuaternionTest, SlerpTakesTheShortWay) {
    // -q is the same rotation as q: from yaw 0 to the negated yaw 90 still passes through yaw 45.
    const D3DXQUATERNION from = Yaw(0.0f), to = -Yaw(D3DX_PI / 2);
    D3DXQUATERNION out;
    D3DXQuaternionSlerp(&out, &from, &to, 0.5f);
    ExpectSameRotation(out, Yaw(D3DX_PI / 4));
    EXPECT_NEAR(D3DXQuaternionLength(&out), 1.0f, 1e-5f);
    // Yaw 350 degrees to yaw 10 degrees: through 0, not through 180.
    const D3DXQUATERNION a = Yaw(D3DXToRadian(350)), b = Yaw(D3DXToRadian(10));
    D3DXQuaternionSlerp(&out, &a, &b, 0.5f);
    ExpectSameRotation(out, Yaw(0.0f));
}

TEST(D3DXQuaternionTest, SlerpOfNearlyEqualQuaternionsStaysFinite) {
    // The slerp weights divide by the sine of the angle between the ends, which is at or next to 0
    // here, so a fallback is needed. Passing the same quaternion twice below is the limiting case.
    const D3DXQUATERNION a = Yaw(0.3f), b = Yaw(0.3f + 1e-7f);
    D3DXQUATERNION out;
    D3DXQuaternionSlerp(&out, &a, &b, 0.5f);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z) && std::isfinite(out.w));
    ExpectQuaternionNear(out, a);
    D3DXQuaternionSlerp(&out, &a, &a, 0.7f);
    ExpectQuaternionNear(out, a);
}

TEST(D3DXQuaternionTest, SquadMeetsTheKeysAtTheEnds) {
    D3DXQUATERNION q[4];
    D3DXQuaternionRotationYawPitchRoll(&q[0], 0.0f, 0.1f, 0.0f);
    D3DXQuaternionRotationYawPitchRoll(&q[1], 0.8f, 0.3f, -0.2f);
    D3DXQuaternionRotationYawPitchRoll(&q[2], 1.5f, -0.4f, 0.6f);
    D3DXQuaternionRotationYawPitchRoll(&q[3], 2.1f, 0.2f, 0.1f);
    D3DXQUATERNION a, b, c, out;
    // The curve runs from q[1] to q[2]; the outer keys only shape the control points a and b. c
    // stands for q[2] but may come back negated, so it is compared as a rotation, and it is c that
    // must be handed to squad.
    D3DXQuaternionSquadSetup(&a, &b, &c, &q[0], &q[1], &q[2], &q[3]);
    ExpectSameRotation(c, q[2]);
    // Squad blends the slerp from q[1] to c with the slerp from a to b, using weight 2t(1 - t).
    // That is 0 at both ends, so a and b drop out, and it peaks at 0.5 in the middle.
    D3DXQuaternionSquad(&out, &q[1], &a, &b, &c, 0.0f);
    ExpectSameRotation(out, q[1]);
    D3DXQuaternionSquad(&out, &q[1], &a, &b, &c, 1.0f);
    ExpectSameRotation(out, q[2]);
    D3DXQuaternionSquad(&out, &q[1], &a, &b, &c, 0.5f);
    EXPECT_NEAR(D3DXQuaternionLength(&out), 1.0f, 1e-4f);
}

TEST(D3DXQuaternionTest, SquadOverEvenStepsAboutOneAxisIsSlerp) {
    // Keys a constant step apart about one axis have no curvature to smooth: squad gives slerp.
    const D3DXQUATERNION k0 = Yaw(0.0f), k1 = Yaw(0.4f), k2 = Yaw(0.8f), k3 = Yaw(1.2f);
    D3DXQUATERNION a, b, c, out;
    D3DXQuaternionSquadSetup(&a, &b, &c, &k0, &k1, &k2, &k3);
    // Seen from k1, its neighbours lie +0.4 and -0.4 away. Their logarithms cancel, so the
    // correction is the identity and the control point is the key itself; the same holds at k2.
    ExpectSameRotation(a, k1);
    ExpectSameRotation(b, k2);
    for (float t : {0.2f, 0.5f, 0.9f}) {
        D3DXQuaternionSquad(&out, &k1, &a, &b, &c, t);
        ExpectSameRotation(out, Yaw(0.4f + 0.4f * t));
    }
}

TEST(D3DXQuaternionTest, SquadSetupFlipsKeysIntoOneHemisphere) {
    // Negated keys are the same rotations, so the control points give the same path.
    const D3DXQUATERNION k0 = Yaw(0.0f), k1 = Yaw(0.5f), k2 = Yaw(1.3f), k3 = Yaw(1.6f);
    // k1 keeps its sign because it is also passed directly to squad as the start, and the other
    // keys are brought into line with it.
    const D3DXQUATERNION n0 = -k0, n2 = -k2, n3 = -k3;
    D3DXQUATERNION a1, b1, c1, a2, b2, c2, out1, out2;
    D3DXQuaternionSquadSetup(&a1, &b1, &c1, &k0, &k1, &k2, &k3);
    D3DXQuaternionSquadSetup(&a2, &b2, &c2, &n0, &k1, &n2, &n3);
    // Strict on sign: the dot product of k1 and k2 is cos 0.4, which is positive, so k2 was
    // already in the right hemisphere and -k2 must be flipped back to it.
    ExpectQuaternionNear(c2, c1);
    for (float t : {0.25f, 0.5f, 0.75f}) {
        D3DXQuaternionSquad(&out1, &k1, &a1, &b1, &c1, t);
        D3DXQuaternionSquad(&out2, &k1, &a2, &b2, &c2, t);
        ExpectQuaternionNear(out2, out1);
    }
}

// ---------------------------------------------------------------------------------------------
// Project and unproject
// ---------------------------------------------------------------------------------------------

struct StageView {
    D3DXMATRIX view;
    D3DXMATRIX projection;
    // Origin x, y, then width and height in pixels, then the depth range.
    D3DVIEWPORT9 viewport{0, 0, 1024, 768, 0.0f, 1.0f};

    // The same top-down camera as in the LookAtLH test. A point d below the eye gets depth 1.5 -
    // 750 / d, so the ground plane, at d = 1000, lies at 0.75.
    StageView() {
        const D3DXVECTOR3 eye(0, 1000, 0), at(0, 0, 0), up(0, 0, 1);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // The aspect ratio is 1 although the viewport is 4:3, so 100 world units on the ground
        // cover about 124 pixels across but only 93 up. Mixing up width and height would therefore
        // show.
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.0f, 500, 1500);
    }
};

TEST(D3DXProjectTest, ProjectKnownPoints) {
    const StageView s;
    D3DXVECTOR3 out;
    const D3DXVECTOR3 origin(0, 0, 0);
    // A null world matrix counts as the identity.
    D3DXVec3Project(&out, &origin, &s.viewport, &s.projection, &s.view, nullptr);
    ExpectVectorNear(out, D3DXVECTOR3(512, 384, 0.75f));
    // 100 to the right at depth 1000: x = 512 (1 + 100 cot(pi/8) / 1000); 100 up the screen: y above centre.
    const D3DXVECTOR3 right(100, 0, 0), upScreen(0, 0, 100);
    const float offset = 0.1f / std::tan(D3DX_PI / 8);
    D3DXVec3Project(&out, &right, &s.viewport, &s.projection, &s.view, nullptr);
    ExpectVectorNear(out, D3DXVECTOR3(512 * (1 + offset), 384, 0.75f), 1e-3f);
    D3DXVec3Project(&out, &upScreen, &s.viewport, &s.projection, &s.view, nullptr);
    ExpectVectorNear(out, D3DXVECTOR3(512, 384 * (1 - offset), 0.75f), 1e-3f);
    // The viewport's origin and depth range move the result.
    const D3DVIEWPORT9 shifted{100, 50, 1024, 768, 0.5f, 1.0f};
    // x = 100 + 512, y = 50 + 384, and the depth 0.75 is mapped into the range 0.5..1: 0.5 + 0.75
    // * 0.5 = 0.875.
    D3DXVec3Project(&out, &origin, &shifted, &s.projection, &s.view, nullptr);
    ExpectVectorNear(out, D3DXVECTOR3(612, 434, 0.875f));
    // A world matrix applies first.
    D3DXMATRIX world;
    // This carries the origin to the point tested above as `right`, so both must land on the same
    // pixel.
    D3DXMatrixTranslation(&world, 100, 0, 0);
    D3DXVec3Project(&out, &origin, &s.viewport, &s.projection, &s.view, &world);
    ExpectVectorNear(out, D3DXVECTOR3(512 * (1 + offset), 384, 0.75f), 1e-3f);
}

TEST(D3DXProjectTest, UnprojectOfTheScreenCentreAtTwoThirdsDepth) {
    // Depth 2/3 lies 900 below the eye: (1.5 z - 750) / z = 2/3 gives z = 900.
    const StageView s;
    const D3DXVECTOR3 screen(512, 384, 2.0f / 3.0f);
    D3DXVECTOR3 out;
    ASSERT_EQ(D3DXVec3Unproject(&out, &screen, &s.viewport, &s.projection, &s.view, nullptr), &out);
    // Depth is compressed towards the far plane: around z = 900 a depth error is magnified by 900
    // * 900 / 750 = 1080 in world units, hence the wider tolerance.
    ExpectVectorNear(out, D3DXVECTOR3(0, 100, 0), 1e-2f);
}

TEST(D3DXProjectTest, ProjectThenUnprojectRoundTrips) {
    const StageView s;
    D3DXMATRIX world;
    D3DXMatrixRotationYawPitchRoll(&world, 0.3f, 0.2f, 0.1f);
    const D3DXVECTOR3 points[] = {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(-300, 12.5f, 250), D3DXVECTOR3(350, -20, -360),
                                  D3DXVECTOR3(10, 400, -5)};
    for (const D3DXVECTOR3& p : points) {
        // The null entry tests the default world matrix. The casts give both entries one type,
        // without which the braced list could not be deduced.
        for (const D3DXMATRIX* w : {static_cast<const D3DXMATRIX*>(nullptr), static_cast<const D3DXMATRIX*>(&world)}) {
            D3DXVECTOR3 screen, back;
            D3DXVec3Project(&screen, &p, &s.viewport, &s.projection, &s.view, w);
            D3DXVec3Unproject(&back, &screen, &s.viewport, &s.projection, &s.view, w);
            ExpectVectorNear(back, p, 0.05f);
        }
    }
    // And the other way: screen points at several depths.
    for (const D3DXVECTOR3& screen :
         {D3DXVECTOR3(0, 0, 0.1f), D3DXVECTOR3(1023, 767, 0.9f), D3DXVECTOR3(200, 600, 0.5f)}) {
        // Depths 0.1, 0.5 and 0.9 lie about 536, 750 and 1250 below the eye, so the near, middle
        // and far parts of the range are covered, along with two opposite corners of the viewport.
        D3DXVECTOR3 world3, back;
        D3DXVec3Unproject(&world3, &screen, &s.viewport, &s.projection, &s.view, nullptr);
        D3DXVec3Project(&back, &world3, &s.viewport, &s.projection, &s.view, nullptr);
        ExpectVectorNear(back, screen, 1e-2f);
    }
}

TEST(D3DXProjectTest, UnprojectThroughASingularMatrixFails) {
    const StageView s;
    D3DXMATRIX flat;
    // Flattening z makes the combined world, view and projection matrix singular, so no screen
    // point can be traced back. The output must then keep its preset 7s and the call must return
    // null.
    D3DXMatrixScaling(&flat, 1, 1, 0);
    const D3DXVECTOR3 screen(10, 10, 0.5f);
    D3DXVECTOR3 out(7, 7, 7);
    EXPECT_EQ(D3DXVec3Unproject(&out, &screen, &s.viewport, &s.projection, &s.view, &flat), nullptr);
    EXPECT_EQ(out, D3DXVECTOR3(7, 7, 7));
}

}  // namespace
