// D3DX vectors, matrices, quaternions, planes and colours.
#include <d3dx9math.h>

#include <cmath>
#include <cstring>

// ---------------------------------------------------------------- operators

D3DXVECTOR2::D3DXVECTOR2(const FLOAT* v) : x(v ? v[0] : 0.0f), y(v ? v[1] : 0.0f) {}
D3DXVECTOR2::D3DXVECTOR2(FLOAT x_, FLOAT y_) : x(x_), y(y_) {}
// Casting to a FLOAT pointer hands out the address of x, so indexing [0] and [1] reaches x and y.
// This relies on the fields being consecutive, and the pointer is valid only while the vector
// lives.
D3DXVECTOR2::operator FLOAT*() { return &x; }
D3DXVECTOR2::operator const FLOAT*() const { return &x; }
D3DXVECTOR2& D3DXVECTOR2::operator+=(const D3DXVECTOR2& v) { x += v.x; y += v.y; return *this; }
D3DXVECTOR2& D3DXVECTOR2::operator-=(const D3DXVECTOR2& v) { x -= v.x; y -= v.y; return *this; }
D3DXVECTOR2& D3DXVECTOR2::operator*=(FLOAT f) { x *= f; y *= f; return *this; }
// Division is per component with no check of f, so dividing by zero follows IEEE float rules and
// gives infinities or NaN.
D3DXVECTOR2& D3DXVECTOR2::operator/=(FLOAT f) { x /= f; y /= f; return *this; }
D3DXVECTOR2 D3DXVECTOR2::operator+() const { return *this; }
D3DXVECTOR2 D3DXVECTOR2::operator-() const { return D3DXVECTOR2(-x, -y); }
D3DXVECTOR2 D3DXVECTOR2::operator+(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x + v.x, y + v.y); }
D3DXVECTOR2 D3DXVECTOR2::operator-(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x - v.x, y - v.y); }
D3DXVECTOR2 D3DXVECTOR2::operator*(FLOAT f) const { return D3DXVECTOR2(x * f, y * f); }
D3DXVECTOR2 D3DXVECTOR2::operator/(FLOAT f) const { return D3DXVECTOR2(x / f, y / f); }
D3DXVECTOR2 operator*(FLOAT f, const D3DXVECTOR2& v) { return D3DXVECTOR2(f * v.x, f * v.y); }
// Comparison is exact per component with no tolerance. A NaN component makes == false and != true,
// and 0.0f compares equal to -0.0f.
BOOL D3DXVECTOR2::operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
BOOL D3DXVECTOR2::operator!=(const D3DXVECTOR2& v) const { return x != v.x || y != v.y; }

