// 01: a coloured triangle.
//
// The smallest thing worth drawing: three vertices, each with its own colour,
// in a vertex buffer. The renderer blends the colours across the triangle.
//
//   example_01_triangle [--backend OpenGL|Direct3D9|Direct3D8] [--screenshot FILE]
#include "ExampleMain.h"

#include <cstdint>

namespace {

// One vertex: a position in model space and a colour word. The format flags
// say what a vertex holds, in this order; the struct must match them.
struct Vertex {
    float x, y, z;
    uint32_t color;
};
constexpr unsigned long kFormat = Vorn::VERTEX_XYZ | Vorn::VERTEX_DIFFUSE;

class Triangle : public Example::Scene {
public:
    bool Setup(Vorn::Engine3D& renderer) override
    {
        // Colour words are packed differently by OpenGL and Direct3D:
        // ColorRGBA packs them the way the running back-end reads them.
        const uint32_t red = uint32_t(renderer.ColorRGBA(1, 0, 0, 1));
        const uint32_t green = uint32_t(renderer.ColorRGBA(0, 1, 0, 1));
        const uint32_t blue = uint32_t(renderer.ColorRGBA(0, 0, 1, 1));
        // Counter-clockwise as seen from the camera: Create culls the
        // clockwise faces.
        Vertex corners[3] = {
            {-1.5f, -1.2f, 0.0f, red},
            {1.5f, -1.2f, 0.0f, green},
            {0.0f, 1.5f, 0.0f, blue},
        };
        // The renderer copies the data: the array may go when this returns.
        vertices = renderer.CreateVertexBuffer(corners, 3, sizeof(Vertex), kFormat, 0);
        return vertices != nullptr;
    }

    void Draw(Vorn::Engine3D& renderer, float seconds) override
    {
        // Eye, target and up: five units in front of the origin.
        float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
        renderer.View(camera);

        // Model transforms go after View and between Push and Pop, so each
        // frame starts from the same place on every back-end.
        renderer.PushMatrix();
        renderer.Rotatef(0.5f * seconds, 0, 0, 1); // radians, about the view axis
        renderer.StreamSource(vertices, sizeof(Vertex), kFormat);
        renderer.DrawVertexBuffer(1, Vorn::PRIM_TRIANGLES); // one triangle
        renderer.PopMatrix();
    }

    void Teardown(Vorn::Engine3D& renderer) override
    {
        renderer.DeleteVertexBuffer(vertices);
    }

private:
    void* vertices = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    Triangle scene;
    return Example::Run(argc, argv, "01 a coloured triangle", scene);
}
