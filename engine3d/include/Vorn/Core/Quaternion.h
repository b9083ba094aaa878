/// \file
/// Vorn::quaternion, four components for rotations and their interpolation.
#pragma once

namespace Vorn {

/// \cond
struct QuaternionAccess;
/// \endcond

/// Four components, x, y, z, w (w the scalar part) where a meaning is needed,
/// for interpolating rotations. Nothing here normalises. Only the float
/// version is built.
template <typename T>
class quaternion {
public:
    // The small members are defined here so that callers inline them; the
    // library still exports every member (explicit instantiation).

    /// All four components 0.
    quaternion() : v{0, 0, 0, 0} {}
    /// Components a, b, c, d in order: x, y, z, w.
    quaternion(T a, T b, T c, T d) : v{a, b, c, d} {}
    /// The four components p[0] to p[3].
    explicit quaternion(const T* p) : v{p[0], p[1], p[2], p[3]} {}
    /// Copies the four components.
    quaternion(const quaternion& q) : v{q.v[0], q.v[1], q.v[2], q.v[3]} {}
    /// Copies the four components; assigning a quaternion to itself is safe.
    quaternion& operator=(const quaternion& q)
    {
        const T a = q.v[0], b = q.v[1], c = q.v[2], d = q.v[3];
        v[0] = a;
        v[1] = b;
        v[2] = c;
        v[3] = d;
        return *this;
    }

    /// Sets all four components to 0.
    void Zero() { v[0] = v[1] = v[2] = v[3] = 0; }
    ///@{
    /// Component i (0 to 3, unchecked).
    T operator[](int i) const { return v[i]; }
    T& operator[](int i) { return v[i]; }
    ///@}

    /// Component-by-component sum.
    quaternion operator+(quaternion q) const
    {
        return quaternion(v[0] + q.v[0], v[1] + q.v[1], v[2] + q.v[2], v[3] + q.v[3]);
    }
    /// Every component times s.
    quaternion operator*(T s) const { return quaternion(v[0] * s, v[1] * s, v[2] * s, v[3] * s); }
    /// Dot product of the four components, summed from w down to x.
    T Dot(const quaternion& q) const
    {
        T d = v[3] * q.v[3];
        d += v[2] * q.v[2];
        d += v[1] * q.v[1];
        d += v[0] * q.v[0];
        return d;
    }
    /// Spherical interpolation from this (t = 0) toward q (t = 1), with no
    /// shortest-path correction: a negative dot product takes the long way round.
    quaternion Slerp(T t, const quaternion& q) const;

private:
    friend struct QuaternionAccess;
    // acos clamped to its domain; NaN counts as below -1.
    T qACos(T x) const;

    T v[4];
};

/// \cond
extern template class quaternion<float>;
/// \endcond

} // namespace Vorn
