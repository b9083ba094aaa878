#pragma once

namespace Vorn {

struct QuaternionAccess;

// x, y, z, w (w the scalar part) where a meaning is needed. Nothing here
// normalises. Only the float version is built.
template <typename T>
class quaternion {
public:
    // The small members are defined here so that callers inline them; the
    // library still exports every member (explicit instantiation).
    quaternion() : v{0, 0, 0, 0} {}
    quaternion(T a, T b, T c, T d) : v{a, b, c, d} {}
    explicit quaternion(const T* p) : v{p[0], p[1], p[2], p[3]} {}
    quaternion(const quaternion& q) : v{q.v[0], q.v[1], q.v[2], q.v[3]} {}
    quaternion& operator=(const quaternion& q)
    {
        const T a = q.v[0], b = q.v[1], c = q.v[2], d = q.v[3];
        v[0] = a;
        v[1] = b;
        v[2] = c;
        v[3] = d;
        return *this;
    }

    void Zero() { v[0] = v[1] = v[2] = v[3] = 0; }
    T operator[](int i) const { return v[i]; }
    T& operator[](int i) { return v[i]; }

    quaternion operator+(quaternion q) const
    {
        return quaternion(v[0] + q.v[0], v[1] + q.v[1], v[2] + q.v[2], v[3] + q.v[3]);
    }
    quaternion operator*(T s) const { return quaternion(v[0] * s, v[1] * s, v[2] * s, v[3] * s); }
    // Summed from w down to x.
    T Dot(const quaternion& q) const
    {
        T d = v[3] * q.v[3];
        d += v[2] * q.v[2];
        d += v[1] * q.v[1];
        d += v[0] * q.v[0];
        return d;
    }
    // From this (t = 0) toward q (t = 1), with no shortest-path correction:
    // a negative dot product takes the long way round.
    quaternion Slerp(T t, const quaternion& q) const;

private:
    friend struct QuaternionAccess;
    // acos clamped to its domain; NaN counts as below -1.
    T qACos(T x) const;

    T v[4];
};

extern template class quaternion<float>;

} // namespace Vorn
