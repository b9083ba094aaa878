// A toon-shaded sphere from two Cg programs, beside the fixed-function
// shapes: the vertex program turns the diffuse term into a coordinate into
// toon_ramp.tga, the pixel program looks the band up and tints it. One
// lookup is all the pixel side does, so the same pair runs on every
// back-end's pixel profile, ps_1_x included. The sphere comes from a vertex
// buffer of its own: on Direct3D 8 a built-in shape sets its own vertex
// format, which takes the vertex program's place.
#include "Demo.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Programs {
    void* vertex = nullptr;
    void* pixel = nullptr;
    void* ramp = nullptr; // the texture of bands
    void* sphere = nullptr;
    void* sphereIndices = nullptr;
    int triangles = 0;
    void* modelViewProj = nullptr;
    void* modelViewIT = nullptr;
    void* lightDir = nullptr;
    void* baseColor = nullptr;
    void* bands = nullptr;
    float x = 0, y = 0, radius = 0; // where the sphere was drawn, in window pixels
} toon;

const float kAt[3] = {-4.6f, 0.2f, 0.5f};
constexpr float kRadius = 0.75f;
const float kViolet[4] = {0.7f, 0.4f, 1.0f, 1.0f};
// The ramp's three bands of light.
const float kBands[3] = {0.3f, 0.65f, 1.0f};

constexpr unsigned long kFormat = Vorn::VERTEX_XYZ | Vorn::VERTEX_NORMAL;
struct Vertex {
    float x, y, z, nx, ny, nz;
};
constexpr int kSlices = 32, kStacks = 24;

