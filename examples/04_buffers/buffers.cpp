// 04: vertex and index buffers, static and dynamic.
//
// Left, a static sheet: a grid of vertices made once, and an index buffer
// that says which three make each triangle, so neighbours share vertices
// (36 vertices for 50 triangles instead of 150). Right, a dynamic ribbon:
// its buffer is rewritten every frame with the vertices of a moving wave.
//
//   example_04_buffers [--backend OpenGL|Direct3D9|Direct3D8] [--screenshot FILE]
#include "ExampleMain.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Vertex {
    float x, y, z;
    uint32_t color;
};
constexpr unsigned long kFormat = Vorn::VERTEX_XYZ | Vorn::VERTEX_DIFFUSE;

constexpr int kSide = 6;      // the sheet's vertices per row and per column
constexpr int kColumns = 32;  // the ribbon's columns, two vertices each
constexpr int kRibbonVertices = 2 * kColumns;

class Buffers : public Example::Scene {
public:
    bool Setup(Vorn::Engine3D& renderer) override
    {
        // The sheet: colours shade from the bottom-left corner to the top-right.
        std::vector<Vertex> grid;
        for (int j = 0; j < kSide; ++j) {
            for (int i = 0; i < kSide; ++i) {
                const float s = float(i) / (kSide - 1), t = float(j) / (kSide - 1);
                grid.push_back({-3.2f + 2.8f * s, -1.4f + 2.8f * t, 0.0f,
                                uint32_t(renderer.ColorRGBA(0.2f + 0.8f * s, 0.3f + 0.6f * t,
                                                            0.9f - 0.6f * s, 1.0f))});
            }
        }
        // Two counter-clockwise triangles per cell, by vertex number.
        std::vector<unsigned int> indices;
        for (int j = 0; j + 1 < kSide; ++j) {
            for (int i = 0; i + 1 < kSide; ++i) {
                const unsigned int a = j * kSide + i, b = a + 1, c = a + kSide, d = c + 1;
                indices.insert(indices.end(), {a, b, d, a, d, c});
            }
        }
        sheet = renderer.CreateVertexBuffer(grid.data(), int(grid.size()), sizeof(Vertex), kFormat, 0);
        sheetIndices = renderer.CreateIndexBuffer(indices.data(), int(indices.size()));
        sheetTriangles = int(indices.size() / 3);

        // The ribbon: the last argument, 1, asks for a buffer meant to be
        // rewritten. What it starts with does not matter: Draw fills it.
        std::vector<Vertex> empty(kRibbonVertices, Vertex{0, 0, 0, 0});
        ribbon = renderer.CreateVertexBuffer(empty.data(), kRibbonVertices, sizeof(Vertex), kFormat, 1);
        yellow = uint32_t(renderer.ColorRGBA(1.0f, 0.85f, 0.2f, 1.0f));
        return sheet && sheetIndices && ribbon;
    }

    void Draw(Vorn::Engine3D& renderer, float seconds) override
    {
        float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
        renderer.View(camera);

        // An indexed draw: the vertex buffer as the stream, the index buffer
        // bound beside it. The counts are vertices in the buffer and triangles.
        renderer.StreamSource(sheet, sizeof(Vertex), kFormat);
        renderer.BindIndexBuffer(sheetIndices);
        renderer.DrawIndexedVertexBuffer(kSide * kSide, sheetTriangles, Vorn::PRIM_TRIANGLES);
        renderer.UnBindIndexBuffer(); // plain draws read the vertices in order again

        // This frame's wave, written over last frame's. A strip goes top,
        // bottom, top, bottom...: each new vertex makes a triangle with the
        // two before it, counter-clockwise on screen.
        Vertex wave[kRibbonVertices];
        for (int i = 0; i < kColumns; ++i) {
            const float x = 0.4f + 2.8f * float(i) / (kColumns - 1);
            const float y = 0.5f * std::sin(2.0f * x + 3.0f * seconds);
            wave[2 * i] = {x, y + 0.15f, 0.0f, yellow};
            wave[2 * i + 1] = {x, y - 0.15f, 0.0f, yellow};
        }
        renderer.UpdateVertexBuffer(ribbon, wave, kRibbonVertices, sizeof(Vertex));
        renderer.StreamSource(ribbon, sizeof(Vertex), kFormat);
        renderer.DrawVertexBuffer(kRibbonVertices - 2, Vorn::PRIM_TRIANGLE_STRIP);
    }

    void Teardown(Vorn::Engine3D& renderer) override
    {
        renderer.DeleteIndexBuffer(sheetIndices);
        renderer.DeleteVertexBuffer(sheet);
        renderer.DeleteVertexBuffer(ribbon);
    }

private:
    void* sheet = nullptr;
    void* sheetIndices = nullptr;
    int sheetTriangles = 0;
    void* ribbon = nullptr;
    uint32_t yellow = 0;
};

} // namespace

int main(int argc, char** argv)
{
    Buffers scene;
    return Example::Run(argc, argv, "04 vertex and index buffers", scene);
}
