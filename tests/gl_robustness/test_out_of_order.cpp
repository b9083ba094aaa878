// Operations called out of order or twice: the renderer's Delete before Create
// and twice, frame and text calls before Create, shader calls before their
// context and handles that outlive what they name.
#include "Robustness.h"

#include <Cg/cg.h>
#include <VornWin32/win32.h>

#include <functional>
#include <vector>

using namespace Robustness;
using VornTest::ReadPixel;

namespace {

struct Sequence {
    const char* name;
    std::function<void(HWND window, int width, int height)> run;
};

bool Green(const std::array<int, 4>& p) { return p[0] == 0 && p[1] == 255 && p[2] == 0; }

// A created renderer clears to green: its context is alive and current.
void ExpectClearsGreen(OpenGL& gl, int width, int height)
{
    gl.ClearColor(0, 1, 0);
    gl.BeginDraw();
    EXPECT_TRUE(Green(ReadPixel(width / 2, height / 2, height)));
}

const std::vector<Sequence>& Sequences()
{
    static const std::vector<Sequence> sequences = {
        {"DeleteBeforeCreate",
         [](HWND window, int width, int height) {
             OpenGL gl;
             gl.Delete();
             ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
             ExpectClearsGreen(gl, width, height);
             gl.Delete();
         }},
        {"DeleteTwiceSparesTheContextMadeSince",
         [](HWND window, int width, int height) {
             OpenGL first;
             ASSERT_EQ(first.Create(window, width, height, 0, 32), 0);
             first.Delete();
             OpenGL second;
             ASSERT_EQ(second.Create(window, width, height, 0, 32), 0);
             first.Delete(); // lets go of the current context, deletes nothing
             EXPECT_EQ(wglGetCurrentContext(), nullptr);
             ASSERT_TRUE(wglMakeCurrent(second.hDC, second.hRC)) << "second's context is gone";
             ExpectClearsGreen(second, width, height);
             second.Delete();
             second.Delete();
             EXPECT_EQ(wglGetCurrentContext(), nullptr);
         }},
        {"EveryOperationBeforeCreateAndAfterDelete",
         [](HWND window, int width, int height) {
             OpenGL gl;
             EveryOperation(gl);
             EXPECT_TRUE(CountsOf(gl) == Counts{}) << Describe(CountsOf(gl));
             ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
             ExpectClearsGreen(gl, width, height);
             gl.Delete();
             EveryOperation(gl);
             EXPECT_TRUE(CountsOf(gl) == Counts{}) << Describe(CountsOf(gl));
         }},
        {"EveryOperationTwiceOnALiveRenderer",
         [](HWND window, int width, int height) {
             OpenGL gl;
             ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
             EveryOperation(gl);
             EveryOperation(gl);
             EXPECT_TRUE(CountsOf(gl) == Counts{}) << Describe(CountsOf(gl));
             EXPECT_TRUE(Vorn::Platform::MessageBoxLog().empty())
                 << Vorn::Platform::MessageBoxLog().front().text;
             gl.CullingMode(Vorn::CULL_NONE);
             ExpectClearsGreen(gl, width, height);
             gl.Delete();
         }},
        {"FrameTextAndUnbindsBeforeCreate",
         [](HWND window, int width, int height) {
             OpenGL gl;
             const float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
             gl.Reshape(width, height);
             gl.BeginDraw();
             gl.View(const_cast<float*>(camera));
             gl.PushMatrix();
             gl.Rotatef(1, 0, 1, 0);
             gl.PopMatrix();
             gl.Write("A", 0, 0);
             gl.DeleteText();
             gl.UnBindIndexBuffer();
             gl.UnBindTexture();
             gl.ShaderUnBindVS();
             gl.ShaderUnBindPS();
             gl.Cube(1);
             gl.EndDraw();
             float m[16] = {};
             gl.GetMatrix(m, 1);
             ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
             EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
             ExpectClearsGreen(gl, width, height);
             gl.Delete();
         }},
        {"DeleteTextTwiceSparesTheTextureMadeSince",
         [](HWND window, int width, int height) {
             OpenGL gl;
             ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
             gl.DeleteText(); // before any CreateText
             gl.CreateText(const_cast<char*>(VORN_DEMO_FONT), 95, 32);
             ASSERT_NE(gl.text.fontTexture, 0u);
             gl.DeleteText();
             std::string file = TextureFile();
             auto* texture = static_cast<unsigned int*>(gl.CreateTexture(Mutable(file)));
             ASSERT_NE(texture, nullptr);
             gl.DeleteText();
             gl.Write("AB", 0, 0);
             EXPECT_TRUE(glIsTexture(*texture)) << "the font's old name went to this texture";
             gl.DeleteTexture(texture);
             gl.Delete();
         }},
        {"ShaderCallsBeforeTheirContext",
         [](HWND window, int width, int height) {
             OpenGL gl;
             ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
             std::string vs = ProgramFile("early_vs.cg", kVertexSource);
             EXPECT_EQ(gl.ShaderCreateVSFromFile(Mutable(vs)), nullptr);
             gl.ShaderBindVS(nullptr);
             gl.ShaderUnBindVS();
             gl.ShaderUnBindPS();
             gl.ShaderDeleteContext();
             gl.ShaderDeleteContext();
             EXPECT_EQ(gl.shaders.programCount, 0);
             EXPECT_EQ(VornTest::GetInteger(GL_CURRENT_PROGRAM), 0);
             gl.Delete();
         }},
        {"ShaderDeleteContextTwiceSparesTheContextMadeSince",
         [](HWND window, int width, int height) {
             OpenGL first, second;
             ASSERT_EQ(first.Create(window, width, height, 0, 32), 0);
             first.ShaderCreateContext();
             first.ShaderDeleteContext();
             second.ShaderCreateContext();
             first.ShaderDeleteContext();
             EXPECT_TRUE(cgIsContext(second.shaders.context));
             std::string vs = ProgramFile("second_vs.cg", kVertexSource);
             void* program = second.ShaderCreateVSFromFile(Mutable(vs));
             ASSERT_NE(program, nullptr);
             EXPECT_TRUE(cgIsProgram(*static_cast<CGprogram*>(program)));
             second.ShaderDestroyProgram(program);
             second.ShaderDeleteContext();
             first.Delete();
         }},
        {"HandlesOutliveTheirProgramsAndContext",
         [](HWND window, int width, int height) {
             OpenGL gl;
             ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
             gl.ShaderCreateContext();
             Live live;
             live.Make(gl);
             ASSERT_TRUE(live.tint && live.sampler);
             const float v[4] = {1, 0, 0, 1};
             // The tint's program goes first, then the context takes the other.
             gl.ShaderDestroyProgram(live.vertexProgram);
             live.vertexProgram = nullptr;
             gl.ShaderDeleteContext();
             for (void* parameter : {live.tint, live.sampler}) {
                 gl.ShaderSetParameter4fv(parameter, v);
                 gl.ShaderSetTextureParameter(parameter, live.texture);
                 gl.ShaderSetStateMatrixParameter(parameter, 4, 0);
             }
             gl.ShaderLoadProgram(live.fragmentProgram);
             gl.ShaderBindPS(live.fragmentProgram);
             void* late = gl.ShaderCreateParam(live.fragmentProgram, const_cast<char*>("image"));
             gl.ShaderDeleteParam(late);
             gl.ShaderUnBindPS();
             EXPECT_EQ(VornTest::GetInteger(GL_CURRENT_PROGRAM), 0);
             live.Release(gl);
             EXPECT_EQ(gl.shaders.programCount, 0);
             EXPECT_EQ(gl.shaders.paramCount, 0);
             gl.Delete();
         }},
        {"DrawAfterTheStreamIsDeleted",
         [](HWND window, int width, int height) {
             OpenGL gl;
             ASSERT_EQ(gl.Create(window, width, height, 0, 32), 0);
             gl.ShaderCreateContext();
             Live live;
             live.Make(gl);
             gl.ClearColor(0, 0, 0);
             gl.BeginDraw();
             gl.StreamSource(live.vertexBuffer, 20, 0x012);
             gl.BindIndexBuffer(live.indexBuffer);
             gl.DeleteVertexBuffer(live.vertexBuffer);
             live.vertexBuffer = nullptr;
             gl.DrawVertexBuffer(1, 3);
             gl.DrawIndexedVertexBuffer(3, 1, 3);
             gl.UnBindIndexBuffer();
             EXPECT_EQ(ReadPixel(width / 2, height / 2, height)[1], 0) << "drew a deleted stream";
             live.Release(gl);
             gl.ShaderDeleteContext();
             gl.Delete();
         }},
        {"IndexHandleOfAnotherRendererBeforeThisOneMadeAny",
         [](HWND window, int width, int height) {
             OpenGL owner, other;
             ASSERT_EQ(owner.Create(window, width, height, 0, 32), 0);
             unsigned int indices[3] = {0, 1, 2};
             void* handle = owner.CreateIndexBuffer(indices, 3);
             ASSERT_NE(handle, nullptr);
             other.BindIndexBuffer(handle);
             other.UnBindIndexBuffer();
             EXPECT_EQ(VornTest::GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
             owner.DeleteIndexBuffer(handle);
             owner.Delete();
         }},
    };
    return sequences;
}

class OutOfOrder : public VornTest::QuietWindowTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(OutOfOrder, DoesNotCrash)
{
    Sequences()[GetParam()].run(window, width, height);
}

INSTANTIATE_TEST_SUITE_P(, OutOfOrder, ::testing::Range<size_t>(0, Sequences().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(Sequences()[info.param].name);
                         });

} // namespace
