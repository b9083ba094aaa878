// 06: a Cg vertex program and pixel program, with parameters.
//
// The same grey square is drawn twice from one buffer. On the left with the
// fixed pipeline; on the right through two programs: the vertex program
// (examples/data/offset_vs.cg) moves it by an offset, the pixel program
// (examples/data/tint_ps.cg) tints it. Both come from Cg source, compiled when
// loaded for whatever the running back-end offers.
//
//   example_06_cg_programs [--backend OpenGL|Direct3D9|Direct3D8] [--screenshot FILE]
#include "ExampleMain.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

struct Vertex {
    float x, y, z;
    uint32_t color;
};
constexpr unsigned long kFormat = Vorn::VERTEX_XYZ | Vorn::VERTEX_DIFFUSE;

// Parameter names are the programs' own uniform names.
void* Parameter(Vorn::Engine3D& renderer, void* program, const char* name)
{
    std::string copy = name;
    return renderer.ShaderCreateParam(program, &copy[0]);
}

class CgPrograms : public Example::Scene {
public:
    bool Setup(Vorn::Engine3D& renderer) override
    {
        const uint32_t grey = uint32_t(renderer.ColorRGBA(0.9f, 0.9f, 0.9f, 1.0f));
        Vertex v[6] = {{-2.6f, -1, 0, grey}, {-0.6f, -1, 0, grey}, {-0.6f, 1, 0, grey},
                       {-2.6f, -1, 0, grey}, {-0.6f, 1, 0, grey},  {-2.6f, 1, 0, grey}};
        square = renderer.CreateVertexBuffer(v, 6, sizeof(Vertex), kFormat, 0);

        // One context holds the programs; each is compiled from its file,
        // then loaded before its parameters are looked up.
        renderer.ShaderCreateContext();
        std::string vs = Example::DataFile("offset_vs.cg"), ps = Example::DataFile("tint_ps.cg");
        vertexProgram = renderer.ShaderCreateVSFromFile(&vs[0]);
        pixelProgram = renderer.ShaderCreatePSFromFile(&ps[0]);
        renderer.ShaderLoadProgram(vertexProgram);
        renderer.ShaderLoadProgram(pixelProgram);
        modelViewProj = Parameter(renderer, vertexProgram, "ModelViewProj");
        offset = Parameter(renderer, vertexProgram, "offset");
        tint = Parameter(renderer, pixelProgram, "tint");
        // Null when the back-end has no profile for programs.
        return square && vertexProgram && pixelProgram;
    }

    void Draw(Vorn::Engine3D& renderer, float seconds) override
    {
        float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
        renderer.View(camera);
        renderer.StreamSource(square, sizeof(Vertex), kFormat);
        renderer.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLES); // fixed pipeline

        // A state matrix is read when it is set: set it after the transforms
        // it should hold (here the view alone).
        renderer.ShaderSetStateMatrixParameter(modelViewProj, Vorn::SHADER_MATRIX_MODELVIEW_PROJECTION,
                                               Vorn::SHADER_TRANSFORM_IDENTITY);
        const float move[4] = {3.2f, 0.4f * std::sin(seconds), 0, 0}; // w = 0: a move
        const float orange[4] = {1.0f, 0.6f + 0.3f * std::sin(1.3f * seconds), 0.2f, 1.0f};
        renderer.ShaderSetParameter4fv(offset, move);
        renderer.ShaderSetParameter4fv(tint, orange);
        renderer.ShaderBindVS(vertexProgram);
        renderer.ShaderBindPS(pixelProgram);
        renderer.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLES); // the same square, through the programs
        renderer.ShaderUnBindVS();
        renderer.ShaderUnBindPS();
    }

    void Teardown(Vorn::Engine3D& renderer) override
    {
        for (void* p : {modelViewProj, offset, tint})
            renderer.ShaderDeleteParam(p);
        renderer.ShaderDestroyProgram(vertexProgram);
        renderer.ShaderDestroyProgram(pixelProgram);
        renderer.ShaderDeleteContext();
        renderer.DeleteVertexBuffer(square);
    }

private:
    void* square = nullptr;
    void* vertexProgram = nullptr;
    void* pixelProgram = nullptr;
    void* modelViewProj = nullptr;
    void* offset = nullptr;
    void* tint = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    CgPrograms scene;
    return Example::Run(argc, argv, "06 Cg programs", scene);
}
