// 05: text.
//
// Text comes from a bitmap font: one picture holding a row of character
// cells (the demo's font.png: 128 cells of 8 x 16 pixels, from code 32 on).
// Write places a line in window pixels, from the top-left corner, over
// whatever the frame has drawn so far.
//
//   example_05_text [--backend OpenGL|Direct3D9|Direct3D8] [--screenshot FILE]
#include "ExampleMain.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Vertex {
    float x, y, z;
    uint32_t color;
};
constexpr unsigned long kFormat = Vorn::VERTEX_XYZ | Vorn::VERTEX_DIFFUSE;

class Text : public Example::Scene {
public:
    bool Setup(Vorn::Engine3D& renderer) override
    {
        // The font picture, how many cells it holds, and the code of the first.
        std::string font = Example::DemoDataFile("font.png");
        renderer.CreateText(&font[0], 128, 32);

        // A dark green panel in the lower half, for text to stand on.
        const uint32_t green = uint32_t(renderer.ColorRGBA(0.1f, 0.35f, 0.25f, 1.0f));
        Vertex v[6] = {{-2.5f, -2.2f, 0, green}, {2.5f, -2.2f, 0, green}, {2.5f, -0.4f, 0, green},
                       {-2.5f, -2.2f, 0, green}, {2.5f, -0.4f, 0, green}, {-2.5f, -0.4f, 0, green}};
        panel = renderer.CreateVertexBuffer(v, 6, sizeof(Vertex), kFormat, 0);
        return panel != nullptr; // a font that does not load shows a message box
    }

    void Draw(Vorn::Engine3D& renderer, float seconds) override
    {
        float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
        renderer.View(camera);
        renderer.StreamSource(panel, sizeof(Vertex), kFormat);
        renderer.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLES);

        // Text draws with the states it finds. It goes over everything, so no
        // depth test; the font's alpha cuts the letters out, so blending; and
        // no culling, since not every back-end winds its letters the same way.
        renderer.Disable(Vorn::STATE_DEPTH_TEST);
        renderer.CullingMode(Vorn::CULL_NONE);
        renderer.Enable(Vorn::STATE_BLEND);
        renderer.BlendingFunc(Vorn::BLEND_SRC_ALPHA, Vorn::BLEND_INV_SRC_ALPHA);

        renderer.Write("Hello from Vorn!", 20, 20);
        renderer.Write("Each letter is a cell of the font picture.", 20, 44);
        // Text changes from frame to frame at no cost: nothing is kept.
        char clock[32];
        std::snprintf(clock, sizeof clock, "%.1f seconds", seconds);
        renderer.Write(clock, 20, 68);
        // Window pixels: this line lands on the panel, whatever is drawn there.
        renderer.Write("Text goes over the scene.", 230, 360);

        // Back to what the 3D drawing expects.
        renderer.Disable(Vorn::STATE_BLEND);
        renderer.CullingMode(Vorn::CULL_CW); // what Create set
        renderer.Enable(Vorn::STATE_DEPTH_TEST);
    }

    void Teardown(Vorn::Engine3D& renderer) override
    {
        renderer.DeleteVertexBuffer(panel);
        renderer.DeleteText();
    }

private:
    void* panel = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    Text scene;
    return Example::Run(argc, argv, "05 text", scene);
}
