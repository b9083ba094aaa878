/*
 * Three-float vector arithmetic: component-wise and scalar operators, % as the dot product, ^ as
 * the cross product, length, distance, cosine and normalising, plus comparisons that return int.
 */
#include <Vorn/Core/Vector.h>

#include <cmath>

namespace Vorn {

Vector& Vector::operator=(const Vector& b)
{
    x = b.x;
    y = b.y;
    z = b.z;
    return *this;
}

void Vector::VecteurNew(float nx, float ny, float nz)
{
    x = nx;
    y = ny;
    z = nz;
}

float Vector::operator%(const Vector& b) const
{
    // z first: the order is part of the result once the terms differ in size.
    return z * b.z + y * b.y + x * b.x;
}

// Right-handed cross product: (1, 0, 0) ^ (0, 1, 0) = (0, 0, 1).
Vector Vector::operator^(const Vector& b) const
{
    return Vector(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
}

float Vector::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

float Vector::distance(const Vector& b) const
{
    return (*this - b).length();
}

// The dot product divided by both lengths: (1, 0, 0) against (1, 1, 0) gives 1 / 1.414, about
// 0.707.
float Vector::CosAngle(Vector& b)
{
    return (b % *this) / (length() * b.length());
}

void Vector::normalize()
{
    const float l = length();
    // A zero vector stays zero instead of being divided by zero; (3, 4, 0) has length 5 and
    // becomes (0.6, 0.8, 0).
    if (l == 0.0f) {
        x = y = z = 0.0f;
        return;
    }
    const float k = 1.0f / l;
    x *= k;
    y *= k;
    z *= k;
}

Vector Vector::operator+(const Vector& b) const { return Vector(x + b.x, y + b.y, z + b.z); }
Vector Vector::operator+(float s) const { return Vector(x + s, y + s, z + s); }
Vector Vector::operator-(const Vector& b) const { return Vector(x - b.x, y - b.y, z - b.z); }
Vector Vector::operator-(float s) const { return Vector(x - s, y - s, z - s); }
Vector Vector::operator-() const { return Vector(-x, -y, -z); }
Vector Vector::operator*(const Vector& b) const { return Vector(x * b.x, y * b.y, z * b.z); }
Vector Vector::operator*(float s) const { return Vector(s * x, s * y, s * z); }
Vector Vector::operator/(const Vector& b) const { return Vector(x / b.x, y / b.y, z / b.z); }

Vector Vector::operator/(float s) const
{
    // Multiplies by the reciprocal, so a result can differ in the last bit from dividing each
    // component.
    const float r = 1.0f / s;
    return Vector(x * r, y * r, z * r);
}

Vector& Vector::operator+=(const Vector& b)
{
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
}

Vector& Vector::operator-=(const Vector& b)
{
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
}

Vector& Vector::operator+=(float s)
{
    x += s;
    y += s;
    z += s;
    return *this;
}

Vector& Vector::operator-=(float s)
{
    x -= s;
    y -= s;
    z -= s;
    return *this;
}

Vector& Vector::operator*=(float s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

Vector& Vector::operator/=(float s)
{
    const float r = 1.0f / s;
    x *= r;
    y *= r;
    z *= r;
    return *this;
}

// Exact comparison with no tolerance: 1 when all three components match, 0 otherwise.
int Vector::operator==(const Vector& b)
{
    return x == b.x && y == b.y && z == b.z;
}

int Vector::operator!=(const Vector& b)
{
    return !(*this == b);
}

int Vector::operator>(const Vector& b)
{
    // True when any component is larger, so both a > b and a < b hold for (1, 0, 0) and (0, 1, 0).
    return x > b.x || y > b.y || z > b.z;
}

int Vector::operator<(const Vector& b)
{
    return x < b.x || y < b.y || z < b.z;
}

// The unused type parameter cannot be deduced, so these are reached only as operator+<void>(a, b)
// and the like, never by a plain a + b.
template <typename>
Vector operator+(const Vector& a, const Vector& b)
{
    return Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}

template <typename>
Vector operator-(const Vector& a, const Vector& b)
{
    return Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}

template <typename>
Vector operator*(const Vector& a, const Vector& b)
{
    return Vector(a.x * b.x, a.y * b.y, a.z * b.z);
}

template <typename>
Vector operator/(const Vector& a, const Vector& b)
{
    return Vector(a.x / b.x, a.y / b.y, a.z / b.z);
}

// These put the void versions in the library for callers in other files.
template Vector operator+<void>(const Vector&, const Vector&);
template Vector operator-<void>(const Vector&, const Vector&);
template Vector operator*<void>(const Vector&, const Vector&);
template Vector operator/<void>(const Vector&, const Vector&);

} // namespace Vorn
