// Box, sphere, torus and teapot geometry.
#include "Shapes.h"

#include <cmath>

namespace vorn_d3dx {

namespace {

constexpr float kPi = 3.14159265358979f;

void Push(ShapeGeometry& g, float px, float py, float pz, float nx, float ny, float nz)
{
    g.vertices.push_back(ShapeVertex{{px, py, pz}, {nx, ny, nz}});
}

void Triangle(ShapeGeometry& g, uint32_t a, uint32_t b, uint32_t c)
{
    g.indices.push_back(a);
    g.indices.push_back(b);
    g.indices.push_back(c);
}

struct Vec {
    double x, y, z;
};

Vec Cross(const Vec& a, const Vec& b)
{
    return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Length(const Vec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

} // namespace

// Builds 24 vertices, four per side, so each side carries its own flat normal, and 12 triangles.
// Sizes of zero are accepted. Negative or NaN sizes are rejected before out is touched.
bool BuildBox(float width, float height, float depth, ShapeGeometry& out)
{
    if (!(width >= 0.0f && height >= 0.0f && depth >= 0.0f))
        return false;
    out = ShapeGeometry();
    const float half[3] = {width / 2, height / 2, depth / 2};
    // For each face: the axis of its normal, its sign, and two edge axes u, v
    // with u x v along the normal.
    struct Face {
        int axis;
        float sign;
        int u, v;
    };
    const Face faces[6] = {
        {0, -1.0f, 2, 1}, {1, 1.0f, 2, 0}, {0, 1.0f, 1, 2},
        {1, -1.0f, 0, 2}, {2, 1.0f, 0, 1}, {2, -1.0f, 1, 0},
    };
    for (const Face& f : faces) {
        uint32_t base = static_cast<uint32_t>(out.vertices.size());
        float normal[3] = {0, 0, 0};
        normal[f.axis] = f.sign;
        // Corners -u-v, -u+v, +u+v, +u-v.
        const float su[4] = {-1, -1, 1, 1};
        const float sv[4] = {-1, 1, 1, -1};
        for (int k = 0; k < 4; ++k) {
            float p[3];
            p[f.axis] = f.sign * half[f.axis];
            p[f.u] = su[k] * half[f.u];
            p[f.v] = sv[k] * half[f.v];
            Push(out, p[0], p[1], p[2], normal[0], normal[1], normal[2]);
        }
        // Both triangles share the diagonal from corner 0 to corner 2. Seen from outside in the
        // left-handed axes of D3D, 0 to 3 to 2 and 0 to 2 to 1 both run clockwise.
        Triangle(out, base, base + 3, base + 2);
        Triangle(out, base, base + 2, base + 1);
    }
    return true;
}

bool BuildSphere(float radius, unsigned slices, unsigned stacks, ShapeGeometry& out)
{
    // The poles sit on +z and -z. Between them are stacks - 1 rings of slices vertices each, with
    // no seam duplicates. For example, with slices 4 and stacks 2 there is one equator ring: 6
    // vertices and 2 * 4 * (2 - 1) = 8 triangles.
    if (!(radius >= 0.0f) || slices < 2 || stacks < 2)
        return false;
    out = ShapeGeometry();
    out.vertices.reserve(static_cast<size_t>(stacks - 1) * slices + 2);
    Push(out, 0, 0, radius, 0, 0, 1);
    for (unsigned stack = 1; stack < stacks; ++stack) {
        float theta = kPi * stack / stacks;
        float sinTheta = std::sin(theta), cosTheta = std::cos(theta);
        for (unsigned slice = 0; slice < slices; ++slice) {
            float phi = 2 * kPi * slice / slices;
            float nx = sinTheta * std::cos(phi), ny = sinTheta * std::sin(phi), nz = cosTheta;
            // The unit normal is the position divided by radius, so a radius of 0 still gives unit
            // normals.
            Push(out, radius * nx, radius * ny, radius * nz, nx, ny, nz);
        }
    }
    uint32_t bottom = static_cast<uint32_t>(out.vertices.size());
    Push(out, 0, 0, -radius, 0, 0, -1);

    auto ring = [slices](unsigned stack, unsigned slice) {
        // The stack argument counts rings from 1, and vertex 0 is the top pole. Taking slice
        // modulo slices lets slice + 1 on the last slice wrap back to 0, closing the ring.
        return static_cast<uint32_t>(1 + (stack - 1) * slices + slice % slices);
    };
    for (unsigned slice = 0; slice < slices; ++slice)
        Triangle(out, 0, ring(1, slice), ring(1, slice + 1));
    // Fills the bands between consecutive rings. With stacks equal to 2 there is only one ring,
    // and this loop does nothing.
    for (unsigned stack = 1; stack + 1 < stacks; ++stack) {
        for (unsigned slice = 0; slice < slices; ++slice) {
            uint32_t upper = ring(stack, slice), upperNext = ring(stack, slice + 1);
            uint32_t lower = ring(stack + 1, slice), lowerNext = ring(stack + 1, slice + 1);
            Triangle(out, upper, lowerNext, upperNext);
            Triangle(out, upper, lower, lowerNext);
        }
    }
    for (unsigned slice = 0; slice < slices; ++slice)
        Triangle(out, bottom, ring(stacks - 1, slice + 1), ring(stacks - 1, slice));
    return true;
}

bool BuildTorus(float innerRadius, float outerRadius, unsigned sides, unsigned rings, ShapeGeometry& out)
{
    // theta turns around the z axis and phi turns around the tube. A point lies outerRadius +
    // innerRadius * cos(phi) from the z axis. There are sides * rings vertices with no seam
    // duplicates. For example, sides 3 and rings 3 give 9 vertices and 18 triangles.
    if (!(innerRadius >= 0.0f) || !(outerRadius >= 0.0f) || sides < 3 || rings < 3)
        return false;
    out = ShapeGeometry();
    out.vertices.reserve(static_cast<size_t>(sides) * rings);
    for (unsigned ring = 0; ring < rings; ++ring) {
        float theta = 2 * kPi * ring / rings;
        float cosTheta = std::cos(theta), sinTheta = std::sin(theta);
        for (unsigned side = 0; side < sides; ++side) {
            float phi = 2 * kPi * side / sides;
            float cosPhi = std::cos(phi), sinPhi = std::sin(phi);
            float distance = outerRadius + innerRadius * cosPhi;
            Push(out, distance * cosTheta, distance * sinTheta, innerRadius * sinPhi,
                 cosPhi * cosTheta, cosPhi * sinTheta, sinPhi);
        }
    }
    auto at = [sides, rings](unsigned ring, unsigned side) {
        // Both indices wrap, so ring + 1 and side + 1 past the last entry return to 0.
        return static_cast<uint32_t>((ring % rings) * sides + side % sides);
    };
    for (unsigned ring = 0; ring < rings; ++ring) {
        for (unsigned side = 0; side < sides; ++side) {
            Triangle(out, at(ring, side), at(ring + 1, side), at(ring, side + 1));
            Triangle(out, at(ring + 1, side), at(ring + 1, side + 1), at(ring, side + 1));
        }
    }
    return true;
}

namespace {

// Each patch direction is split into 8 steps, giving a 9 by 9 grid of vertices and at most 128
// triangles per patch.
constexpr int kTeapotSegments = 8;

void Bernstein(double t, double b[4], double d[4])
{
    // Computes the cubic Bernstein weights and their derivatives. For example, at t = 0, b is {1,
    // 0, 0, 0} and d is {-3, 3, 0, 0}.
    double s = 1.0 - t;
    b[0] = s * s * s;
    b[1] = 3 * t * s * s;
    b[2] = 3 * t * t * s;
    b[3] = t * t * t;
    d[0] = -3 * s * s;
    d[1] = 3 * s * s - 6 * t * s;
    d[2] = 6 * t * s - 3 * t * t;
    d[3] = 3 * t * t;
}

// Point and the derivatives along u (rows) and v (columns) of one patch.
void EvaluatePatch(const unsigned short* patch, double u, double v, Vec& p, Vec& du, Vec& dv)
{
    double bu[4], du4[4], bv[4], dv4[4];
    Bernstein(u, bu, du4);
    Bernstein(v, bv, dv4);
    p = du = dv = Vec{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The patch entries count control points from 1, hence the - 1.
            const float* c = kTeapotPoints[patch[i * 4 + j] - 1];
            double wp = bu[i] * bv[j], wu = du4[i] * bv[j], wv = bu[i] * dv4[j];
            p.x += wp * c[0]; p.y += wp * c[1]; p.z += wp * c[2];
            du.x += wu * c[0]; du.y += wu * c[1]; du.z += wu * c[2];
            dv.x += wv * c[0]; dv.y += wv * c[1]; dv.z += wv * c[2];
        }
    }
}

} // namespace

void BuildTeapot(ShapeGeometry& out)
{
    out = ShapeGeometry();
    const int n = kTeapotSegments;
    // Before the half scale, z is lowered by 3.15 / 2.
    const double scale = 0.5, lift = 3.15 / 2;
    for (const auto& patch : kTeapotPatches) {
        // Each patch gets its own grid of vertices. Vertices along the border between two patches
        // are therefore duplicated, not shared.
        uint32_t base = static_cast<uint32_t>(out.vertices.size());
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= n; ++j) {
                double u = static_cast<double>(i) / n, v = static_cast<double>(j) / n;
                Vec p, du, dv;
                EvaluatePatch(patch, u, v, p, du, dv);
                // The patches are wound so that dv x du points outward.
                Vec normal = Cross(dv, du);
                if (Length(normal) < 1e-9) {
                    // A pole where a row of control points meets: take the
                    // normal a hair inside the patch.
                    Vec q, qu, qv;
                    double e = 1e-4;
                    // The sample steps toward the inside of the patch. For example, u = 0 becomes
                    // 1e-4, and u = 1 becomes 1 - 1e-4.
                    EvaluatePatch(patch, u < 0.5 ? u + e : u - e, v < 0.5 ? v + e : v - e, q, qu, qv);
                    normal = Cross(qv, qu);
                }
                double length = Length(normal);
                normal = Vec{normal.x / length, normal.y / length, normal.z / length};
                // z up to y up: (x, y, z) -> (x, z, -y), a rotation about x.
                Push(out, static_cast<float>(p.x * scale), static_cast<float>((p.z - lift) * scale),
                     static_cast<float>(-p.y * scale), static_cast<float>(normal.x),
                     static_cast<float>(normal.z), static_cast<float>(-normal.y));
            }
        }
        auto at = [base, n](int i, int j) { return base + static_cast<uint32_t>(i * (n + 1) + j); };
        auto keep = [&out](uint32_t a, uint32_t b, uint32_t c) {
            // Rows of the patch that meet in one point leave slivers of no area.
            const float* pa = out.vertices[a].position;
            const float* pb = out.vertices[b].position;
            const float* pc = out.vertices[c].position;
            Vec e1{pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
            Vec e2{pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
            if (Length(Cross(e1, e2)) > 1e-10)
                Triangle(out, a, b, c);
        };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                // Each grid cell is split into two triangles along the diagonal from (i, j + 1) to
                // (i + 1, j).
                keep(at(i, j), at(i, j + 1), at(i + 1, j));
                keep(at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
            }
        }
    }
}

} // namespace vorn_d3dx
