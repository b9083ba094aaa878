#pragma once

namespace Vorn {

// Three floats x, y, z (12 bytes), read and written directly by the application.
//
// Its own vocabulary: % is the dot product, ^ the cross product, * and / between
// two vectors work component by component. The comparisons return 1 or 0 and
// hold as soon as one component satisfies them, so a > b and a < b can both be
// 1: they are not an order. A NaN component is unequal, neither greater nor less.
//
// Nothing guards against division by zero (/, /=, CosAngle of a zero vector).
class Vector {
public:
    Vector() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector(float x, float y, float z) : x(x), y(y), z(z) {}
    Vector(const Vector& b) = default;
    Vector& operator=(const Vector& b);
    void VecteurNew(float x, float y, float z);

    float operator%(const Vector& b) const; // summed z, y, then x
    Vector operator^(const Vector& b) const;
    float length() const;
    float distance(const Vector& b) const;
    float CosAngle(Vector& b);
    // Exact zero length gives (0, 0, 0); otherwise multiplies by 1 / length.
    void normalize();

    Vector operator+(const Vector& b) const;
    Vector operator+(float s) const;
    Vector operator-(const Vector& b) const;
    Vector operator-(float s) const;
    Vector operator-() const;
    Vector operator*(const Vector& b) const;
    Vector operator*(float s) const;
    Vector operator/(const Vector& b) const;
    Vector operator/(float s) const; // one division, then three multiplications

    Vector& operator+=(const Vector& b);
    Vector& operator-=(const Vector& b);
    Vector& operator+=(float s);
    Vector& operator-=(float s);
    Vector& operator*=(float s);
    Vector& operator/=(float s);

    int operator==(const Vector& b);
    int operator!=(const Vector& b);
    int operator>(const Vector& b);
    int operator<(const Vector& b);

    float x;
    float y;
    float z;
};

// The namespace-level twins of the member operators. A member taking
// (const Vector&) const and a free function taking (const Vector&, const
// Vector&) match a + b equally well, which C++ calls ambiguous. Making the free
// ones templates (with a parameter that is never used) settles the tie: a
// non-template beats a template specialisation, so a + b picks the member, while
// Vorn::operator+(a, b) names only the free function and still calls it. Both
// give the same component-wise result; the library exports the one instance.
template <typename = void>
Vector operator+(const Vector& a, const Vector& b);
template <typename = void>
Vector operator-(const Vector& a, const Vector& b);
template <typename = void>
Vector operator*(const Vector& a, const Vector& b);
template <typename = void>
Vector operator/(const Vector& a, const Vector& b);

extern template Vector operator+<void>(const Vector&, const Vector&);
extern template Vector operator-<void>(const Vector&, const Vector&);
extern template Vector operator*<void>(const Vector&, const Vector&);
extern template Vector operator/<void>(const Vector&, const Vector&);

} // namespace Vorn