// A null pointer yields the zero vector. Otherwise exactly three floats are read from v, so the
// buffer must hold at least three.
D3DXVECTOR3::D3DXVECTOR3(const FLOAT* v)
{
    x = v ? v[0] : 0.0f;
    y = v ? v[1] : 0.0f;
    z = v ? v[2] : 0.0f;
}
D3DXVECTOR3::D3DXVECTOR3(const D3DVECTOR& v) { x = v.x; y = v.y; z = v.z; }
D3DXVECTOR3::D3DXVECTOR3(FLOAT x_, FLOAT y_, FLOAT z_) { x = x_; y = y_; z = z_; }
D3DXVECTOR3::operator FLOAT*() { return &x; }
D3DXVECTOR3::operator const FLOAT*() const { return &x; }
D3DXVECTOR3& D3DXVECTOR3::operator+=(const D3DXVECTOR3& v) { x += v.x; y += v.y; z += v.z; return *this; }
D3DXVECTOR3& D3DXVECTOR3::operator-=(const D3DXVECTOR3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
D3DXVECTOR3& D3DXVECTOR3::operator*=(FLOAT f) { x *= f; y *= f; z *= f; return *this; }
D3DXVECTOR3& D3DXVECTOR3::operator/=(FLOAT f) { x /= f; y /= f; z /= f; return *this; }
D3DXVECTOR3 D3DXVECTOR3::operator+() const { return *this; }
D3DXVECTOR3 D3DXVECTOR3::operator-() const { return D3DXVECTOR3(-x, -y, -z); }
D3DXVECTOR3 D3DXVECTOR3::operator+(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
D3DXVECTOR3 D3DXVECTOR3::operator-(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
D3DXVECTOR3 D3DXVECTOR3::operator*(FLOAT f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
D3DXVECTOR3 D3DXVECTOR3::operator/(FLOAT f) const { return D3DXVECTOR3(x / f, y / f, z / f); }
D3DXVECTOR3 operator*(FLOAT f, const D3DXVECTOR3& v) { return D3DXVECTOR3(f * v.x, f * v.y, f * v.z); }
BOOL D3DXVECTOR3::operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
// != is defined through ==, so the two operators always agree, including for NaN components.
BOOL D3DXVECTOR3::operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }

// A null pointer gives (0,0,0,0). Otherwise four floats are read in x, y, z, w order.
D3DXVECTOR4::D3DXVECTOR4(const FLOAT* v)
    : x(v ? v[0] : 0.0f), y(v ? v[1] : 0.0f), z(v ? v[2] : 0.0f), w(v ? v[3] : 0.0f) {}
// w is supplied separately, so a 3D value can be lifted with w of 1 to act as a point, or w of 0
// to act as a direction, in D3DXVec4Transform.
D3DXVECTOR4::D3DXVECTOR4(const D3DVECTOR& v, FLOAT w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
D3DXVECTOR4::D3DXVECTOR4(FLOAT x_, FLOAT y_, FLOAT z_, FLOAT w_) : x(x_), y(y_), z(z_), w(w_) {}
D3DXVECTOR4::operator FLOAT*() { return &x; }
D3DXVECTOR4::operator const FLOAT*() const { return &x; }
D3DXVECTOR4& D3DXVECTOR4::operator+=(const D3DXVECTOR4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
D3DXVECTOR4& D3DXVECTOR4::operator-=(const D3DXVECTOR4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
D3DXVECTOR4& D3DXVECTOR4::operator*=(FLOAT f) { x *= f; y *= f; z *= f; w *= f; return *this; }
D3DXVECTOR4& D3DXVECTOR4::operator/=(FLOAT f) { x /= f; y /= f; z /= f; w /= f; return *this; }
D3DXVECTOR4 D3DXVECTOR4::operator+() const { return *this; }
D3DXVECTOR4 D3DXVECTOR4::operator-() const { return D3DXVECTOR4(-x, -y, -z, -w); }
D3DXVECTOR4 D3DXVECTOR4::operator+(const D3DXVECTOR4& v) const { return D3DXVECTOR4(x + v.x, y + v.y, z + v.z, w + v.w); }
D3DXVECTOR4 D3DXVECTOR4::operator-(const D3DXVECTOR4& v) const { return D3DXVECTOR4(x - v.x, y - v.y, z - v.z, w - v.w); }
D3DXVECTOR4 D3DXVECTOR4::operator*(FLOAT f) const { return D3DXVECTOR4(x * f, y * f, z * f, w * f); }
D3DXVECTOR4 D3DXVECTOR4::operator/(FLOAT f) const { return D3DXVECTOR4(x / f, y / f, z / f, w / f); }
D3DXVECTOR4 operator*(FLOAT f, const D3DXVECTOR4& v) { return D3DXVECTOR4(f * v.x, f * v.y, f * v.z, f * v.w); }
BOOL D3DXVECTOR4::operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
BOOL D3DXVECTOR4::operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }

// A null pointer gives an all-zero matrix, not the identity. Otherwise sixteen floats are copied
// row by row starting at _11, which depends on _11 through _44 being contiguous.
D3DXMATRIX::D3DXMATRIX(const FLOAT* v)
{
    if (v)
        std::memcpy(&_11, v, sizeof(FLOAT) * 16);
    else
        std::memset(&_11, 0, sizeof(FLOAT) * 16);
}
D3DXMATRIX::D3DXMATRIX(const D3DMATRIX& m) { std::memcpy(&_11, &m._11, sizeof(FLOAT) * 16); }
// Arguments are given row by row: fRC fills row R, column C. The last four therefore form the
// bottom row, where D3DXMatrixTranslation puts x, y and z.
D3DXMATRIX::D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14,
                       FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
                       FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34,
                       FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44)
{
    _11 = f11; _12 = f12; _13 = f13; _14 = f14;
    _21 = f21; _22 = f22; _23 = f23; _24 = f24;
    _31 = f31; _32 = f32; _33 = f33; _34 = f34;
    _41 = f41; _42 = f42; _43 = f43; _44 = f44;
}
// row and column index the 4x4 array directly with no bounds check, so both must be 0 to 3. For
// example (3,0) is the same element as _41.
FLOAT& D3DXMATRIX::operator()(UINT row, UINT column) { return m[row][column]; }
FLOAT D3DXMATRIX::operator()(UINT row, UINT column) const { return m[row][column]; }
D3DXMATRIX::operator FLOAT*() { return &_11; }
D3DXMATRIX::operator const FLOAT*() const { return &_11; }
// Multiplying in place works because D3DXMatrixMultiply builds its result in a local before
// writing out. Passing this as both output and first input therefore does not corrupt the operand.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& o) { D3DXMatrixMultiply(this, this, &o); return *this; }
D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& o)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] += o.m[i][j];
    return *this;
}
D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& o)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] -= o.m[i][j];
    return *this;
}
D3DXMATRIX& D3DXMATRIX::operator*=(FLOAT f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] *= f;
    return *this;
}
D3DXMATRIX& D3DXMATRIX::operator/=(FLOAT f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] /= f;
    return *this;
}
D3DXMATRIX D3DXMATRIX::operator+() const { return *this; }
// Negation reuses scalar *= with -1 rather than flipping each element separately.
D3DXMATRIX D3DXMATRIX::operator-() const { D3DXMATRIX r(*this); r *= -1.0f; return r; }
// The product is this times o, in that order. With the row-vector convention of the transform
// functions, a point moved by the result is moved by this first and then by o.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& o) const { D3DXMATRIX r; D3DXMatrixMultiply(&r, this, &o); return r; }
D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& o) const { D3DXMATRIX r(*this); r += o; return r; }
D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& o) const { D3DXMATRIX r(*this); r -= o; return r; }
D3DXMATRIX D3DXMATRIX::operator*(FLOAT f) const { D3DXMATRIX r(*this); r *= f; return r; }
D3DXMATRIX D3DXMATRIX::operator/(FLOAT f) const { D3DXMATRIX r(*this); r /= f; return r; }
D3DXMATRIX operator*(FLOAT f, const D3DXMATRIX& o) { return o * f; }
// Compares element by element and stops at the first mismatch. There is no tolerance, so a matrix
// rebuilt through arithmetic can compare unequal to one that is mathematically the same.
BOOL D3DXMATRIX::operator==(const D3DXMATRIX& o) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != o.m[i][j])
                return FALSE;
    return TRUE;
}
BOOL D3DXMATRIX::operator!=(const D3DXMATRIX& o) const { return !(*this == o); }

