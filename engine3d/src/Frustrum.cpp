#include <Vorn/Core/Frustrum.h>
#include <Vorn/Core/Matrix.h>
#include <Vorn/Core/RenderCodes.h>
#include <Vorn/Core/Renderer.h>

#include <cmath>

namespace Vorn {

Frustrum::Frustrum() : planes{} {}

Frustrum& Frustrum::operator=(const Frustrum& other)
{
    for (int p = 0; p < 6; ++p)
        for (int i = 0; i < 4; ++i)
            planes[p][i] = other.planes[p][i];
    return *this;
}

void Frustrum::Compute(Engine3D* renderer)
{
    // GetMatrix gives the column-vector layout (translation in 3, 7, 11):
    // transposed, both are in matrix<float>'s row-vector convention, where
    // V' x P' applies the view first. Read as K = P V of the column-vector
    // convention, M holds K column by column: M[4r + c] is K's row c, column r.
    float values[16];
    renderer->GetMatrix(values, MATRIX_MODELVIEW);
    matrix<float> view(values);
    renderer->GetMatrix(values, MATRIX_PROJECTION);
    matrix<float> projection(values);
    view.transpose();
    projection.transpose();
    const matrix<float> m = view * projection;

    // Each plane is K's row 3 plus or minus one of its rows 0 (x), 1 (y), 2 (z).
    static const int row[6] = {0, 0, 1, 1, 2, 2};
    static const bool plus[6] = {false, true, true, false, false, true};
    for (int p = 0; p < 6; ++p) {
        float* plane = planes[p];
        for (int i = 0; i < 4; ++i) {
            const float w = m[4 * i + 3];
            const float v = m[4 * i + row[p]];
            plane[i] = plus[p] ? w + v : w - v;
        }
        const float sum = plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2];
        // Square root and reciprocal in double, rounded to float once.
        const float k = static_cast<float>(1.0 / std::sqrt(static_cast<double>(sum)));
        for (int i = 0; i < 4; ++i)
            plane[i] *= k;
    }
}

bool Frustrum::IsPointInFrustum(float x, float y, float z)
{
    for (const float* p : planes)
        if (x * p[0] + y * p[1] + z * p[2] + p[3] <= 0.0f)
            return false;
    return true;
}

bool Frustrum::IsBoundingSphereInFrustum(float x, float y, float z, float radius)
{
    const float r = -radius;
    for (const float* p : planes)
        if (x * p[0] + y * p[1] + z * p[2] + p[3] <= r)
            return false;
    return true;
}

bool Frustrum::IsBoundingCubeInFrustum(float x, float y, float z, float size)
{
    const float x0 = x - size, x1 = x + size;
    const float y0 = y - size, y1 = y + size;
    const float z0 = z - size, z1 = z + size;
    for (const float* p : planes) {
        // Every sum is rounded to float as it is formed, x-term first, then y,
        // z and d; corners share the partial sums of their common coordinates.
        const float ax0 = x0 * p[0], ax1 = x1 * p[0];
        const float by0 = y0 * p[1], by1 = y1 * p[1];
        const float cz0 = z0 * p[2], cz1 = z1 * p[2];
        const float d = p[3];
        const float xy00 = ax0 + by0, xy10 = ax1 + by0, xy01 = ax0 + by1, xy11 = ax1 + by1;
        // Corner order (-,-,-), (+,-,-), (-,+,-), (+,+,-), then the same at +z;
        // the first one inside settles the plane.
        const bool anyInside = xy00 + cz0 + d > 0.0f || xy10 + cz0 + d > 0.0f ||
                               xy01 + cz0 + d > 0.0f || xy11 + cz0 + d > 0.0f ||
                               xy00 + cz1 + d > 0.0f || xy10 + cz1 + d > 0.0f ||
                               xy01 + cz1 + d > 0.0f || xy11 + cz1 + d > 0.0f;
        if (!anyInside)
            return false;
    }
    return true;
}

} // namespace Vorn
