/*
 * Checks matrix<float> and quaternion<float> against hand-worked values: point transforms, exact
 * identity, element-wise arithmetic, the product, transpose, the quaternion rotation matrix, the
 * clamped arc cosine, Slerp and dot products. Matrices are read through operator[] as sixteen
 * floats, with element 4*r+c in row r and column c. Most tests are tables whose rows carry a name
 * that is streamed into failure messages.
 */
#include <Vorn/Engine3D.h>

#include <gtest/gtest.h>

#include <cmath>

namespace Vorn {
// Reaches the private arc cosine.
struct QuaternionAccess {
    static float qACos(const quaternion<float>& q, float x) { return q.qACos(x); }
};
} // namespace Vorn

using Vorn::matrix;
using Vorn::quaternion;
using M = matrix<float>;

namespace {

// A matrix, a point to transform in place, and the point it must become.
struct PointCase {
    const char* name;
    M m;
    float in[3];
    float out[3];
};

TEST(Matrix, TransformPointCases)
{
    // The two product rows fix the order. scale(2,3,4)*translate(1,1,1) takes (1,1,1) to (2,3,4)
    // and then to (3,4,5), so the left factor acts first; reversed, (1,1,1) becomes (2,2,2) and
    // then (4,6,8).
    const PointCase cases[] = {
        {"translate origin", M::translate(1, 2, 3), {0, 0, 0}, {1, 2, 3}},
        {"translate ones", M::translate(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
        {"scale then translate", M::scale(2, 3, 4) * M::translate(1, 1, 1), {1, 1, 1}, {3, 4, 5}},
        {"translate then scale", M::translate(1, 1, 1) * M::scale(2, 3, 4), {1, 1, 1}, {4, 6, 8}},
        {"quarter turn about z", M::QuaternionMatrix(0, 0, 0.70710677f, 0.70710677f), {1, 0, 0},
         {0, -1, 0}},
        // The input is read whole before any output is written.
        {"rows mix", M(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), {1, 2, 3}, {2, 1, 3}},
    };
    for (const auto& c : cases) {
        float p[3] = {c.in[0], c.in[1], c.in[2]};
        c.m.transformPoint(p);
        // The 1e-6 tolerance absorbs the rounding that the quarter turn's 0.70710677 brings in.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], c.out[i], 1e-6f) << c.name << " component " << i;
    }
}

TEST(Matrix, IdentityIsExact)
{
    M m;
    EXPECT_TRUE(m.IsIdentity());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], (i == 0 || i == 5 || i == 10 || i == 15) ? 1.0f : 0.0f) << i;
    // IsIdentity compares exactly, so an off-diagonal 1e-7 is already enough to fail it.
    m[1] = 1e-7f;
    EXPECT_FALSE(m.IsIdentity());
    m.identity();
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_TRUE(m == M());
}

TEST(Matrix, SumDifferenceAndScalarCoverEveryElement)
{
    M sum = M::translate(1, 2, 3) + M::translate(1, 2, 3);
    // translate(1,2,3) has a diagonal of ones and 1, 2, 3 in elements 12 to 14, so the sum has a
    // diagonal of 2 and 2, 4, 6 there.
    const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 2};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sum[i], expected[i]) << i;
    // Scalar multiplication scales element 15 as well, so the result equals the sum and not
    // translate(2,4,6).
    M twice = M::translate(1, 2, 3) * 2.0f;
    EXPECT_TRUE(twice == sum);
    M zero = sum - twice;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(zero[i], 0.0f) << i;
}

TEST(Matrix, ProductIsRowTimesColumn)
{
    float a[16], b[16];
    // a holds 1 to 16 and b holds 16 to 1. For example, p[0] = 1*16 + 2*12 + 3*8 + 4*4 = 80. Every
    // sum of these small integers is exact in float, which is why EXPECT_EQ can be used.
    for (int i = 0; i < 16; ++i) {
        a[i] = static_cast<float>(i + 1);
        b[i] = static_cast<float>(16 - i);
    }
    M p = M(a) * M(b);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * r + k] * b[4 * k + c];
            EXPECT_EQ(p[4 * r + c], sum) << r << "," << c;
        }
}