// A null pointer yields (0,0,0,0), which is not the identity quaternion (0,0,0,1).
D3DXQUATERNION::D3DXQUATERNION(const FLOAT* v)
    : x(v ? v[0] : 0.0f), y(v ? v[1] : 0.0f), z(v ? v[2] : 0.0f), w(v ? v[3] : 0.0f) {}
D3DXQUATERNION::D3DXQUATERNION(FLOAT x_, FLOAT y_, FLOAT z_, FLOAT w_) : x(x_), y(y_), z(z_), w(w_) {}
D3DXQUATERNION::operator FLOAT*() { return &x; }
D3DXQUATERNION::operator const FLOAT*() const { return &x; }
D3DXQUATERNION& D3DXQUATERNION::operator+=(const D3DXQUATERNION& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
D3DXQUATERNION& D3DXQUATERNION::operator-=(const D3DXQUATERNION& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
// Delegates to D3DXQuaternionMultiply, which copies both operands before writing, so using this as
// output and first input is fine.
D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) { D3DXQuaternionMultiply(this, this, &q); return *this; }
D3DXQUATERNION& D3DXQUATERNION::operator*=(FLOAT f) { x *= f; y *= f; z *= f; w *= f; return *this; }
D3DXQUATERNION& D3DXQUATERNION::operator/=(FLOAT f) { x /= f; y /= f; z /= f; w /= f; return *this; }
D3DXQUATERNION D3DXQUATERNION::operator+() const { return *this; }
D3DXQUATERNION D3DXQUATERNION::operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }
D3DXQUATERNION D3DXQUATERNION::operator+(const D3DXQUATERNION& q) const { return D3DXQUATERNION(x + q.x, y + q.y, z + q.z, w + q.w); }
D3DXQUATERNION D3DXQUATERNION::operator-(const D3DXQUATERNION& q) const { return D3DXQUATERNION(x - q.x, y - q.y, z - q.z, w - q.w); }
// Operand order matters: the result is the Hamilton product q times this. Rotating by the result
// therefore applies this rotation first and then q.
D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const { D3DXQUATERNION r; D3DXQuaternionMultiply(&r, this, &q); return r; }
D3DXQUATERNION D3DXQUATERNION::operator*(FLOAT f) const { return D3DXQUATERNION(x * f, y * f, z * f, w * f); }
D3DXQUATERNION D3DXQUATERNION::operator/(FLOAT f) const { return D3DXQUATERNION(x / f, y / f, z / f, w / f); }
D3DXQUATERNION operator*(FLOAT f, const D3DXQUATERNION& q) { return q * f; }
BOOL D3DXQUATERNION::operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
BOOL D3DXQUATERNION::operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }

// A null pointer gives the all-zero plane. Otherwise a, b, c, d are read in order; a, b, c weight
// x, y, z in the plane dot functions and d is the constant term.
D3DXPLANE::D3DXPLANE(const FLOAT* v)
    : a(v ? v[0] : 0.0f), b(v ? v[1] : 0.0f), c(v ? v[2] : 0.0f), d(v ? v[3] : 0.0f) {}
D3DXPLANE::D3DXPLANE(FLOAT a_, FLOAT b_, FLOAT c_, FLOAT d_) : a(a_), b(b_), c(c_), d(d_) {}
D3DXPLANE::operator FLOAT*() { return &a; }
D3DXPLANE::operator const FLOAT*() const { return &a; }
BOOL D3DXPLANE::operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
BOOL D3DXPLANE::operator!=(const D3DXPLANE& p) const { return !(*this == p); }

// The DWORD is read as packed ARGB: alpha in bits 24 to 31, red in 16 to 23, green in 8 to 15 and
// blue in 0 to 7, each byte divided by 255. For example 0x80FF0000 gives r 1, g 0, b 0 and a
// 128/255, about 0.502.
D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : r(((argb >> 16) & 0xFF) / 255.0f), g(((argb >> 8) & 0xFF) / 255.0f),
      b((argb & 0xFF) / 255.0f), a(((argb >> 24) & 0xFF) / 255.0f) {}
// The float array is read in r, g, b, a order, matching the members, unlike the ARGB order of the
// packed DWORD form.
D3DXCOLOR::D3DXCOLOR(const FLOAT* v)
    : r(v ? v[0] : 0.0f), g(v ? v[1] : 0.0f), b(v ? v[2] : 0.0f), a(v ? v[3] : 0.0f) {}
D3DXCOLOR::D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
D3DXCOLOR::D3DXCOLOR(FLOAT r_, FLOAT g_, FLOAT b_, FLOAT a_) : r(r_), g(g_), b(b_), a(a_) {}

static DWORD ColorByte(FLOAT f)
{
    if (!(f > 0.0f))
        return 0;
    if (f >= 1.0f)
        return 255;
    return static_cast<DWORD>(f * 255.0f + 0.5f);
}

