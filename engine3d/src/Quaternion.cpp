/*
 * Gives the float quaternion a clamped arc cosine and spherical interpolation, doing the
 * trigonometry in double and rounding to float once.
 */
#include <Vorn/Core/Quaternion.h>

#include <cmath>

namespace Vorn {

namespace {
constexpr float kPi = 3.1415927f;
}

template <typename T>
T quaternion<T>::qACos(T x) const
{
    // A NaN input also fails this test and yields pi.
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
    // The weights are sin((1-t)a)/sin a and sin(ta)/sin a; d = 0 and t = 0.5 give a = pi/2, k = 1,
    // and both weights about 0.707.
    const T k = static_cast<T>(1.0 / std::sin(static_cast<double>(a)));
    const T s0 = static_cast<T>(std::sin(static_cast<double>((1 - t) * a)) * k);
    const T s1 = static_cast<T>(std::sin(static_cast<double>(t * a)) * k);
    return (*this * s0) + (q * s1);
}

template class quaternion<float>;

} // namespace Vorn
