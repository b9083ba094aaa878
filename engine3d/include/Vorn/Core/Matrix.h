#pragma once

namespace Vorn {

// 4x4 matrix, row-vector convention: p' = p x M, translation in elements
// 12, 13, 14; in A * B, A applies first. Element i is row i / 4, column i % 4.
// Read column-major, the same floats are the column-vector matrix. Only the
// float version is built. No index checks.
template <typename T>
class matrix {
public:
    matrix();
    matrix(T m0, T m1, T m2, T m3, T m4, T m5, T m6, T m7, T m8, T m9, T m10, T m11, T m12,
           T m13, T m14, T m15);
    explicit matrix(T* p);
    matrix(matrix& b);
    matrix(const matrix& b);
    matrix& operator=(matrix& b);
    matrix& operator=(const matrix& b);

    void identity();
    bool IsIdentity() const;
    bool operator==(const matrix& b) const;
    T operator[](int i) const { return m[i]; }
    T& operator[](int i) { return m[i]; }

    // p points to x, y, z, taken with w = 1; no division by w.
    void transformPoint(T* p) const;
    void transpose();

    matrix operator+(const matrix& b) const;
    matrix operator-(const matrix& b) const;
    matrix operator*(const matrix& b) const;
    matrix operator*(T s) const;

    static matrix translate(T x, T y, T z);
    static matrix scale(T x, T y, T z);
    // Not normalised; with transformPoint it turns points by the opposite angle.
    static matrix QuaternionMatrix(T x, T y, T z, T w);

private:
    T m[16];
};

extern template class matrix<float>;

} // namespace Vorn
