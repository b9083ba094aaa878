#include <Vorn/Core/Vector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

using Vorn::Vector;

namespace {

// Applications read and write x, y, z directly and pass vectors as 3 floats.
static_assert(sizeof(Vector) == 12, "three floats, nothing else");
static_assert(std::is_standard_layout<Vector>::value, "plain layout");
static_assert(offsetof(Vector, x) == 0 && offsetof(Vector, y) == 4 && offsetof(Vector, z) == 8,
              "x, y, z in this order");
// The member and the free operator both match a + b; it must still compile.
static_assert(std::is_same<decltype(Vector() + Vector()), Vector>::value, "a + b is a Vector");

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Exact: every expected value below is the float the computation must round to.
void ExpectVector(const Vector& got, float x, float y, float z)
{
    EXPECT_EQ(got.x, x);
    EXPECT_EQ(got.y, y);
    EXPECT_EQ(got.z, z);
}

TEST(Vector, ConstructionAndAssignment)
{
    ExpectVector(Vector(), 0, 0, 0);
    Vector a(1, 2, 3);
    ExpectVector(a, 1, 2, 3);
    Vector copy(a);
    ExpectVector(copy, 1, 2, 3);
    Vector b;
    EXPECT_EQ(&(b = a), &b);
    ExpectVector(b, 1, 2, 3);
    b.VecteurNew(-4, 5.5f, 6);
    ExpectVector(b, -4, 5.5f, 6);
    ExpectVector(a, 1, 2, 3);
}

// Every way of spelling each two-vector operator: the expression, the member
// called by name, the namespace-level function called by name, and both
// through pointers (they are two distinct functions).
TEST(Vector, BinaryOperatorsInEveryForm)
{
    using Member = Vector (Vector::*)(const Vector&) const;
    using Free = Vector (*)(const Vector&, const Vector&);
    const Member memberPlus = &Vector::operator+, memberMinus = &Vector::operator-,
                 memberTimes = &Vector::operator*, memberOver = &Vector::operator/;
    const Free freePlus = &Vorn::operator+, freeMinus = &Vorn::operator-,
               freeTimes = &Vorn::operator*, freeOver = &Vorn::operator/;

    const Vector a(1, 2, 3), b(4, 5, 6), c(2, 4, 6), d(2, 2, 3), five(5, 5, 5), three(3, 3, 3);
    // 5 / 3 divided outright is 1.66666663f; times the rounded 1 / 3 it would be 1.66666675f.
    const float fiveThirds = 1.66666663f;
    const struct {
        const char* form;
        Vector got;
        Vector want;
    } cases[] = {
        {"a + b", a + b, {5, 7, 9}},
        {"a.operator+(b)", a.operator+(b), {5, 7, 9}},
        {"Vorn::operator+(a, b)", Vorn::operator+(a, b), {5, 7, 9}},
        {"(a.*memberPlus)(b)", (a.*memberPlus)(b), {5, 7, 9}},
        {"freePlus(a, b)", freePlus(a, b), {5, 7, 9}},
        {"a - b", a - b, {-3, -3, -3}},
        {"a.operator-(b)", a.operator-(b), {-3, -3, -3}},
        {"Vorn::operator-(a, b)", Vorn::operator-(a, b), {-3, -3, -3}},
        {"(a.*memberMinus)(b)", (a.*memberMinus)(b), {-3, -3, -3}},
        {"freeMinus(a, b)", freeMinus(a, b), {-3, -3, -3}},
        {"a * b", a * b, {4, 10, 18}},
        {"a.operator*(b)", a.operator*(b), {4, 10, 18}},
        {"Vorn::operator*(a, b)", Vorn::operator*(a, b), {4, 10, 18}},
        {"(a.*memberTimes)(b)", (a.*memberTimes)(b), {4, 10, 18}},
        {"freeTimes(a, b)", freeTimes(a, b), {4, 10, 18}},
        {"c / d", c / d, {1, 2, 2}},
        {"c.operator/(d)", c.operator/(d), {1, 2, 2}},
        {"Vorn::operator/(c, d)", Vorn::operator/(c, d), {1, 2, 2}},
        {"(c.*memberOver)(d)", (c.*memberOver)(d), {1, 2, 2}},
        {"freeOver(c, d)", freeOver(c, d), {1, 2, 2}},
        {"five / three", five / three, {fiveThirds, fiveThirds, fiveThirds}},
        {"Vorn::operator/(five, three)", Vorn::operator/(five, three),
         {fiveThirds, fiveThirds, fiveThirds}},
        {"(a + b) * c - d / d", (a + b) * c - d / d, {9, 27, 53}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        ExpectVector(c.got, c.want.x, c.want.y, c.want.z);
    }
}

TEST(Vector, ScalarAndUnaryOperators)
{
    const Vector a(1, 2, 3), c(2, 4, 6), five(5, 5, 5);
    // One division then three multiplications: 5 * (1 / 3) rounds up to 1.66666675f.
    const float fiveTimesThird = 1.66666675f;
    const struct {
        const char* form;
        Vector got;
        Vector want;
    } cases[] = {
        {"a + 1.5", a + 1.5f, {2.5f, 3.5f, 4.5f}},
        {"a - 0.5", a - 0.5f, {0.5f, 1.5f, 2.5f}},
        {"a * 2", a * 2.0f, {2, 4, 6}},
        {"c / 2", c / 2.0f, {1, 2, 3}},
        {"five / 3", five / 3.0f, {fiveTimesThird, fiveTimesThird, fiveTimesThird}},
        {"-a", -a, {-1, -2, -3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        ExpectVector(c.got, c.want.x, c.want.y, c.want.z);
    }
    EXPECT_TRUE(std::signbit((-Vector()).x)) << "negation flips the sign of zero";
}

TEST(Vector, CompoundAssignmentReturnsThisVector)
{
    const float fiveTimesThird = 1.66666675f;
    const struct {
        const char* form;
        Vector start;
        Vector& (*apply)(Vector&);
        Vector want;
    } cases[] = {
        {"+= (4, 5, 6)", {1, 2, 3}, [](Vector& v) -> Vector& { return v += Vector(4, 5, 6); },
         {5, 7, 9}},
        {"-= (4, 5, 6)", {1, 2, 3}, [](Vector& v) -> Vector& { return v -= Vector(4, 5, 6); },
         {-3, -3, -3}},
        {"+= 1.5", {1, 2, 3}, [](Vector& v) -> Vector& { return v += 1.5f; }, {2.5f, 3.5f, 4.5f}},
        {"-= 0.5", {1, 2, 3}, [](Vector& v) -> Vector& { return v -= 0.5f; }, {0.5f, 1.5f, 2.5f}},
        {"*= 2", {1, 2, 3}, [](Vector& v) -> Vector& { return v *= 2.0f; }, {2, 4, 6}},
        {"/= 2", {2, 4, 6}, [](Vector& v) -> Vector& { return v /= 2.0f; }, {1, 2, 3}},
        {"/= 3", {5, 5, 5}, [](Vector& v) -> Vector& { return v /= 3.0f; },
         {fiveTimesThird, fiveTimesThird, fiveTimesThird}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        Vector v = c.start;
        EXPECT_EQ(&c.apply(v), &v);
        ExpectVector(v, c.want.x, c.want.y, c.want.z);
    }
}

TEST(Vector, DotAndCrossProducts)
{
    EXPECT_EQ(Vector(1, 2, 3) % Vector(4, 5, 6), 32.0f);
    // Summed z, y, then x: -1e8 + 1e8 is 0, then + 1 gives 1. Starting from x,
    // 1 + 1e8 rounds back to 1e8 and the result would be 0.
    EXPECT_EQ(Vector(1, 1e8f, -1e8f) % Vector(1, 1, 1), 1.0f);

    ExpectVector(Vector(1, 0, 0) ^ Vector(0, 1, 0), 0, 0, 1);
    ExpectVector(Vector(0, 1, 0) ^ Vector(1, 0, 0), 0, 0, -1);
    ExpectVector(Vector(1, 2, 3) ^ Vector(4, 5, 6), -3, 6, -3);
}

TEST(Vector, LengthsAndAngles)
{
    EXPECT_EQ(Vector(3, 0, 4).length(), 5.0f);
    EXPECT_EQ(Vector(2, 3, 6).length(), 7.0f);
    EXPECT_EQ(Vector(1, 2, 3).distance(Vector(4, 6, 3)), 5.0f);
    EXPECT_EQ(Vector(4, 6, 3).distance(Vector(1, 2, 3)), 5.0f);

    const struct {
        Vector a, b;
        float cosine;
    } angles[] = {
        {{1, 0, 0}, {0, 2, 0}, 0.0f},
        {{1, 0, 0}, {2, 0, 0}, 1.0f},
        {{1, 0, 0}, {-3, 0, 0}, -1.0f},
        {{3, 0, 4}, {0, 0, 2}, 0.8f},
    };
    for (const auto& c : angles) {
        Vector a = c.a, b = c.b;
        EXPECT_FLOAT_EQ(a.CosAngle(b), c.cosine) << "(" << a.x << ", " << a.y << ", " << a.z
                                                 << ") and (" << b.x << ", " << b.y << ", " << b.z
                                                 << ")";
    }
}

TEST(Vector, Normalize)
{
    const struct {
        Vector v;
        Vector want;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        // Times 1 / 7 rounded, not divided by 7: x and z each land one step
        // away from 3 / 7 (0.428571433f) and 6 / 7 (0.857142866f).
        {{3, 2, 6}, {0.428571463f, 0.285714298f, 0.857142925f}},
        {{0, -2, 0}, {0, -1, 0}},
        // 1e-30 squared underflows in float: the length is exactly 0.
        {{1e-30f, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Vector v = c.v;
        v.normalize();
        SCOPED_TRACE(testing::Message() << "(" << c.v.x << ", " << c.v.y << ", " << c.v.z << ")");
        ExpectVector(v, c.want.x, c.want.y, c.want.z);
    }
    // An exact zero length sets plain zeros rather than dividing.
    Vector negativeZero(0, 0, -0.0f);
    negativeZero.normalize();
    EXPECT_FALSE(std::signbit(negativeZero.z));
}

// Each comparison holds as soon as one component satisfies it.
TEST(Vector, ComparisonsComponentByComponent)
{
    const struct {
        Vector a, b;
        int equal, notEqual, greater, less;
    } cases[] = {
        {{1, 5, 0}, {2, 0, 0}, 0, 1, 1, 1}, // both greater and less
        {{1, 1, 1}, {1, 1, 1}, 1, 0, 0, 0},
        {{0, 0, 0}, {0, 0, -0.0f}, 1, 0, 0, 0},
        {{1, 2, 3}, {1, 2, 4}, 0, 1, 0, 1}, // decided by z alone
        {{1, 2, 5}, {1, 2, 4}, 0, 1, 1, 0},
        {{kNaN, 0, 0}, {kNaN, 0, 0}, 0, 1, 0, 0},
        {{kNaN, 1, 0}, {0, 0, 0}, 0, 1, 1, 0}, // y decides past the NaN
    };
    for (const auto& c : cases) {
        Vector a = c.a;
        SCOPED_TRACE(testing::Message() << "(" << c.a.x << ", " << c.a.y << ", " << c.a.z
                                        << ") against (" << c.b.x << ", " << c.b.y << ", "
                                        << c.b.z << ")");
        EXPECT_EQ(a == c.b, c.equal);
        EXPECT_EQ(a != c.b, c.notEqual);
        EXPECT_EQ(a > c.b, c.greater);
        EXPECT_EQ(a < c.b, c.less);
    }
}

} // namespace
