// 03: fog and blending.
//
// Two orange panels of the same colour, one near and one far away: linear fog
// fades the far one into the background. Then a sheet of blue glass, half
// transparent, is blended over the near panel and the background.
//
//   example_03_fog_and_blending [--backend OpenGL|Direct3D9|Direct3D8] [--screenshot FILE]
#include "ExampleMain.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Vertex {
    float x, y, z;
    uint32_t color; // alpha included: the glass uses it
};
constexpr unsigned long kFormat = Vorn::VERTEX_XYZ | Vorn::VERTEX_DIFFUSE;

// Two counter-clockwise triangles covering x0..x1, y0..y1 at depth z.
void AddQuad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, float z, uint32_t c)
{
    out.insert(out.end(), {{x0, y0, z, c}, {x1, y0, z, c}, {x1, y1, z, c},
                           {x0, y0, z, c}, {x1, y1, z, c}, {x0, y1, z, c}});
}

class FogAndBlending : public Example::Scene {
public:
    bool Setup(Vorn::Engine3D& renderer) override
    {
        const uint32_t orange = uint32_t(renderer.ColorRGBA(1.0f, 0.55f, 0.1f, 1.0f));
        const uint32_t glass = uint32_t(renderer.ColorRGBA(0.2f, 0.5f, 1.0f, 0.5f));
        std::vector<Vertex> v;
        AddQuad(v, -3.0f, -1.2f, -0.6f, 1.2f, 0.0f, orange); // near: 5 units away
        AddQuad(v, 1.5f, -4.0f, 9.5f, 4.0f, -11.0f, orange); // far: 16 units away
        panels = renderer.CreateVertexBuffer(v.data(), int(v.size()), sizeof(Vertex), kFormat, 0);
        v.clear();
        AddQuad(v, -1.8f, -2.0f, 0.4f, 0.0f, 1.0f, glass); // in front of both
        glassPane = renderer.CreateVertexBuffer(v.data(), int(v.size()), sizeof(Vertex), kFormat, 0);
        return panels && glassPane;
    }

    void Draw(Vorn::Engine3D& renderer, float seconds) override
    {
        float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
        renderer.View(camera);

        // Linear fog: nothing before 6 units from the eye, all fog from 20 on.
        // Fog the colour of the background makes far things fade away.
        float fogColor[4] = {Example::kBackground[0] / 255.0f, Example::kBackground[1] / 255.0f,
                             Example::kBackground[2] / 255.0f, 1.0f};
        renderer.FogFunc(Vorn::FOG_MODE, Vorn::FOG_LINEAR);
        renderer.FogFunc(Vorn::FOG_START, 6);
        renderer.FogFunc(Vorn::FOG_END, 20.0f);
        renderer.FogFunc(Vorn::FOG_COLOR, fogColor);
        renderer.Enable(Vorn::STATE_FOG);
        // The panels drift away and back: the fog thickens and clears.
        renderer.PushMatrix();
        renderer.Translatef(0, 0, -4.0f * (1 - std::cos(0.6f * seconds)));
        renderer.StreamSource(panels, sizeof(Vertex), kFormat);
        renderer.DrawVertexBuffer(4, Vorn::PRIM_TRIANGLES); // the two panels
        renderer.PopMatrix();
        renderer.Disable(Vorn::STATE_FOG);

        // Blending mixes what is drawn with what is already there:
        // glass * alpha + behind * (1 - alpha). Transparent things go last,
        // and write no depth, so they hide nothing drawn after them.
        renderer.Enable(Vorn::STATE_BLEND);
        renderer.BlendingFunc(Vorn::BLEND_SRC_ALPHA, Vorn::BLEND_INV_SRC_ALPHA);
        renderer.Disable(Vorn::STATE_DEPTH_WRITE);
        renderer.PushMatrix();
        renderer.Translatef(0.5f * std::sin(0.7f * seconds), 0, 0);
        renderer.StreamSource(glassPane, sizeof(Vertex), kFormat);
        renderer.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLES);
        renderer.PopMatrix();
        renderer.Enable(Vorn::STATE_DEPTH_WRITE);
        renderer.Disable(Vorn::STATE_BLEND);
    }

    void Teardown(Vorn::Engine3D& renderer) override
    {
        renderer.DeleteVertexBuffer(panels);
        renderer.DeleteVertexBuffer(glassPane);
    }

private:
    void* panels = nullptr;
    void* glassPane = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    FogAndBlending scene;
    return Example::Run(argc, argv, "03 fog and blending", scene);
}