// Repacks into the same ARGB layout the DWORD constructor reads. For example r 1, g 0.5, b 0, a 1
// packs to 0xFFFF8000, since 0.5 becomes 0x80.
D3DXCOLOR::operator DWORD() const
{
    return (ColorByte(a) << 24) | (ColorByte(r) << 16) | (ColorByte(g) << 8) | ColorByte(b);
}
D3DXCOLOR::operator FLOAT*() { return &r; }
D3DXCOLOR::operator const FLOAT*() const { return &r; }
// These casts reinterpret r, g, b, a in place as a D3DCOLORVALUE, so the member order must match
// that structure's. Writes through the result change this colour.
D3DXCOLOR::operator D3DCOLORVALUE*() { return reinterpret_cast<D3DCOLORVALUE*>(&r); }
D3DXCOLOR::operator const D3DCOLORVALUE*() const { return reinterpret_cast<const D3DCOLORVALUE*>(&r); }
D3DXCOLOR::operator D3DCOLORVALUE&() { return *reinterpret_cast<D3DCOLORVALUE*>(&r); }
D3DXCOLOR::operator const D3DCOLORVALUE&() const { return *reinterpret_cast<const D3DCOLORVALUE*>(&r); }
// Channel arithmetic has no clamping, so sums can exceed 1 or go negative; only the DWORD
// conversion clamps.
D3DXCOLOR& D3DXCOLOR::operator+=(const D3DXCOLOR& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
D3DXCOLOR& D3DXCOLOR::operator-=(const D3DXCOLOR& c) { r -= c.r; g -= c.g; b -= c.b; a -= c.a; return *this; }
D3DXCOLOR& D3DXCOLOR::operator*=(FLOAT f) { r *= f; g *= f; b *= f; a *= f; return *this; }
D3DXCOLOR& D3DXCOLOR::operator/=(FLOAT f) { r /= f; g /= f; b /= f; a /= f; return *this; }
D3DXCOLOR D3DXCOLOR::operator+() const { return *this; }
D3DXCOLOR D3DXCOLOR::operator-() const { return D3DXCOLOR(-r, -g, -b, -a); }
D3DXCOLOR D3DXCOLOR::operator+(const D3DXCOLOR& c) const { return D3DXCOLOR(r + c.r, g + c.g, b + c.b, a + c.a); }
D3DXCOLOR D3DXCOLOR::operator-(const D3DXCOLOR& c) const { return D3DXCOLOR(r - c.r, g - c.g, b - c.b, a - c.a); }
D3DXCOLOR D3DXCOLOR::operator*(FLOAT f) const { return D3DXCOLOR(r * f, g * f, b * f, a * f); }
D3DXCOLOR D3DXCOLOR::operator/(FLOAT f) const { return D3DXCOLOR(r / f, g / f, b / f, a / f); }
D3DXCOLOR operator*(FLOAT f, const D3DXCOLOR& c) { return c * f; }
BOOL D3DXCOLOR::operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
BOOL D3DXCOLOR::operator!=(const D3DXCOLOR& c) const { return !(*this == c); }

// ---------------------------------------------------------------- 2D vectors

FLOAT D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }
// Skips the square root; squared lengths rank distances in the same order as the lengths
// themselves.
FLOAT D3DXVec2LengthSq(const D3DXVECTOR2* v) { return v->x * v->x + v->y * v->y; }
FLOAT D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->x + a->y * b->y; }
// Returns the z component of the 3D cross product of (a,0) and (b,0). It is positive when b lies
// counterclockwise of a (a (1,0) and b (0,1) give 1), negative when clockwise, and zero when
// parallel.
FLOAT D3DXVec2CCW(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->y - a->y * b->x; }

// Like the other out-parameter functions here, the result is built as a temporary and then
// assigned, so out may be the same object as a or b. out is returned so calls can be nested.
D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(a->x + b->x, a->y + b->y);
    return out;
}
D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(a->x - b->x, a->y - b->y);
    return out;
}
// std::fmin and std::fmax return the other operand when one is NaN, so a NaN survives only if both
// inputs have NaN in that component.
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(std::fmin(a->x, b->x), std::fmin(a->y, b->y));
    return out;
}
D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(std::fmax(a->x, b->x), std::fmax(a->y, b->y));
    return out;
}
D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, FLOAT s)
{
    *out = D3DXVECTOR2(v->x * s, v->y * s);
    return out;
}
// Computes a + s(b - a) with s unclamped: s 0 gives a, s 1 gives b, and values outside 0 to 1
// extrapolate. For a (0,0), b (4,8) and s 0.25 the result is (1,2).
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b, FLOAT s)
{
    *out = D3DXVECTOR2(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y));
    return out;
}
// A zero-length input yields the zero vector instead of dividing by zero. Any other input is
// divided by its length, so (3,4) becomes (0.6,0.8).
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v)
{
    FLOAT length = D3DXVec2Length(v);
    if (length == 0.0f)
        *out = D3DXVECTOR2(0.0f, 0.0f);
    else
        *out = D3DXVECTOR2(v->x / length, v->y / length);
    return out;
}
// Treats v as the row vector (x, y, 0, 1) times m. Row 3 of m drops out because z is zero, and row
// 4 is added in full as the translation. All four components are returned without dividing by w.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 r(v->x * m->_11 + v->y * m->_21 + m->_41,
                  v->x * m->_12 + v->y * m->_22 + m->_42,
                  v->x * m->_13 + v->y * m->_23 + m->_43,
                  v->x * m->_14 + v->y * m->_24 + m->_44);
    *out = r;
    return out;
}
// Projects back to 2D by dividing x and y by the w of the full transform. w is not checked, so the
// matrix and point must produce a nonzero w for the result to be finite.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 r;
    D3DXVec2Transform(&r, v, m);
    *out = D3DXVECTOR2(r.x / r.w, r.y / r.w);
    return out;
}
// Treats v as the direction (x, y, 0, 0), so only the upper-left 2x2 block is used and translation
// has no effect. The result is not renormalized.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m)
{
    *out = D3DXVECTOR2(v->x * m->_11 + v->y * m->_21, v->x * m->_12 + v->y * m->_22);
    return out;
}

