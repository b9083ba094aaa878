// Geometry from vertex and index buffers: a rippled, coloured sheet drawn by
// index (position, normal, colour and one texture set, ready for a texture),
// and a pre-transformed overlay bar along the bottom of the window whose
// colours are rewritten every frame in a dynamic buffer.
#include "Demo.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 9; // vertices per row and column of the sheet
constexpr unsigned long kSheetFormat = 0x002 | 0x004 | 0x008 | 0x010;
constexpr unsigned long kOverlayFormat = 0x001 | 0x008;

struct SheetVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
    float u, v;
};
struct OverlayVertex {
    float x, y, z, rhw; // window pixels from the top left
    uint32_t color;
};

void* sheet = nullptr;
void* sheetIndices = nullptr;
void* overlay = nullptr;
int sheetTriangles = 0;

uint32_t Word(Vorn::Engine3D& renderer, float r, float g, float b)
{
    return static_cast<uint32_t>(renderer.ColorRGBA(r, g, b, 1.0f));
}

std::vector<OverlayVertex> Bar(Vorn::Engine3D& renderer, int frame)
{
    const float left = 20, right = 620, top = 452, bottom = 468;
    const float shift = 0.15f * frame;
    const uint32_t a = Word(renderer, 0.9f, 0.3f + shift, 0.2f);
    const uint32_t b = Word(renderer, 0.2f, 0.4f, 0.95f - shift);
    // Strip order top-left, bottom-left, top-right, bottom-right: counter-
    // clockwise on screen, so culling keeps it.
    return {{left, top, 0, 1, a}, {left, bottom, 0, 1, a}, {right, top, 0, 1, b},
            {right, bottom, 0, 1, b}};
}

void Setup(Vorn::Engine3D& renderer, Demo::Context& context)
{
    std::vector<SheetVertex> vertices;
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            const float s = static_cast<float>(i) / (kSide - 1);
            const float t = static_cast<float>(j) / (kSide - 1);
            const float z = 0.25f * std::sin(6.0f * s) * std::cos(5.0f * t);
            vertices.push_back({-1.2f + 2.4f * s, -0.9f + 1.8f * t, z, 0, 0, 1,
                                Word(renderer, s, 0.35f + 0.5f * t, 1.0f - s), s, t});
        }
    }
    // Two counter-clockwise triangles per cell, seen from the camera.
    std::vector<unsigned int> indices;
    for (int j = 0; j + 1 < kSide; ++j) {
        for (int i = 0; i + 1 < kSide; ++i) {
            const unsigned int a = j * kSide + i, b = a + 1, c = a + kSide, d = c + 1;
            indices.insert(indices.end(), {a, b, c, c, b, d});
        }
    }
    sheetTriangles = static_cast<int>(indices.size() / 3);
    sheet = renderer.CreateVertexBuffer(vertices.data(), static_cast<int>(vertices.size()),
                                        sizeof(SheetVertex), kSheetFormat, 0);
    sheetIndices = renderer.CreateIndexBuffer(indices.data(), static_cast<int>(indices.size()));

    auto bar = Bar(renderer, 0);
    overlay = renderer.CreateVertexBuffer(bar.data(), 4, sizeof(OverlayVertex), kOverlayFormat, 1);

    context.Need(sheet, "the sheet's vertex buffer");
    context.Need(sheetIndices, "the sheet's index buffer");
    context.Need(overlay, "the bar's dynamic vertex buffer");
    context.report.push_back(
        "buffers: sheet of " + std::to_string(vertices.size()) + " vertices and " +
        std::to_string(sheetTriangles) + " indexed triangles" + (sheet && sheetIndices ? "" : " (not created)") +
        ", overlay bar in a dynamic buffer" + (overlay ? "" : " (not created)"));
}

void Draw(Vorn::Engine3D& renderer, Demo::Context& context, int frame)
{
    renderer.PushMatrix();
    renderer.Translatef(3.4f, 1.8f, 0.0f);
    Demo::ExpectDrawn(renderer, context);
    renderer.Rotatef(-0.35f + 0.04f * frame, 0.0f, 1.0f, 0.0f);
    renderer.StreamSource(sheet, sizeof(SheetVertex), kSheetFormat);
    renderer.BindIndexBuffer(sheetIndices);
    renderer.DrawIndexedVertexBuffer(kSide * kSide, sheetTriangles, 3);
    renderer.UnBindIndexBuffer();
    renderer.PopMatrix();

    auto bar = Bar(renderer, frame);
    renderer.UpdateVertexBuffer(overlay, bar.data(), 4, sizeof(OverlayVertex));
    renderer.StreamSource(overlay, sizeof(OverlayVertex), kOverlayFormat);
    renderer.DrawVertexBuffer(2, 4);
    Demo::ExpectDrawn(context, 300, 455, 340, 466, 0.9);
}

void Teardown(Vorn::Engine3D& renderer, Demo::Context&)
{
    renderer.DeleteVertexBuffer(sheet);
    renderer.DeleteIndexBuffer(sheetIndices);
    renderer.DeleteVertexBuffer(overlay);
    sheet = sheetIndices = overlay = nullptr;
}

Demo::Register piece({"buffers", 50, Setup, Draw, Teardown, nullptr});

} // namespace
