#pragma once

namespace Vorn {

struct QuaternionAccess;

// x, y, z, w (w the scalar part) where a meaning is needed. Nothing here
// normalises. Only the float version is built.
template <typename T>
class quaternion {
public:
    quaternion();
    quaternion(T a, T b, T c, T d);
    explicit quaternion(const T* v);
    quaternion(const quaternion& q);
    quaternion& operator=(const quaternion& q);

    void Zero();
    T operator[](int i) const { return v[i]; }
    T& operator[](int i) { return v[i]; }

    quaternion operator+(quaternion q) const;
    quaternion operator*(T s) const;
    T Dot(const quaternion& q) const;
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