// ---------------------------------------------------------------- 3D vectors

FLOAT D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }
FLOAT D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
FLOAT D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// Standard cross product: (1,0,0) cross (0,1,0) gives (0,0,1), and swapping the operands flips the
// sign. Because a temporary is built first, out may alias a or b.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}
D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->x + b->x, a->y + b->y, a->z + b->z);
    return out;
}
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->x - b->x, a->y - b->y, a->z - b->z);
    return out;
}
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(std::fmin(a->x, b->x), std::fmin(a->y, b->y), std::fmin(a->z, b->z));
    return out;
}
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(std::fmax(a->x, b->x), std::fmax(a->y, b->y), std::fmax(a->z, b->z));
    return out;
}
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, FLOAT s)
{
    *out = D3DXVECTOR3(v->x * s, v->y * s, v->z * s);
    return out;
}
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, FLOAT s)
{
    *out = D3DXVECTOR3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
    return out;
}
// A zero-length input returns the zero vector. LookAt, D3DXMatrixRotationAxis,
// D3DXQuaternionRotationAxis and D3DXPlaneFromPoints all pass vectors through here, so a zero
// input to them produces zeros rather than NaN.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    FLOAT length = D3DXVec3Length(v);
    if (length == 0.0f)
        *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    else
        *out = D3DXVECTOR3(v->x / length, v->y / length, v->z / length);
    return out;
}
// Multiplies the row vector (x, y, z, 1) by m, so the fourth row of m supplies the translation.
// The resulting w is kept for callers that need it.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41,
                  v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42,
                  v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43,
                  v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44);
    *out = r;
    return out;
}
// Divides by the computed w to give a projected point. For a matrix whose last column is
// (0,0,0,1), w is 1 and this equals the plain transform; a zero w gives non-finite components.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, v, m);
    *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return out;
}
// Transforms a direction using only the upper 3x3 block and ignores translation. The result is not
// renormalized, so any scale in m changes its length.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    *out = D3DXVECTOR3(v->x * m->_11 + v->y * m->_21 + v->z * m->_31,
                       v->x * m->_12 + v->y * m->_22 + v->z * m->_32,
                       v->x * m->_13 + v->y * m->_23 + v->z * m->_33);
    return out;
}

// ---------------------------------------------------------------- 4D vectors

FLOAT D3DXVec4LengthSq(const D3DXVECTOR4* v) { return v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w; }
FLOAT D3DXVec4Length(const D3DXVECTOR4* v) { return std::sqrt(D3DXVec4LengthSq(v)); }
FLOAT D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = *a + *b;
    return out;
}
D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = *a - *b;
    return out;
}
D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = D3DXVECTOR4(std::fmin(a->x, b->x), std::fmin(a->y, b->y), std::fmin(a->z, b->z), std::fmin(a->w, b->w));
    return out;
}
D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = D3DXVECTOR4(std::fmax(a->x, b->x), std::fmax(a->y, b->y), std::fmax(a->z, b->z), std::fmax(a->w, b->w));
    return out;
}
D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, FLOAT s)
{
    *out = *v * s;
    return out;
}
// Unclamped lerp written with the vector operators: s 0 yields a and s 1 yields b.
D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b, FLOAT s)
{
    *out = *a + (*b - *a) * s;
    return out;
}
// Follows the same zero-length rule as the 2D and 3D versions; all four components, w included,
// are divided by the 4D length.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v)
{
    FLOAT length = D3DXVec4Length(v);
    if (length == 0.0f)
        *out = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    else
        *out = *v / length;
    return out;
}
// Full row vector times matrix using v's own w, so w of 1 applies the translation row and w of 0
// ignores it.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + v->w * m->_41,
                  v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + v->w * m->_42,
                  v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + v->w * m->_43,
                  v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + v->w * m->_44);
    *out = r;
    return out;
}

// ---------------------------------------------------------------- matrices

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// Compares exactly against the identity, so any rounding left over from earlier arithmetic makes
// this FALSE.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m->m[i][j] != (i == j ? 1.0f : 0.0f))
                return FALSE;
    return TRUE;
}

// Standard row-by-column product a times b; because points are row vectors, a's transform applies
// first. The result is accumulated in a local and copied at the end, which lets out alias a or b,
// as operator*= and D3DXMatrixRotationYawPitchRoll do.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] +
                        a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

// Uses a temporary for the same reason as the multiply, so transposing in place (out equal to m)
// works.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// Computes the transpose of a times b. The transpose reads the local product, so out may alias
// either input.
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, a, b);
    return D3DXMatrixTranspose(out, &r);
}

