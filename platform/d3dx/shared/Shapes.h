// Geometry of the D3DX shapes as plain arrays, before any device is involved.
// Every shape is centred on the origin, each vertex carries a unit normal that
// points out of the solid, and each triangle (a, b, c) is wound so that
// (b - a) x (c - a) points along the outside: clockwise seen from outside in
// Direct3D's left-handed view, which is what the default culling keeps.
#pragma once
#include <cstdint>
#include <vector>

namespace vorn_d3dx {

struct ShapeVertex {
    float position[3];
    float normal[3];
};

struct ShapeGeometry {
    std::vector<ShapeVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle
};

// Width along x, height along y, depth along z: 24 vertices (4 per face, so
// that each face has its own normal), 12 triangles. False for a negative size.
bool BuildBox(float width, float height, float depth, ShapeGeometry& out);

// Poles on z: vertex 0 is (0, 0, radius), the last (0, 0, -radius), and
// stacks - 1 rings of slices vertices between them. False when radius < 0,
// slices < 2 or stacks < 2.
bool BuildSphere(float radius, unsigned slices, unsigned stacks, ShapeGeometry& out);

// Axis on z: a tube of radius innerRadius whose centre runs on a circle of
// radius outerRadius in the xy plane. rings sections of sides vertices.
// False when a radius is negative, sides < 3 or rings < 3.
bool BuildTorus(float innerRadius, float outerRadius, unsigned sides, unsigned rings, ShapeGeometry& out);

// The classic teapot, tessellated: y up, spout toward +x, lid on top, 1.575
// high (half the original size) with its height centred on the origin.
void BuildTeapot(ShapeGeometry& out);

// Control points and patches of the teapot (TeapotData.cpp).
extern const float kTeapotPoints[306][3];
extern const unsigned short kTeapotPatches[32][16];

} // namespace vorn_d3dx
