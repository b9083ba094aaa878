// 02: a textured, lit cube.
//
// Each vertex now carries a normal, for the light, and a texture coordinate,
// for the picture. The texture comes from a file (a checkerboard written as
// text, examples/data/checker.ppm); the light is a directional one, so the
// faces turned toward it are bright and the others keep the ambient share.
//
//   example_02_textured_cube [--backend OpenGL|Direct3D9|Direct3D8] [--screenshot FILE]
#include "ExampleMain.h"

#include <string>
#include <vector>

namespace {

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr unsigned long kFormat = Vorn::VERTEX_XYZ | Vorn::VERTEX_NORMAL | Vorn::VERTEX_TEX0;

// Six faces of a cube of side 2, two triangles each, counter-clockwise seen
// from outside. A corner belongs to three faces with three normals, so each
// face has vertices of its own.
std::vector<Vertex> CubeVertices()
{
    struct Face {
        float normal[3], right[3], up[3];
    };
    const Face faces[6] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    // (right, up) of each corner, in the order of the two triangles.
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    std::vector<Vertex> vertices;
    for (const Face& f : faces) {
        for (const auto& c : corners) {
            Vertex v;
            float* position = &v.x;
            for (int i = 0; i < 3; ++i)
                position[i] = f.normal[i] + c[0] * f.right[i] + c[1] * f.up[i];
            v.nx = f.normal[0];
            v.ny = f.normal[1];
            v.nz = f.normal[2];
            v.u = (c[0] + 1) / 2; // the whole picture on each face,
            v.v = (1 - c[1]) / 2; // its top row (v = 0) at the top
            vertices.push_back(v);
        }
    }
    return vertices;
}

class TexturedCube : public Example::Scene {
public:
    bool Setup(Vorn::Engine3D& renderer) override
    {
        std::string file = Example::DataFile("checker.ppm");
        texture = renderer.CreateTexture(&file[0]); // BMP, TGA, PPM, JPEG, PNG or DDS
        const std::vector<Vertex> vertices = CubeVertices();
        cube = renderer.CreateVertexBuffer(const_cast<Vertex*>(vertices.data()),
                                           int(vertices.size()), sizeof(Vertex), kFormat, 0);
        return texture && cube;
    }

    void Draw(Vorn::Engine3D& renderer, float seconds) override
    {
        float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
        renderer.View(camera);

        // Set after View and outside the model transform: the light stays put
        // in the world while the cube turns. Light() also turns lighting on.
        Vorn::Light sun(0, 1); // light 0, directional
        float fromUpperLeft[3] = {-1.0f, 0.5f, 1.0f}; // where it shines from
        sun.Position(fromUpperLeft);
        renderer.Light(sun.Get());
        Vorn::Materiel white; // white ambient and diffuse: the texture's own colours
        renderer.Materiel(white.Set());

        renderer.BindTexture(texture, 0);
        // Nearest texel when magnified: crisp squares instead of a blur.
        renderer.ParamTex(Vorn::TEX_MAG_FILTER, Vorn::TEX_NEAREST);
        renderer.ParamTex(Vorn::TEX_MIN_FILTER, Vorn::TEX_NEAREST);

        renderer.PushMatrix();
        renderer.Rotatef(0.45f, 1, 0, 0);            // tip the top toward us
        renderer.Rotatef(-0.6f + 0.7f * seconds, 0, 1, 0); // and turn
        renderer.StreamSource(cube, sizeof(Vertex), kFormat);
        renderer.DrawVertexBuffer(12, Vorn::PRIM_TRIANGLES);
        renderer.PopMatrix();

        renderer.UnBindTexture();
        renderer.Disable(Vorn::STATE_LIGHTING);
    }

    void Teardown(Vorn::Engine3D& renderer) override
    {
        renderer.DeleteVertexBuffer(cube);
        renderer.DeleteTexture(texture);
    }

private:
    void* texture = nullptr;
    void* cube = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    TexturedCube scene;
    return Example::Run(argc, argv, "02 a textured, lit cube", scene);
}