namespace {

// Cofactor expansion in double: the engine inverts view matrices whose
// entries span several magnitudes.
double Cofactors(const D3DXMATRIX* m, double c[4][4])
{
    double a[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a[i][j] = m->m[i][j];

    // s0 to s5 are the six 2x2 minors of rows 0 and 1, one for each column pair 01, 02, 03, 12,
    // 13, 23. c0 to c5 are the minors of rows 2 and 3, numbered so that c5 uses columns 23,
    // complementary to s0, and c0 uses columns 01, complementary to s5.
    double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    // Adjugate (transposed cofactors), row by row.
    c[0][0] = a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3;
    c[0][1] = -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3;
    c[0][2] = a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3;
    c[0][3] = -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3;
    c[1][0] = -a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1;
    c[1][1] = a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1;
    c[1][2] = -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1;
    c[1][3] = a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1;
    c[2][0] = a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0;
    c[2][1] = -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0;
    c[2][2] = a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0;
    c[2][3] = -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0;
    c[3][0] = -a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0;
    c[3][1] = a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0;
    c[3][2] = -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0;
    c[3][3] = a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0;

    // Laplace expansion over the first two rows: each top minor times its complementary bottom
    // minor, with the expansion's signs. For the identity only s0 and c5 are 1, giving a
    // determinant of 1.
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

} // namespace

// The adjugate is filled and discarded; only the double determinant is kept, narrowed to float.
FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* m)
{
    double c[4][4];
    return static_cast<FLOAT>(Cofactors(m, c));
}

// The determinant is stored before the singular check, so *determinant is written even when the
// call fails. A zero or non-finite determinant returns nullptr and leaves out untouched. out may
// equal m because Cofactors has already copied m into its own array.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m)
{
    double c[4][4];
    double det = Cofactors(m, c);
    if (determinant)
        *determinant = static_cast<FLOAT>(det);
    if (det == 0.0 || !std::isfinite(det))
        return nullptr;
    // One reciprocal replaces sixteen divisions. Products stay in double and are narrowed to float
    // only when stored.
    double inv = 1.0 / det;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = static_cast<FLOAT>(c[i][j] * inv);
    return out;
}

// Scale factors sit on the diagonal, so the point (1,1,1) maps to (sx,sy,sz).
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz)
{
    *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

// Translation goes in the bottom row because points are row vectors with w of 1, so (0,0,0) maps
// to (x,y,z).
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

// Angle is in radians. With row vectors, pi/2 sends (0,1,0) to (0,0,1) through row 2, which is
// (0,c,s).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle)
{
    FLOAT c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

// Here pi/2 sends (0,0,1) to (1,0,0), because row 3 is (s,0,c).
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle)
{
    FLOAT c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

// Here pi/2 sends (1,0,0) to (0,1,0) through row 1, which is (c,s,0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle)
{
    FLOAT c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// The axis is normalized first, so its length does not matter. A zero axis normalizes to zero and
// leaves cos(angle) on the diagonal with no off-diagonal terms. t is 1 - cos, the weight on the
// axis outer product.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, FLOAT angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    FLOAT c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                      t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                      t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
                      0, 0, 0, 1);
    return out;
}

// The 1 - 2(...) form is a pure rotation only for a unit-length q, and q is not normalized here.
// The identity quaternion (0,0,0,1) gives the identity matrix.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    FLOAT x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                      2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                      2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                      0, 0, 0, 1);
    return out;
}

// Builds Z(roll) times X(pitch) times Y(yaw), so a row-vector point is rolled first, then pitched,
// then yawed. The first multiply writes into z in place, which the local result inside
// D3DXMatrixMultiply allows.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch, FLOAT roll)
{
    D3DXMATRIX z, x, y;
    D3DXMatrixRotationZ(&z, roll);
    D3DXMatrixRotationX(&x, pitch);
    D3DXMatrixRotationY(&y, yaw);
    D3DXMatrixMultiply(&z, &z, &x);
    return D3DXMatrixMultiply(out, &z, &y);
}

namespace {

// zSource is the unnormalized view direction. xAxis is up cross zAxis and yAxis completes the
// basis, so up need not be perpendicular to the view direction, only not parallel to it. The axes
// fill the columns of the upper 3x3 block, and the bottom row is chosen so that transforming eye
// gives (0,0,0).
D3DXMATRIX* LookAt(D3DXMATRIX* out, const D3DXVECTOR3& eye, const D3DXVECTOR3& zSource, const D3DXVECTOR3* up)
{
    D3DXVECTOR3 zAxis, xAxis, yAxis;
    D3DXVec3Normalize(&zAxis, &zSource);
    D3DXVec3Cross(&xAxis, up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    // yAxis needs no normalization, because zAxis and xAxis are unit length and perpendicular, so
    // their cross product already has unit length.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0,
                      xAxis.y, yAxis.y, zAxis.y, 0,
                      xAxis.z, yAxis.z, zAxis.z, 0,
                      -D3DXVec3Dot(&xAxis, &eye), -D3DXVec3Dot(&yAxis, &eye), -D3DXVec3Dot(&zAxis, &eye), 1);
    return out;
}

} // namespace

// The right-handed form passes eye minus at, so the view axis points from the target back toward
// the eye.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    return LookAt(out, *eye, *eye - *at, up);
}

// The left-handed form passes at minus eye, so the view axis points from the eye toward the
// target.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    return LookAt(out, *eye, *at - *eye, up);
}

// The -1 in column 4 makes output w equal minus view z. After the divide, view depth -zn maps to 0
// and -zf maps to 1.
D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 * zn / w, 0, 0, 0,
                      0, 2 * zn / h, 0, 0,
                      0, 0, zf / (zn - zf), -1,
                      0, 0, zn * zf / (zn - zf), 0);
    return out;
}

