/// \file
/// Vorn::Vector, three floats with the engine's vector arithmetic.
#pragma once

namespace Vorn {

/// Three floats x, y, z (12 bytes), read and written directly by the application.
///
/// Its own vocabulary: % is the dot product, ^ the cross product, * and / between
/// two vectors work component by component. The comparisons return 1 or 0 and
/// hold as soon as one component satisfies them, so a > b and a < b can both be
/// 1: they are not an order. A NaN component is unequal, neither greater nor less.
///
/// Nothing guards against division by zero (/, /=, CosAngle of a zero vector).
class Vector {
public:
    /// (0, 0, 0).
    Vector() : x(0.0f), y(0.0f), z(0.0f) {}
    /// (x, y, z).
    Vector(float x, float y, float z) : x(x), y(y), z(z) {}
    /// Copies the three components.
    Vector(const Vector& b) = default;
    /// Copies the three components.
    Vector& operator=(const Vector& b);
    /// Sets the three components.
    void VecteurNew(float x, float y, float z);

    /// Dot product, summed z, y, then x.
    float operator%(const Vector& b) const;
    /// Cross product, this ^ b.
    Vector operator^(const Vector& b) const;
    /// Euclidean length.
    float length() const;
    /// Euclidean distance to b.
    float distance(const Vector& b) const;
    /// Cosine of the angle between this and b: their dot product over their lengths.
    float CosAngle(Vector& b);
    /// Scales to length 1: multiplies by 1 / length; an exact zero length gives (0, 0, 0).
    void normalize();

    /// Component-by-component sum.
    Vector operator+(const Vector& b) const;
    /// s added to every component.
    Vector operator+(float s) const;
    /// Component-by-component difference.
    Vector operator-(const Vector& b) const;
    /// s taken from every component.
    Vector operator-(float s) const;
    /// Every component negated.
    Vector operator-() const;
    /// Component-by-component product.
    Vector operator*(const Vector& b) const;
    /// Every component times s.
    Vector operator*(float s) const;
    /// Component-by-component quotient.
    Vector operator/(const Vector& b) const;
    /// Every component over s: one division, then three multiplications.
    Vector operator/(float s) const;

    /// Adds b component by component.
    Vector& operator+=(const Vector& b);
    /// Takes b away component by component.
    Vector& operator-=(const Vector& b);
    /// Adds s to every component.
    Vector& operator+=(float s);
    /// Takes s from every component.
    Vector& operator-=(float s);
    /// Multiplies every component by s.
    Vector& operator*=(float s);
    /// Multiplies every component by 1 / s.
    Vector& operator/=(float s);

    /// 1 when all three components are equal, else 0.
    int operator==(const Vector& b);
    /// 1 when some component differs, else 0.
    int operator!=(const Vector& b);
    /// 1 as soon as one component is greater than b's, else 0.
    int operator>(const Vector& b);
    /// 1 as soon as one component is less than b's, else 0.
    int operator<(const Vector& b);

    float x; ///< first component
    float y; ///< second component
    float z; ///< third component
};

// The namespace-level twins of the member operators. A member taking
// (const Vector&) const and a free function taking (const Vector&, const
// Vector&) match a + b equally well, which C++ calls ambiguous. Making the free
// ones templates (with a parameter that is never used) settles the tie: a
// non-template beats a template specialisation, so a + b picks the member, while
// Vorn::operator+(a, b) names only the free function and still calls it. Both
// give the same component-wise result; the library exports the one instance.

/// Component-by-component sum, for calls that name Vorn::operator+.
template <typename = void>
Vector operator+(const Vector& a, const Vector& b);
/// Component-by-component difference, for calls that name Vorn::operator-.
template <typename = void>
Vector operator-(const Vector& a, const Vector& b);
/// Component-by-component product, for calls that name Vorn::operator*.
template <typename = void>
Vector operator*(const Vector& a, const Vector& b);
/// Component-by-component quotient, for calls that name Vorn::operator/.
template <typename = void>
Vector operator/(const Vector& a, const Vector& b);

/// \cond
extern template Vector operator+<void>(const Vector&, const Vector&);
extern template Vector operator-<void>(const Vector&, const Vector&);
extern template Vector operator*<void>(const Vector&, const Vector&);
extern template Vector operator/<void>(const Vector&, const Vector&);
/// \endcond

} // namespace Vorn