// A sphere of kRadius, counter-clockwise from outside.
void SphereGeometry(std::vector<Vertex>& vertices, std::vector<unsigned int>& indices)
{
    const float pi = 3.14159265f;
    for (int j = 0; j <= kStacks; ++j) {
        const float theta = pi * j / kStacks; // from the top
        for (int i = 0; i <= kSlices; ++i) {
            const float phi = 2 * pi * i / kSlices;
            const float n[3] = {std::sin(theta) * std::sin(phi), std::cos(theta),
                                std::sin(theta) * std::cos(phi)};
            vertices.push_back({kRadius * n[0], kRadius * n[1], kRadius * n[2], n[0], n[1], n[2]});
        }
    }
    for (int j = 0; j < kStacks; ++j)
        for (int i = 0; i < kSlices; ++i) {
            const unsigned int a = j * (kSlices + 1) + i, b = a + 1, c = a + kSlices + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
}

void* Param(Vorn::Engine3D& renderer, Demo::Context& context, void* program, const char* name)
{
    std::string copy = name;
    return context.Need(renderer.ShaderCreateParam(program, &copy[0]), ("parameter " + copy).c_str());
}

void Setup(Vorn::Engine3D& renderer, Demo::Context& context)
{
    renderer.ShaderCreateContext();
    std::string vs = context.dataDir + "/toon_vs.cg", ps = context.dataDir + "/toon_ps.cg";
    std::string ramp = context.dataDir + "/toon_ramp.tga";
    toon.vertex = context.Need(renderer.ShaderCreateVSFromFile(&vs[0]), "the vertex program toon_vs.cg");
    toon.pixel = context.Need(renderer.ShaderCreatePSFromFile(&ps[0]), "the pixel program toon_ps.cg");
    toon.ramp = context.Need(renderer.CreateTexture(&ramp[0]), "the texture toon_ramp.tga");
    std::vector<Vertex> vertices;
    std::vector<unsigned int> indices;
    SphereGeometry(vertices, indices);
    toon.triangles = static_cast<int>(indices.size() / 3);
    toon.sphere = context.Need(renderer.CreateVertexBuffer(vertices.data(), static_cast<int>(vertices.size()),
                                                           sizeof(Vertex), kFormat, 0),
                               "the sphere's vertex buffer");
    toon.sphereIndices = context.Need(renderer.CreateIndexBuffer(indices.data(), static_cast<int>(indices.size())),
                                      "the sphere's index buffer");
    if (!toon.vertex || !toon.pixel || !toon.ramp || !toon.sphere || !toon.sphereIndices)
        return;
    renderer.ShaderLoadProgram(toon.vertex);
    renderer.ShaderLoadProgram(toon.pixel);
    toon.modelViewProj = Param(renderer, context, toon.vertex, "ModelViewProj");
    toon.modelViewIT = Param(renderer, context, toon.vertex, "ModelViewIT");
    toon.lightDir = Param(renderer, context, toon.vertex, "lightDir");
    toon.baseColor = Param(renderer, context, toon.pixel, "baseColor");
    toon.bands = Param(renderer, context, toon.pixel, "bands");
    context.report.push_back("cg: toon-shaded sphere from toon_vs.cg and toon_ps.cg, bands from toon_ramp.tga");
}

void Draw(Vorn::Engine3D& renderer, Demo::Context&, int)
{
    if (!toon.vertex || !toon.pixel || !toon.ramp || !toon.sphere || !toon.sphereIndices)
        return;
    renderer.PushMatrix();
    renderer.Translatef(kAt[0], kAt[1], kAt[2]);
    const float centre[3] = {0, 0, 0}, top[3] = {0, kRadius, 0};
    float topX = 0, topY = 0;
    if (Demo::ToWindow(renderer, centre, toon.x, toon.y) && Demo::ToWindow(renderer, top, topX, topY))
        toon.radius = std::hypot(topX - toon.x, topY - toon.y);
    // State matrices are read when set: after the model transform.
    renderer.ShaderSetStateMatrixParameter(toon.modelViewProj, Vorn::SHADER_MATRIX_MODELVIEW_PROJECTION,
                                           Vorn::SHADER_TRANSFORM_IDENTITY);
    renderer.ShaderSetStateMatrixParameter(toon.modelViewIT, Vorn::SHADER_MATRIX_MODELVIEW,
                                           Vorn::SHADER_TRANSFORM_INVERSE_TRANSPOSE);
    const float light[3] = {0.6f, 0.8f, 0.7f};
    renderer.ShaderSetParameter3fv(toon.lightDir, light);
    renderer.ShaderSetParameter4fv(toon.baseColor, kViolet);
    renderer.ShaderSetTextureParameter(toon.bands, toon.ramp);
    renderer.ShaderBindVS(toon.vertex);
    renderer.ShaderBindPS(toon.pixel);
    renderer.StreamSource(toon.sphere, sizeof(Vertex), kFormat);
    renderer.BindIndexBuffer(toon.sphereIndices);
    renderer.DrawIndexedVertexBuffer((kSlices + 1) * (kStacks + 1), toon.triangles, Vorn::PRIM_TRIANGLES);
    renderer.UnBindIndexBuffer();
    renderer.ShaderUnBindVS();
    renderer.ShaderUnBindPS();
    // On Direct3D the ramp would stay on its stage, under the fixed-function
    // drawing that follows: take it off.
    renderer.ShaderSetTextureParameter(toon.bands, nullptr);
    renderer.PopMatrix();
}

// Each of the three bands covers a good part of the sphere, in the violet
// tint: a white or flat sphere is a program that did not run.
void Check(const Demo::Shot& shot, Demo::Context& context)
{
    if (!toon.vertex || !toon.pixel || !toon.ramp || !toon.sphere || !toon.sphereIndices)
        return;
    if (toon.radius < 10) {
        context.Fail("the sphere was not drawn in the window");
        return;
    }
    int inside = 0, inBand[3] = {0, 0, 0};
    const int r = static_cast<int>(0.85f * toon.radius);
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            const int px = static_cast<int>(toon.x) + x, py = static_cast<int>(toon.y) + y;
            if (x * x + y * y > r * r || px < 0 || py < 0 || px >= shot.width || py >= shot.height)
                continue;
            ++inside;
            const uint8_t* p = &shot.rgba[4 * (size_t(py) * shot.width + px)];
            for (int b = 0; b < 3; ++b) {
                bool near = true;
                for (int c = 0; c < 3; ++c)
                    near = near && std::abs(p[c] - 255.0f * kViolet[c] * kBands[b]) <= 24;
                inBand[b] += near;
            }
        }
    for (int b = 0; b < 3; ++b)
        if (inside == 0 || inBand[b] < inside / 20)
            context.Fail("band " + std::to_string(b + 1) + " of the toon sphere covers " +
                         std::to_string(inBand[b]) + " of its " + std::to_string(inside) + " pixels");
}

void Teardown(Vorn::Engine3D& renderer, Demo::Context&)
{
    for (void* p : {toon.modelViewProj, toon.modelViewIT, toon.lightDir, toon.baseColor, toon.bands})
        renderer.ShaderDeleteParam(p);
    renderer.ShaderDestroyProgram(toon.vertex);
    renderer.ShaderDestroyProgram(toon.pixel);
    renderer.DeleteTexture(toon.ramp);
    renderer.DeleteVertexBuffer(toon.sphere);
    renderer.DeleteIndexBuffer(toon.sphereIndices);
    renderer.ShaderDeleteContext();
    toon = Programs();
}

Demo::Register piece({"cg", 25, Setup, Draw, Teardown, Check});

} // namespace