// The 1 in column 4 makes output w equal view z. Depth becomes zf(z - zn)/(zf - zn) before the
// divide, so zn maps to 0 and zf maps to 1.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 * zn / w, 0, 0, 0,
                      0, 2 * zn / h, 0, 0,
                      0, 0, zf / (zf - zn), 1,
                      0, 0, zn * zf / (zn - zf), 0);
    return out;
}

// yScale is the cotangent of half the vertical field of view, and xScale is yScale divided by
// aspect. The depth column matches D3DXMatrixPerspectiveRH.
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf)
{
    FLOAT yScale = 1.0f / std::tan(fovy / 2);
    FLOAT xScale = yScale / aspect;
    *out = D3DXMATRIX(xScale, 0, 0, 0,
                      0, yScale, 0, 0,
                      0, 0, zf / (zn - zf), -1,
                      0, 0, zn * zf / (zn - zf), 0);
    return out;
}

// Example: fovy pi/2 and aspect 1 give both scales 1. With zn 1 and zf 101, _33 is 1.01 and _43 is
// -1.01, so z 1 gives 0/1 = 0 and z 101 gives 101/101 = 1.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf)
{
    FLOAT yScale = 1.0f / std::tan(fovy / 2);
    FLOAT xScale = yScale / aspect;
    *out = D3DXMATRIX(xScale, 0, 0, 0,
                      0, yScale, 0, 0,
                      0, 0, zf / (zf - zn), 1,
                      0, 0, -zn * zf / (zf - zn), 0);
    return out;
}

// The (l+r) and (t+b) terms in row 3 shift the projection centre. With l = -r and b = -t they
// vanish, leaving the centred form with width r - l and height t - b.
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 * zn / (r - l), 0, 0, 0,
                      0, 2 * zn / (t - b), 0, 0,
                      (l + r) / (r - l), (t + b) / (t - b), zf / (zn - zf), -1,
                      0, 0, zn * zf / (zn - zf), 0);
    return out;
}

// The depth column and the w term follow D3DXMatrixPerspectiveLH; only the row-3 centre terms
// differ from the centred form.
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 * zn / (r - l), 0, 0, 0,
                      0, 2 * zn / (t - b), 0, 0,
                      (l + r) / (l - r), (t + b) / (b - t), zf / (zf - zn), 1,
                      0, 0, zn * zf / (zn - zf), 0);
    return out;
}

// No perspective divide happens, because the last column is (0,0,0,1) and w stays 1. Depth maps
// linearly as (z + zn)/(zn - zf), so -zn gives 0 and -zf gives 1.
D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 / w, 0, 0, 0,
                      0, 2 / h, 0, 0,
                      0, 0, 1 / (zn - zf), 0,
                      0, 0, zn / (zn - zf), 1);
    return out;
}

// Depth maps as (z - zn)/(zf - zn), so zn gives 0 and zf gives 1. For example, zn 1 and zf 11 send
// z 6 to 0.5.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 / w, 0, 0, 0,
                      0, 2 / h, 0, 0,
                      0, 0, 1 / (zf - zn), 0,
                      0, 0, zn / (zn - zf), 1);
    return out;
}

// x maps to (2x - l - r)/(r - l), so l goes to -1 and r to 1; y does the same with b and t. The
// depth terms match D3DXMatrixOrthoRH.
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 / (r - l), 0, 0, 0,
                      0, 2 / (t - b), 0, 0,
                      0, 0, 1 / (zn - zf), 0,
                      (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
    return out;
}

// Identical to the right-handed off-centre form except for the depth terms, which match
// D3DXMatrixOrthoLH.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 / (r - l), 0, 0, 0,
                      0, 2 / (t - b), 0, 0,
                      0, 0, 1 / (zf - zn), 0,
                      (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
    return out;
}

// ---------------------------------------------------------------- quaternions

FLOAT D3DXQuaternionLengthSq(const D3DXQUATERNION* q) { return q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w; }
FLOAT D3DXQuaternionLength(const D3DXQUATERNION* q) { return std::sqrt(D3DXQuaternionLengthSq(q)); }
FLOAT D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// A zero vector part with w of 1 represents no rotation.
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out)
{
    *out = D3DXQUATERNION(0, 0, 0, 1);
    return out;
}

// The comparison is exact, so (0,0,0,-1), which represents the same rotation, returns FALSE.
BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* q)
{
    return q->x == 0.0f && q->y == 0.0f && q->z == 0.0f && q->w == 1.0f;
}

// Negates the vector part only. For a unit quaternion this equals the inverse and gives the
// opposite rotation.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return out;
}

// A zero input yields all zeros, not the identity.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    FLOAT length = D3DXQuaternionLength(q);
    if (length == 0.0f)
        *out = D3DXQUATERNION(0, 0, 0, 0);
    else
        *out = *q / length;
    return out;
}

// Divides the conjugate by the squared length, so non-unit quaternions also invert: (0,0,0,2) has
// norm 4 and inverts to (0,0,0,0.5). A zero quaternion yields zeros instead of a division by zero.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    FLOAT norm = D3DXQuaternionLengthSq(q);
    if (norm == 0.0f) {
        *out = D3DXQUATERNION(0, 0, 0, 0);
        return out;
    }
    *out = D3DXQUATERNION(-q->x / norm, -q->y / norm, -q->z / norm, q->w / norm);
    return out;
}

