// Textures from image files: a cube in a JPEG picture (libjpeg, GLU mipmaps)
// and a PNG star whose alpha channel blends it over the scene, each with its
// label.
#include "Demo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Position, diffuse colour and one texture set, in the same order as the fields of Vertex below.
constexpr unsigned long kFormat = Vorn::VERTEX_XYZ | Vorn::VERTEX_DIFFUSE | Vorn::VERTEX_TEX0;

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

// Created in Setup and left null when creation fails; Draw uses them either way, and Teardown
// deletes them and sets them back to null.
void* tiles = nullptr;   // JPEG texture
void* glow = nullptr;    // PNG texture
void* cube = nullptr;
void* cubeIndices = nullptr;
void* quad = nullptr;

// The JPEG label is placed 1.2 units to the left of this point and the PNG label 1.0 unit to the
// right of kGlowAt.
const float kCubeAt[3] = {0.0f, 3.5f, 0.0f};
const float kGlowAt[3] = {1.25f, 3.3f, 1.0f};

// Six faces, each counter-clockwise from outside, with the picture upright
// (texture row t = 0 is its top).
void CubeGeometry(uint32_t white, std::vector<Vertex>& vertices, std::vector<unsigned int>& indices)
{
    // The normal plus the in-plane axes; right × up equals n for every face, so corners taken in
    // the order below wind counter-clockwise seen from outside.
    struct Face {
        float n[3], right[3], up[3];
    };
    const Face faces[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    // Corner offsets along right and up, going counter-clockwise.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}; // right, up
    for (const Face& f : faces) {
        // Each face adds four vertices, so the faces start at 0, 4, … 20, giving 24 vertices and
        // 36 indices (12 triangles), the counts Draw passes.
        const unsigned int base = static_cast<unsigned int>(vertices.size());
        for (const auto& c : corners) {
            Vertex v{};
            float* p = &v.x;
            for (int i = 0; i < 3; ++i)
                p[i] = 0.5f * (f.n[i] + c[0] * f.right[i] + c[1] * f.up[i]);
            v.color = white;
            // Maps right from −1..1 to u 0..1, and up = 1 to v = 0, so the top edge samples the
            // picture's first row.
            v.u = (c[0] + 1) / 2;
            v.v = (1 - c[1]) / 2;
            vertices.push_back(v);
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// A label beside a world point: ending there (left of it) or starting there.
// The font's cells are about 8 pixels wide and 18 high.
void Label(Vorn::Engine3D& renderer, const std::string& text, const float at[3], bool leftOfIt)
{
    float x = 0, y = 0;
    // If ToWindow fails, no label is written.
    if (!Demo::ToWindow(renderer, at, x, y))
        return;
    if (leftOfIt)
        x -= 8.2f * static_cast<float>(text.size());
    // Text ignores depth and culling and blends by alpha. Afterwards the depth test is on, culling
    // is CULL_CW and blending is off, whatever they were before.
    renderer.Disable(Vorn::STATE_DEPTH_TEST);
    renderer.CullingMode(Vorn::CULL_NONE);
    renderer.Enable(Vorn::STATE_BLEND);
    renderer.BlendingFunc(Vorn::BLEND_SRC_ALPHA, Vorn::BLEND_INV_SRC_ALPHA);
    // Moves the text up by half of the 18-pixel cell height.
    renderer.Write(text.c_str(), x, y - 9.0f);
    renderer.Disable(Vorn::STATE_BLEND);
    renderer.CullingMode(Vorn::CULL_CW);
    renderer.Enable(Vorn::STATE_DEPTH_TEST);
}

void Setup(Vorn::Engine3D& renderer, Demo::Context& context)
{
    std::string jpeg = context.dataDir + "/tiles.jpg";
    std::string png = context.dataDir + "/glow.png";
    // A failed load gives null. It is reported through Need below, not stopped here.
    tiles = renderer.CreateTexture(&jpeg[0]);
    glow = renderer.CreateTexture(&png[0]);

    const uint32_t white = static_cast<uint32_t>(renderer.ColorRGBA(1, 1, 1, 1));
    std::vector<Vertex> vertices;
    std::vector<unsigned int> indices;
    CubeGeometry(white, vertices, indices);
    cube = renderer.CreateVertexBuffer(vertices.data(), static_cast<int>(vertices.size()),
                                       sizeof(Vertex), kFormat, 0);
    cubeIndices = renderer.CreateIndexBuffer(indices.data(), static_cast<int>(indices.size()));

    // Strip order top-left, bottom-left, top-right, bottom-right.
    const Vertex corners[] = {{-1, 1, 0, white, 0, 0}, {-1, -1, 0, white, 0, 1},
                              {1, 1, 0, white, 1, 0}, {1, -1, 0, white, 1, 1}};
    // A square from −1 to 1 in x and y at z = 0, with texture (0, 0) at its top-left corner.
    quad = renderer.CreateVertexBuffer(const_cast<Vertex*>(corners), 4, sizeof(Vertex), kFormat, 0);

    // Each Need names the resource in the report when its handle is null; Setup still finishes.
    context.Need(tiles, "the texture tiles.jpg");
    context.Need(glow, "the texture glow.png");
    context.Need(cube, "the cube's vertex buffer");
    context.Need(cubeIndices, "the cube's index buffer");
    context.Need(quad, "the star's vertex buffer");
    context.report.push_back(std::string("images: tiles.jpg on a cube") +
                             (tiles ? "" : " (not loaded)") + ", glow.png blended by its alpha" +
                             (glow ? "" : " (not loaded)"));
}

void Draw(Vorn::Engine3D& renderer, Demo::Context& context, int frame)
{
    renderer.PushMatrix();
    renderer.Translatef(kCubeAt[0], kCubeAt[1], kCubeAt[2]);
    Demo::ExpectDrawn(renderer, context);
    renderer.Rotatef(0.5f + 0.05f * frame, 0.0f, 1.0f, 0.0f);
    renderer.Rotatef(0.45f, 1.0f, 0.0f, 0.0f);
    renderer.Scalef(1.3f, 1.3f, 1.3f);
    renderer.StreamSource(cube, sizeof(Vertex), kFormat);
    renderer.BindTexture(tiles, 0);
    // Set after BindTexture, on every frame.
    renderer.ParamTex(Vorn::TEX_MIN_FILTER, Vorn::TEX_LINEAR);
    renderer.BindIndexBuffer(cubeIndices);
    // 24 vertices and 12 triangles, as built by CubeGeometry.
    renderer.DrawIndexedVertexBuffer(24, 12, Vorn::PRIM_TRIANGLES);
    renderer.UnBindIndexBuffer();
    renderer.UnBindTexture();
    renderer.PopMatrix();

    // The star in front of the cube's corner: blended, and it writes no depth
    // so it hides nothing drawn later behind it.
    renderer.PushMatrix();
    renderer.Translatef(kGlowAt[0], kGlowAt[1], kGlowAt[2]);
    Demo::ExpectDrawn(renderer, context, 2);
    renderer.Scalef(1.1f, 1.1f, 1.1f);
    renderer.Enable(Vorn::STATE_BLEND);
    renderer.BlendingFunc(Vorn::BLEND_SRC_ALPHA, Vorn::BLEND_INV_SRC_ALPHA);
    renderer.Disable(Vorn::STATE_DEPTH_WRITE);
    renderer.StreamSource(quad, sizeof(Vertex), kFormat);
    renderer.BindTexture(glow, 0);
    // Four strip vertices give the two triangles of the square.
    renderer.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLE_STRIP);
    renderer.UnBindTexture();
    // Turns depth writes and blending back so that later drawing is opaque and writes depth.
    renderer.Enable(Vorn::STATE_DEPTH_WRITE);
    renderer.Disable(Vorn::STATE_BLEND);
    renderer.PopMatrix();

    // The left label ends at the first point; the right label begins at the second.
    const float leftOfCube[3] = {kCubeAt[0] - 1.2f, kCubeAt[1], kCubeAt[2]};
    const float rightOfGlow[3] = {kGlowAt[0] + 1.0f, kGlowAt[1], kGlowAt[2]};
    Label(renderer, "JPEG", leftOfCube, true);
    Label(renderer, "PNG + alpha", rightOfGlow, false);
}

void Teardown(Vorn::Engine3D& renderer, Demo::Context&)
{
    renderer.DeleteTexture(tiles);
    renderer.DeleteTexture(glow);
    renderer.DeleteVertexBuffer(cube);
    renderer.DeleteIndexBuffer(cubeIndices);
    renderer.DeleteVertexBuffer(quad);
    // Set back to null so that nothing keeps a deleted handle.
    tiles = glow = cube = cubeIndices = quad = nullptr;
}

Demo::Register piece({"images", 60, Setup, Draw, Teardown, nullptr});

} // namespace
