// Both Direct3D back-ends loaded in one process, as the replayer and the
// conformance scenes load them: each keeps its own profiles and draws its
// own Cg programs. Their shared code has the same names in both libraries,
// so one library's code must never serve the other.
#include "Faces.h"

#include <Vorn/Core/RenderCodes.h>
#include <Vorn/Core/VertexFormat.h>
#include <Vorn/Platform.h>
#include <VornTest/GL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using BothDirect3D = VornTest::QuietWindowTest;

struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
};

TEST_F(BothDirect3D, EachBackEndDrawsItsOwnCgPrograms)
{
    static const char kTint[] = "float4 main(uniform float4 tint) : COLOR { return tint; }\n";
    std::string file = VornTest::WriteTempFile("both-tint.ps.cg", kTint, sizeof kTint - 1);
    const float colours[2][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    const uint32_t expected[2] = {0xFF0000, 0x00FF00};
    const Face faces[2] = {Direct3D9Face(), Direct3D8Face()};
    const unsigned long format = Vorn::VERTEX_XYZRHW | Vorn::VERTEX_DIFFUSE;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const Vertex quad[] = {{0, 0, 0, 1, 0xFF0000FF}, {0, h, 0, 1, 0xFF0000FF},
                           {w, 0, 0, 1, 0xFF0000FF}, {w, h, 0, 1, 0xFF0000FF}};

    // Both made and set up before either draws.
    std::unique_ptr<Vorn::Engine3D> r[2];
    void *program[2], *tint[2], *buffer[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(faces[i].name);
        r[i] = faces[i].make();
        ASSERT_EQ(r[i]->Create(window, width, height, 0, 32), 0);
        r[i]->ShaderCreateContext();
        EXPECT_EQ(faces[i].vertexProfile(*r[i]), faces[i].latestVertex);
        EXPECT_EQ(faces[i].pixelProfile(*r[i]), faces[i].latestPixel);
        program[i] = r[i]->ShaderCreatePSFromFile(&file[0]);
        ASSERT_NE(program[i], nullptr);
        r[i]->ShaderLoadProgram(program[i]);
        tint[i] = r[i]->ShaderCreateParam(program[i], const_cast<char*>("tint"));
        buffer[i] = r[i]->CreateVertexBuffer(const_cast<Vertex*>(quad), 4, sizeof(Vertex), format, 0);
        ASSERT_NE(buffer[i], nullptr);
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(faces[i].name);
        r[i]->BeginDraw();
        r[i]->StreamSource(buffer[i], sizeof(Vertex), format);
        r[i]->ShaderBindPS(program[i]);
        r[i]->ShaderSetParameter4fv(tint[i], colours[i]);
        r[i]->DrawVertexBuffer(2, Vorn::PRIM_TRIANGLE_STRIP);
        EXPECT_EQ(faces[i].centre(*r[i]), expected[i]);
        r[i]->ShaderUnBindPS();
        r[i]->EndDraw();
    }
    for (int i = 0; i < 2; ++i) {
        r[i]->DeleteVertexBuffer(buffer[i]);
        r[i]->ShaderDeleteParam(tint[i]);
        r[i]->ShaderDestroyProgram(program[i]);
        r[i]->ShaderDeleteContext();
        r[i]->Delete();
    }
    EXPECT_TRUE(Vorn::Platform::MessageBoxLog().empty());
}

} // namespace
