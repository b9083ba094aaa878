/// \file
/// Vorn::matrix, the engine's 4x4 matrix.
#pragma once

namespace Vorn {

/// 4x4 matrix, row-vector convention: p' = p x M, translation in elements
/// 12, 13, 14; in A * B, A applies first. Element i is row i / 4, column i % 4.
/// Read column-major, the same floats are the column-vector matrix. Only the
/// float version is built. No index checks.
///
/// Everything is defined here so that callers inline it; the library still
/// exports every member (explicit instantiation in Matrix.cpp).
template <typename T>
class matrix {
public:
    /// The identity.
    matrix() { identity(); }
    /// The sixteen elements in order, row by row.
    matrix(T m0, T m1, T m2, T m3, T m4, T m5, T m6, T m7, T m8, T m9, T m10, T m11, T m12,
           T m13, T m14, T m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
    {
    }
    /// The sixteen elements p[0] to p[15], row by row.
    explicit matrix(T* p)
    {
        for (int i = 0; i < 16; ++i)
            m[i] = p[i];
    }
    ///@{
    /// Copies all sixteen elements.
    matrix(matrix& b) : matrix(static_cast<const matrix&>(b)) {}
    matrix(const matrix& b) { copyFrom(b); }
    ///@}
    ///@{
    /// Copies all sixteen elements; assigning a matrix to itself is safe.
    matrix& operator=(matrix& b) { return *this = static_cast<const matrix&>(b); }
    matrix& operator=(const matrix& b)
    {
        copyFrom(b);
        return *this;
    }
    ///@}

    /// Makes this the identity.
    void identity()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? T(1) : T(0);
    }
    /// Whether every element equals the identity's exactly.
    bool IsIdentity() const
    {
        for (int i = 0; i < 16; ++i)
            if (m[i] != ((i % 5 == 0) ? T(1) : T(0)))
                return false;
        return true;
    }
    /// Whether all sixteen elements are equal.
    bool operator==(const matrix& b) const
    {
        for (int i = 0; i < 16; ++i)
            if (m[i] != b.m[i])
                return false;
        return true;
    }
    ///@{
    /// Element i (0 to 15, unchecked): row i / 4, column i % 4.
    T operator[](int i) const { return m[i]; }
    T& operator[](int i) { return m[i]; }
    ///@}

    /// Transforms the point at p in place: x, y, z, taken with w = 1; no
    /// division by w.
    void transformPoint(T* p) const
    {
        const T x = p[0], y = p[1], z = p[2];
        for (int i = 0; i < 3; ++i)
            p[i] = x * m[i] + y * m[4 + i] + z * m[8 + i] + m[12 + i];
    }
    /// Swaps rows and columns in place.
    void transpose()
    {
        for (int r = 0; r < 4; ++r)
            for (int c = r + 1; c < 4; ++c) {
                T t = m[4 * r + c];
                m[4 * r + c] = m[4 * c + r];
                m[4 * c + r] = t;
            }
    }

    /// Element-by-element sum.
    matrix operator+(const matrix& b) const
    {
        matrix r(*this);
        for (int i = 0; i < 16; ++i)
            r.m[i] += b.m[i];
        return r;
    }
    /// Element-by-element difference.
    matrix operator-(const matrix& b) const
    {
        matrix r(*this);
        for (int i = 0; i < 16; ++i)
            r.m[i] -= b.m[i];
        return r;
    }
    /// Product: this applies first, then b.
    matrix operator*(const matrix& b) const
    {
        matrix r(Uninitialised{}); // every element is written below
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                r.m[4 * row + c] = m[4 * row] * b.m[c] + m[4 * row + 1] * b.m[4 + c] +
                                   m[4 * row + 2] * b.m[8 + c] + m[4 * row + 3] * b.m[12 + c];
        return r;
    }
    /// Every element times s.
    matrix operator*(T s) const
    {
        matrix r(*this);
        for (int i = 0; i < 16; ++i)
            r.m[i] *= s;
        return r;
    }

    /// The translation by (x, y, z).
    static matrix translate(T x, T y, T z)
    {
        matrix r;
        r.m[12] = x;
        r.m[13] = y;
        r.m[14] = z;
        return r;
    }
    /// The scaling by x, y and z along the axes.
    static matrix scale(T x, T y, T z)
    {
        return matrix(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
    }
    /// The rotation of the quaternion (x, y, z, w), w the scalar part. Not
    /// normalised; with transformPoint it turns points by the opposite angle.
    static matrix QuaternionMatrix(T x, T y, T z, T w)
    {
        return matrix(1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 0,
                      2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), 0,
                      2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), 0,
                      0, 0, 0, 1);
    }

private:
    struct Uninitialised {};
    explicit matrix(Uninitialised) {}
    // Read whole, then written: a plain copy, safe on itself, with no call
    // to memmove for the overlap the compiler cannot rule out.
    void copyFrom(const matrix& b)
    {
        T t[16];
        for (int i = 0; i < 16; ++i)
            t[i] = b.m[i];
        for (int i = 0; i < 16; ++i)
            m[i] = t[i];
    }

    T m[16];
};

/// \cond
extern template class matrix<float>;
/// \endcond

} // namespace Vorn