TEST(Matrix, TransposeSwapsAndTwiceRestores)
{
    float a[16];
    for (int i = 0; i < 16; ++i)
        a[i] = static_cast<float>(i);
    M m(a);
    m.transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m[4 * r + c], a[4 * c + r]);
    m.transpose();
    EXPECT_TRUE(m == M(a));
}

TEST(Matrix, QuaternionMatrixQuarterTurn)
{
    // The arguments are x, y, z, w, as the identity (0,0,0,1) further down shows. (0,0,sin 45°,cos
    // 45°) is a quarter turn about z, and -1 in element 1 with +1 in element 4 matches (1,0,0)
    // going to (0,-1,0) above.
    M q = M::QuaternionMatrix(0, 0, 0.70710677f, 0.70710677f);
    EXPECT_NEAR(q[1], -1.0f, 1e-6f);
    EXPECT_NEAR(q[4], 1.0f, 1e-6f);
    EXPECT_NEAR(q[0], 0.0f, 1e-6f);
    EXPECT_NEAR(q[5], 0.0f, 1e-6f);
    EXPECT_EQ(q[10], 1.0f);
    EXPECT_EQ(q[15], 1.0f);
    EXPECT_EQ(q[12], 0.0f);
}

TEST(Quaternion, ArcCosineIsClampedAndNaNCountsAsBelowMinusOne)
{
    quaternion<float> q;
    const struct {
        float x;
        float expected;
    } cases[] = {{-2.0f, 3.1415927f}, {-1.0f, 3.1415927f}, {1.0f, 0.0f}, {7.0f, 0.0f},
                 {0.0f, 1.5707964f}, {NAN, 3.1415927f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Vorn::QuaternionAccess::qACos(q, c.x), c.expected) << c.x;
}

TEST(Quaternion, SlerpCases)
{
    const quaternion<float> identity(0, 0, 0, 1);
    const quaternion<float> quarter(0, 0, 0.70710677f, 0.70710677f);
    // Halving the 90° turn gives (0,0,sin 22.5°,cos 22.5°). In the long arc the dot product is
    // -0.7071, so the path spans 270° of rotation; halfway is 135°, which gives (0,0,-sin
    // 67.5°,cos 67.5°).
    const struct {
        const char* name;
        quaternion<float> p, q;
        float t;
        float expected[4];
    } cases[] = {
        {"half way to a quarter turn", identity, quarter, 0.5f, {0, 0, 0.38268343f, 0.9238795f}},
        {"start", identity, quarter, 0.0f, {0, 0, 0, 1}},
        {"end", identity, quarter, 1.0f, {0, 0, 0.70710677f, 0.70710677f}},
        {"equal quaternions stay put", quarter, quarter, 0.3f, {0, 0, 0.70710677f, 0.70710677f}},
        // No shortest-path flip: a negative dot product goes the long way.
        {"long arc", identity, quaternion<float>(0, 0, -0.70710677f, -0.70710677f), 0.5f,
         {0, 0, -0.9238795f, 0.38268343f}},
    };
    for (const auto& c : cases) {
        // p.Slerp(t, q) returns p at t = 0 and q at t = 1.
        quaternion<float> r = c.p.Slerp(c.t, c.q);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(r[i], c.expected[i], 2e-6f) << c.name << " component " << i;
    }
}

TEST(Quaternion, DotSumsAndArithmetic)
{
    quaternion<float> a(1, 2, 3, 4), b(5, 6, 7, 8);
    // 1*5 + 2*6 + 3*7 + 4*8 = 70.
    EXPECT_EQ(a.Dot(b), 70.0f);
    // s = a + 2b, so s[0] = 1 + 10 = 11 and s[3] = 4 + 16 = 20.
    quaternion<float> s = a + b * 2.0f;
    EXPECT_EQ(s[0], 11.0f);
    EXPECT_EQ(s[3], 20.0f);
    s.Zero();
    EXPECT_EQ(s[0] + s[1] + s[2] + s[3], 0.0f);
    const float raw[4] = {9, 8, 7, 6};
    quaternion<float> c(raw);
    EXPECT_EQ(c[2], 7.0f);
}

} // namespace
