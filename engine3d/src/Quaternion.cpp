#include <Vorn/Core/Quaternion.h>

#include <cmath>

namespace Vorn {

namespace {
constexpr float kPi = 3.1415927f;
}

template <typename T>
quaternion<T>::quaternion() : v{0, 0, 0, 0}
{
}

template <typename T>
quaternion<T>::quaternion(T a, T b, T c, T d) : v{a, b, c, d}
{
}

template <typename T>
quaternion<T>::quaternion(const T* p) : v{p[0], p[1], p[2], p[3]}
{
}

template <typename T>
quaternion<T>::quaternion(const quaternion& q) : v{q.v[0], q.v[1], q.v[2], q.v[3]}
{
}

template <typename T>
quaternion<T>& quaternion<T>::operator=(const quaternion& q)
{
    for (int i = 0; i < 4; ++i)
        v[i] = q.v[i];
    return *this;
}

template <typename T>
void quaternion<T>::Zero()
{
    v[0] = v[1] = v[2] = v[3] = 0;
}

template <typename T>
quaternion<T> quaternion<T>::operator+(quaternion q) const
{
    return quaternion(v[0] + q.v[0], v[1] + q.v[1], v[2] + q.v[2], v[3] + q.v[3]);
}

template <typename T>
quaternion<T> quaternion<T>::operator*(T s) const
{
    return quaternion(v[0] * s, v[1] * s, v[2] * s, v[3] * s);
}

template <typename T>
T quaternion<T>::Dot(const quaternion& q) const
{
    T d = v[3] * q.v[3];
    d += v[2] * q.v[2];
    d += v[1] * q.v[1];
    d += v[0] * q.v[0];
    return d;
}

template <typename T>
T quaternion<T>::qACos(T x) const
{
    if (!(x > T(-1)))
        return kPi;
    if (!(x < T(1)))
        return 0;
    return static_cast<T>(std::acos(static_cast<double>(x)));
}

template <typename T>
quaternion<T> quaternion<T>::Slerp(T t, const quaternion& q) const
{
    const T d = Dot(q);
    T a;
    if (!(d > T(-1)))
        a = kPi;
    else if (!(d < T(1)))
        return *this;
    else
        a = static_cast<T>(std::acos(static_cast<double>(d)));
    const T k = static_cast<T>(1.0 / std::sin(static_cast<double>(a)));
    const T s0 = static_cast<T>(std::sin(static_cast<double>((1 - t) * a)) * k);
    const T s1 = static_cast<T>(std::sin(static_cast<double>(t * a)) * k);
    return (*this * s0) + (q * s1);
}

template class quaternion<float>;

} // namespace Vorn
