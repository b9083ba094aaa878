// The geometry behind D3DXCreateBox, Sphere, Torus and Teapot, before any device.
#include "Shapes.h"
#include "shape_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using vorn_d3dx::ShapeGeometry;

std::vector<shape_checks::Vertex> Vertices(const ShapeGeometry& g)
{
    std::vector<shape_checks::Vertex> out(g.vertices.size());
    static_assert(sizeof(shape_checks::Vertex) == sizeof(vorn_d3dx::ShapeVertex), "same layout");
    std::memcpy(out.data(), g.vertices.data(), out.size() * sizeof(out[0]));
    return out;
}

TEST(D3DXShapeGeometry, CountsFollowTheSliceAndStackNumbers)
{
    ShapeGeometry g;
    ASSERT_TRUE(vorn_d3dx::BuildBox(1, 2, 3, g));
    EXPECT_EQ(24u, g.vertices.size());
    EXPECT_EQ(36u, g.indices.size());

    struct Case {
        unsigned a, b;
    } cases[] = {{2, 2}, {3, 2}, {16, 8}, {5, 11}};
    for (const Case& c : cases) {
        ASSERT_TRUE(vorn_d3dx::BuildSphere(1.5f, c.a, c.b, g));
        EXPECT_EQ((c.b - 1) * c.a + 2, g.vertices.size()) << c.a << " slices " << c.b << " stacks";
        EXPECT_EQ(2 * c.a * (c.b - 1) * 3, g.indices.size());
        ASSERT_TRUE(vorn_d3dx::BuildTorus(0.25f, 1.0f, c.a + 1, c.b + 1, g));
        EXPECT_EQ((c.a + 1) * (c.b + 1), g.vertices.size());
        EXPECT_EQ(2 * (c.a + 1) * (c.b + 1) * 3, g.indices.size());
    }
}

TEST(D3DXShapeGeometry, RefusesWhatCannotBeBuilt)
{
    ShapeGeometry g;
    EXPECT_FALSE(vorn_d3dx::BuildBox(-1, 1, 1, g));
    EXPECT_FALSE(vorn_d3dx::BuildSphere(1, 1, 5, g));
    EXPECT_FALSE(vorn_d3dx::BuildSphere(1, 5, 1, g));
    EXPECT_FALSE(vorn_d3dx::BuildSphere(-1, 5, 5, g));
    EXPECT_FALSE(vorn_d3dx::BuildTorus(0.5f, 1, 2, 5, g));
    EXPECT_FALSE(vorn_d3dx::BuildTorus(0.5f, 1, 5, 2, g));
    EXPECT_FALSE(vorn_d3dx::BuildTorus(-0.5f, 1, 5, 5, g));
    EXPECT_FALSE(vorn_d3dx::BuildSphere(std::nanf(""), 5, 5, g));
}

TEST(D3DXShapeGeometry, BoxFacesSitOnTheirHalfExtentsWithAxisNormals)
{
    ShapeGeometry g;
    ASSERT_TRUE(vorn_d3dx::BuildBox(2, 4, 6, g));
    const float half[3] = {1, 2, 3};
    int facesPerAxisSign[3][2] = {};
    for (const auto& v : g.vertices) {
        int axis = -1;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(std::fabs(v.position[c]), half[c], 1e-6);
            if (v.normal[c] != 0) {
                EXPECT_EQ(-1, axis) << "normal along one axis only";
                axis = c;
            }
        }
        ASSERT_NE(-1, axis);
        EXPECT_EQ(v.normal[axis] > 0, v.position[axis] > 0) << "normal points out of its face";
        ++facesPerAxisSign[axis][v.normal[axis] > 0];
    }
    for (auto& axis : facesPerAxisSign)
        for (int count : axis)
            EXPECT_EQ(4, count);
    double volume = 0;
    shape_checks::ExpectUnitNormalsAndOutwardWinding(Vertices(g), g.indices, &volume);
    EXPECT_NEAR(volume, 48.0, 1e-4);
}

TEST(D3DXShapeGeometry, SphereHasItsPolesOnZAndRadialNormals)
{
    ShapeGeometry g;
    ASSERT_TRUE(vorn_d3dx::BuildSphere(2.0f, 12, 7, g));
    const auto& top = g.vertices.front();
    const auto& bottom = g.vertices.back();
    EXPECT_EQ(2.0f, top.position[2]);
    EXPECT_EQ(1.0f, top.normal[2]);
    EXPECT_EQ(-2.0f, bottom.position[2]);
    EXPECT_EQ(-1.0f, bottom.normal[2]);
    for (const auto& v : g.vertices)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(v.normal[c], v.position[c] / 2.0f, 1e-5);
    // The first ring lies one stack below the north pole.
    EXPECT_NEAR(g.vertices[1].position[2], 2.0f * std::cos(3.14159265f / 7), 1e-5);
    double volume = 0;
    shape_checks::ExpectUnitNormalsAndOutwardWinding(Vertices(g), g.indices, &volume);
    EXPECT_GT(volume, 0.8 * 4.0 / 3.0 * 3.14159265 * 8);
}

TEST(D3DXShapeGeometry, TorusWindsAroundZWithTubeNormals)
{
    const float inner = 0.5f, outer = 2.0f;
    ShapeGeometry g;
    ASSERT_TRUE(vorn_d3dx::BuildTorus(inner, outer, 10, 24, g));
    for (const auto& v : g.vertices) {
        const float* p = v.position;
        EXPECT_LE(std::fabs(p[2]), inner + 1e-5);
        // The normal points from the tube's centre line to the vertex.
        double r = std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1]);
        double centre[3] = {p[0] * outer / r, p[1] * outer / r, 0};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(v.normal[c], (p[c] - centre[c]) / inner, 1e-4);
    }
    double volume = 0;
    shape_checks::ExpectUnitNormalsAndOutwardWinding(Vertices(g), g.indices, &volume);
    EXPECT_NEAR(volume, 2 * 3.14159265 * 3.14159265 * outer * inner * inner, 0.1 * volume);
}

TEST(D3DXShapeGeometry, TeapotStandsOnYWithItsSpoutTowardPlusX)
{
    ShapeGeometry g;
    vorn_d3dx::BuildTeapot(g);
    ASSERT_GT(g.vertices.size(), 1000u);
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    for (const auto& v : g.vertices)
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], v.position[c]);
            high[c] = std::max(high[c], v.position[c]);
        }
    // Half the classic size, height centred on the origin.
    EXPECT_NEAR(low[1], -0.7875f, 1e-4);
    EXPECT_NEAR(high[1], 0.7875f, 1e-4);
    EXPECT_NEAR(high[0], 1.7f, 0.05f);  // spout tip
    EXPECT_NEAR(low[0], -1.5f, 0.05f);  // handle
    EXPECT_NEAR(high[2], 1.0f, 1e-3);   // body, symmetric in z
    EXPECT_NEAR(low[2], -1.0f, 1e-3);
    // The knob on top points up, the bottom down.
    for (const auto& v : g.vertices) {
        if (v.position[1] > 0.7874f) {
            EXPECT_GT(v.normal[1], 0.99f);
        }
        if (v.position[1] < -0.7874f && std::fabs(v.position[0]) < 0.01f && std::fabs(v.position[2]) < 0.01f) {
            EXPECT_LT(v.normal[1], -0.99f);
        }
    }
    shape_checks::ExpectUnitNormalsAndOutwardWinding(Vertices(g), g.indices);
}

} // namespace