// Both inputs are copied into locals before out is written, so out may be q1 or q2, as operator*=
// and D3DXQuaternionRotationYawPitchRoll use it. Because the product is q2 times q1, q1's rotation
// applies first, matching D3DXMatrixMultiply's order.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2)
{
    // Hamilton product q2 * q1.
    const D3DXQUATERNION a = *q2, b = *q1;
    *out = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return out;
}

// Half-angle form: a rotation by angle about the normalized axis becomes (axis times sin(angle/2),
// cos(angle/2)). For example, pi about (0,0,1) gives about (0,0,1,0). A zero axis yields
// (0,0,0,cos(angle/2)).
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, FLOAT angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    FLOAT s = std::sin(angle / 2);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle / 2));
    return out;
}

// Reads only the upper 3x3 block and treats it as a pure rotation. The branch is picked from the
// trace or the largest diagonal element so that s, the divisor, stays well away from zero. For the
// identity, the trace is 3, s = sqrt(4) * 2 = 4, and the result is (0,0,0,1).
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m)
{
    FLOAT trace = m->_11 + m->_22 + m->_33;
    D3DXQUATERNION q;
    if (trace > 0.0f) {
        // In each branch s is four times the component being solved (here w), so dividing the
        // off-diagonal sums or differences by s yields the other three components.
        FLOAT s = std::sqrt(trace + 1.0f) * 2.0f;
        q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
    } else if (m->_11 > m->_22 && m->_11 > m->_33) {
        FLOAT s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;
        q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
    } else if (m->_22 > m->_33) {
        FLOAT s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;
        q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
    } else {
        FLOAT s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;
        q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
    }
    *out = q;
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, FLOAT yaw, FLOAT pitch, FLOAT roll)
{
    // Same order as the matrix: roll, then pitch, then yaw.
    D3DXQUATERNION z(0, 0, std::sin(roll / 2), std::cos(roll / 2));
    D3DXQUATERNION x(std::sin(pitch / 2), 0, 0, std::cos(pitch / 2));
    D3DXQUATERNION y(0, std::sin(yaw / 2), 0, std::cos(yaw / 2));
    // z is overwritten in place with the roll-then-pitch product, which the copying in
    // D3DXQuaternionMultiply permits; the final multiply appends yaw.
    D3DXQuaternionMultiply(&z, &z, &x);
    return D3DXQuaternionMultiply(out, &z, &y);
}

// Spherical interpolation with t unclamped. A negative dot means the inputs lie in opposite
// hemispheres; since q and -q are the same rotation, negating q2's weight takes the shorter arc.
// The output is not renormalized.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, FLOAT t)
{
    FLOAT cosine = D3DXQuaternionDot(q1, q2);
    FLOAT sign = 1.0f;
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    FLOAT w1 = 1.0f - t, w2 = t;
    // Near-parallel inputs (cosine 0.9999 or more) keep the linear weights 1 - t and t, avoiding
    // division by a sine near zero. For perpendicular inputs, cosine is 0, angle is pi/2 and s is
    // 1, so t 0.5 gives both weights sin(pi/4), about 0.707.
    if (cosine < 0.9999f) {
        FLOAT angle = std::acos(cosine);
        FLOAT s = std::sin(angle);
        w1 = std::sin((1.0f - t) * angle) / s;
        w2 = std::sin(t * angle) / s;
    }
    w2 *= sign;
    *out = D3DXQUATERNION(w1 * q1->x + w2 * q2->x, w1 * q1->y + w2 * q2->y,
                          w1 * q1->z + w2 * q2->z, w1 * q1->w + w2 * q2->w);
    return out;
}

// ---------------------------------------------------------------- planes

FLOAT D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v) { return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w; }
// Treats v as a point with w of 1. When (a,b,c) has unit length, the result is the signed distance
// from the plane.
FLOAT D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) { return p->a * v->x + p->b * v->y + p->c * v->z + p->d; }
// Treats v as a direction with w of 0, so d is ignored and only the normal part contributes.
FLOAT D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v) { return p->a * v->x + p->b * v->y + p->c * v->z; }

// Divides all four coefficients by the length of (a,b,c) only, so the plane keeps the same points
// and D3DXPlaneDotCoord then gives true distances. A zero normal becomes the all-zero plane.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p)
{
    FLOAT length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    if (length == 0.0f)
        *out = D3DXPLANE(0, 0, 0, 0);
    else
        *out = D3DXPLANE(p->a / length, p->b / length, p->c / length, p->d / length);
    return out;
}

// d is chosen so that D3DXPlaneDotCoord of point is zero: point (0,0,5) with normal (0,0,1) gives
// d of -5. The normal is used as given, not normalized.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal)
{
    *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
    return out;
}

// The normal is (v2 - v1) cross (v3 - v1), normalized, so swapping v2 and v3 flips its direction.
// Collinear or repeated points give a zero cross product, which normalizes to zero, so every
// coefficient of the resulting plane is zero.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, const D3DXVECTOR3* v3)
{
    D3DXVECTOR3 e1 = *v2 - *v1, e2 = *v3 - *v1, normal;
    D3DXVec3Cross(&normal, &e1, &e2);
    D3DXVec3Normalize(&normal, &normal);
    return D3DXPlaneFromPointNormal(out, v1, &normal);
}
