/*
 * Compiles small Cg programs from temporary files, draws with them and checks the pixels against
 * fixed-function drawing of the same thing or against values worked out by hand. The CgOnOpenGL
 * fixture adds a Cg context on top of the OpenGL test fixture. Its helpers write a program's
 * source to a file and compile and load it, read back the whole frame and count pixels that
 * differ. Tests also cover null handles, parameter uploads, compile errors and the live-handle
 * counts that the VornCgGL destructor reports through the message-box log.
 */
#include <VornTest/OpenGLTest.h>

#include <Cg/cgGL.h>
#include <GL/gl.h>
#include <VornWin32/gl.h>

#include <cstring>
#include <string>
#include <vector>

using VornTest::Messages;
using VornTest::ReadPixel;

namespace {

std::string WriteProgram(const char* name, const std::string& source)
{
    return VornTest::WriteTempFile(name, source.data(), source.size());
}

// The shader and texture calls take a non-const char*, so this hands over the string's own buffer.
char* Mutable(std::string& s) { return &s[0]; }

class CgOnOpenGL : public VornTest::OpenGLTest {
protected:
    // The Cg context is made only after the base fixture has set up gl, and TearDown removes it in
    // the reverse order.
    void SetUp() override
    {
        VornTest::OpenGLTest::SetUp();
        gl.ShaderCreateContext();
    }
    void TearDown() override
    {
        gl.ShaderDeleteContext();
        VornTest::OpenGLTest::TearDown();
    }
    // Returns the handle even when compilation failed, so the syntax-error test can see null here.
    void* Vertex(const char* name, const std::string& source)
    {
        std::string path = WriteProgram(name, source);
        void* p = gl.ShaderCreateVSFromFile(Mutable(path));
        gl.ShaderLoadProgram(p);
        return p;
    }
    void* Fragment(const char* name, const std::string& source)
    {
        std::string path = WriteProgram(name, source);
        void* p = gl.ShaderCreatePSFromFile(Mutable(path));
        gl.ShaderLoadProgram(p);
        return p;
    }
    std::vector<unsigned char> Frame()
    {
        // Pack alignment 1 keeps rows unpadded, so the whole frame fits exactly in width*height*4
        // bytes.
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Compares RGB only and ignores alpha; b must be at least as large as a.
    static size_t Differences(const std::vector<unsigned char>& a,
                              const std::vector<unsigned char>& b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            n += std::memcmp(&a[i], &b[i], 3) != 0;
        return n;
    }
    static void FullScreenQuad()
    {
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
    }
    void Destroy(std::initializer_list<void*> programs)
    {
        for (void* p : programs)
            gl.ShaderDestroyProgram(p);
    }
};

const char* const kTransform = R"(
struct Out { float4 position : POSITION; float4 color : COLOR0; };
Out main(float4 position : POSITION, uniform float4x4 ModelViewProj)
{
    Out o;
    o.position = mul(ModelViewProj, position);
    o.color = float4(1, 1, 1, 1);
    return o;
}
)";

TEST_F(CgOnOpenGL, StateMatrixVertexProgramDrawsWhatFixedFunctionDraws)
{
    const float camera[9] = {0.5f, 1.0f, 4.0f, 0, 0, 0, 0, 1, 0};
    gl.CullingMode(0);
    // Re-applying the camera and both transforms before each draw gives the fixed and programmed
    // passes the same model-view and projection.
    auto scene = [&] {
        gl.BeginDraw();
        gl.View(const_cast<float*>(camera));
        gl.Rotatef(0.4f, 0, 1, 0);
        gl.Translatef(0.2f, -0.1f, 0);
    };
    scene();
    gl.Torus(0.3f, 1.0f, 12, 24);
    auto fixed = Frame();

    void* vs = Vertex("transform.cg", kTransform);
    ASSERT_NE(vs, nullptr);
    void* mvp = gl.ShaderCreateParam(vs, const_cast<char*>("ModelViewProj"));
    scene();
    gl.ShaderSetStateMatrixParameter(mvp, 7, 0);
    gl.ShaderBindVS(vs);
    gl.Torus(0.3f, 1.0f, 12, 24);
    gl.ShaderUnBindVS();
    auto programmed = Frame();

    size_t lit = 0;
    for (size_t i = 0; i < fixed.size(); i += 4)
        lit += fixed[i] == 255;
    EXPECT_GT(lit, 200u) << "the torus covers a good part of the frame";
    // At most 2% of the covered pixel count may differ: for example, 1000 lit pixels allow 20
    // differences.
    EXPECT_LE(Differences(fixed, programmed), lit / 50) << "only edge pixels may differ";
    gl.ShaderDeleteParam(mvp);
    Destroy({vs});
}

// Column 0 of the matrix, mapped from -2..2 to 0..1 so that every code shows.
const char* const kColumn = R"(
void main(float4 position : POSITION, uniform float4x4 M,
          out float4 oPosition : POSITION, out float4 oColor : COLOR0)
{
    oPosition = position;
    oColor = mul(M, float4(1, 0, 0, 0)) * 0.25 + 0.5;
}
)";

TEST_F(CgOnOpenGL, TransformCodesGiveWhatTheyName)
{
    void* vs = Vertex("column.cg", kColumn);
    void* m = gl.ShaderCreateParam(vs, const_cast<char*>("M"));
    // Model-view = translate(0.25, 0.5, 0.75) * scale(0.5).
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.25f, 0.5f, 0.75f);
    glScalef(0.5f, 0.5f, 0.5f);
    const struct {
        unsigned long transform;
        float column[4];
    } cases[] = {
        {0, {0.5f, 0, 0, 0}},     // as is
        {1, {0.5f, 0, 0, 0.25f}}, // transposed: row 0
        {2, {2, 0, 0, 0}},        // inverted
        {3, {2, 0, 0, -0.5f}},    // inverted and transposed: row 0 of the inverse
    };
    for (const auto& c : cases) {
        gl.ShaderSetStateMatrixParameter(m, 4, c.transform);
        gl.ShaderBindVS(vs);
        gl.BeginDraw();
        FullScreenQuad();
        gl.ShaderUnBindVS();
        auto p = ReadPixel(width / 2, height / 2, height);
        // Each component is checked after the shader's mapping: 0.5 gives 0.625*255 ≈ 159, 2 gives
        // 255, and -0.5 gives 0.375*255 ≈ 96.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p[i], (c.column[i] * 0.25f + 0.5f) * 255.0f, 1.5)
                << "transform " << c.transform << " component " << i;
    }
    gl.ShaderDeleteParam(m);
    Destroy({vs});
}

const char* const kPassUV = R"(
void main(float4 position : POSITION, float2 uv : TEXCOORD0,
          out float4 oPosition : POSITION, out float2 oUV : TEXCOORD0, out float4 oColor : COLOR0)
{
    oPosition = position;
    oUV = uv;
    oColor = float4(0, 1, 0, 1);
}
)";
const char* const kSample = R"(
float4 main(float2 uv : TEXCOORD0, uniform sampler2D image) : COLOR
{
    return tex2D(image, uv);
}
)";
const char* const kRed = R"(
float4 main(float4 color : COLOR0) : COLOR
{
    return float4(1, 0, 0, 1) * color.a;
}
)";

// A 2 x 2 texture, four colours, as the texture manager makes it from a file.
void* FourColourTexture(OpenGL& gl)
{
    const unsigned char tga[18 + 12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0,
                                         255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::string path = VornTest::WriteTempFile("four.tga", tga, sizeof tga);
    // CreateTexture takes a char*, so the path string's buffer is passed.
    return gl.CreateTexture(&path[0]);
}

TEST_F(CgOnOpenGL, FragmentProgramSamplesTheTextureItIsGiven)
{
    void* texture = FourColourTexture(gl);
    ASSERT_NE(texture, nullptr);
    gl.BindTexture(texture, 0);
    gl.ParamTex(4, 7);
    gl.ParamTex(5, 7);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gl.BeginDraw();
    FullScreenQuad();
    // Reference pass: the bound texture drawn by fixed function, with no fragment program.
    auto fixed = Frame();
    gl.UnBindTexture();

    void* fs = Fragment("sample.cg", kSample);
    void* image = gl.ShaderCreateParam(fs, const_cast<char*>("image"));
    // The same texture object reaches the fragment program through its sampler parameter instead
    // of through BindTexture.
    gl.ShaderSetTextureParameter(image, texture);
    gl.ShaderBindPS(fs);
    gl.BeginDraw();
    FullScreenQuad();
    gl.ShaderUnBindPS();
    auto programmed = Frame();

    // An identical RGB frame means that the sampler read the same texels in the same places.
    EXPECT_EQ(Differences(fixed, programmed), 0u);
    std::vector<std::array<int, 4>> corners = {ReadPixel(8, 8, height), ReadPixel(56, 8, height),
                                               ReadPixel(8, 56, height), ReadPixel(56, 56, height)};
    // Pixels far apart on the same row differ, so the picture is not one flat colour.
    EXPECT_NE(corners[0], corners[1]);
    EXPECT_NE(corners[2], corners[3]);
    gl.ShaderDeleteParam(image);
    Destroy({fs});
    gl.DeleteTexture(texture);
}

TEST_F(CgOnOpenGL, EachStageFallsBackToFixedFunctionOnItsOwn)
{
    void* vs = Vertex("pass.cg", kPassUV);
    void* fs = Fragment("red.cg", kRed);
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(fs, nullptr);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    auto draw = [&] {
        gl.BeginDraw();
        glColor4f(0, 0, 1, 0.5f);
        FullScreenQuad();
        return ReadPixel(width / 2, height / 2, height);
    };
    using P = std::array<int, 4>;
    // Fixed function: the current colour, blue.
    EXPECT_EQ(draw(), (P{0, 0, 255, 128}));
    // Vertex program alone: its green reaches fixed-function fragments.
    gl.ShaderBindVS(vs);
    EXPECT_EQ(draw(), (P{0, 255, 0, 255}));
    // Both: the fragment program sees the vertex program's alpha (1).
    gl.ShaderBindPS(fs);
    // kRed multiplies red by the incoming alpha: the vertex program gives alpha 1, so the pixel is
    // full red.
    EXPECT_EQ(draw(), (P{255, 0, 0, 255}));
    // Fragment program alone: fixed-function vertices bring alpha 0.5.
    gl.ShaderUnBindVS();
    auto p = draw();
    // Without the vertex program the fixed-function alpha is 0.5, so red and alpha come out near
    // 128.
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_EQ(p[1], 0);
    // Both unbound: fixed function again.
    gl.ShaderUnBindPS();
    EXPECT_EQ(draw(), (P{0, 0, 255, 128}));
    Destroy({vs, fs});
}

TEST_F(CgOnOpenGL, NullHandlesAreIgnored)
{
    // None of the null calls below may change the bound GL program or the program and parameter
    // counts.
    GLint before = VornTest::GetInteger(GL_CURRENT_PROGRAM);
    gl.ShaderBindVS(nullptr);
    gl.ShaderBindPS(nullptr);
    gl.ShaderLoadProgram(nullptr);
    const float v[4] = {1, 2, 3, 4};
    gl.ShaderSetParameter4fv(nullptr, v);
    gl.ShaderSetStateMatrixParameter(nullptr, 7, 0);
    gl.ShaderSetTextureParameter(nullptr, nullptr);
    gl.ShaderDeleteParam(nullptr);
    gl.ShaderDestroyProgram(nullptr);
    EXPECT_EQ(gl.ShaderCreateParam(nullptr, const_cast<char*>("x")), nullptr);
    EXPECT_EQ(VornTest::GetInteger(GL_CURRENT_PROGRAM), before);
    EXPECT_EQ(gl.shaders.programCount, 0);
    EXPECT_EQ(gl.shaders.paramCount, 0);
}

TEST_F(CgOnOpenGL, ParametersReachTheProgram)
{
    const char* source = R"(
void main(float4 position : POSITION, uniform float4 tint, uniform float3 rgb, uniform float2 rg,
          uniform float r, out float4 oPosition : POSITION, out float4 oColor : COLOR0)
{
    oPosition = position;
    oColor = tint * float4(rgb, 1) + float4(rg, r, 0);
}
)";
    void* vs = Vertex("params.cg", source);
    void* tint = gl.ShaderCreateParam(vs, const_cast<char*>("tint"));
    void* rgb = gl.ShaderCreateParam(vs, const_cast<char*>("rgb"));
    void* rg = gl.ShaderCreateParam(vs, const_cast<char*>("rg"));
    void* r = gl.ShaderCreateParam(vs, const_cast<char*>("r"));
    // tint*(rgb,1) = (0.5,0.5,0,1); adding (0.25,0,0.5,0) gives (0.75,0.5,0.5,1), which the checks
    // below expect.
    const float t[4] = {0.5f, 1, 0, 1}, c[3] = {1, 0.5f, 1}, two[2] = {0.25f, 0}, one = 0.5f;
    gl.ShaderSetParameter4fv(tint, t);
    gl.ShaderSetParameter3fv(rgb, c);
    gl.ShaderSetParameter2fv(rg, two);
    gl.ShaderSetParameter1fv(r, &one);
    gl.ShaderBindVS(vs);
    gl.BeginDraw();
    FullScreenQuad();
    gl.ShaderUnBindVS();
    auto p = ReadPixel(width / 2, height / 2, height);
    EXPECT_NEAR(p[0], 0.75 * 255, 1.5);
    EXPECT_NEAR(p[1], 0.5 * 255, 1.5);
    EXPECT_NEAR(p[2], 0.5 * 255, 1.5);
    for (void* h : {tint, rgb, rg, r})
        gl.ShaderDeleteParam(h);
    Destroy({vs});
}

// A program that does not compile is no program: null, nothing counted, and
// the listing still says where it went wrong.
TEST_F(CgOnOpenGL, SyntaxErrorGivesNullAndAReadableListing)
{
    void* vs = Vertex("broken.cg", "float4 main(float4 p : POSITION) : POSITION\n{\n  return p +;\n}\n");
    EXPECT_EQ(vs, nullptr);
    EXPECT_EQ(gl.shaders.programCount, 0);
    const char* listing = cgGetLastListing(gl.shaders.context);
    ASSERT_NE(listing, nullptr);
    EXPECT_NE(std::string(listing).find("broken.cg(3)"), std::string::npos) << listing;
    EXPECT_EQ(Vorn::Platform::MessageBoxLog().size(), 1u);
    // Binding and unbinding the null result is ignored.
    gl.ShaderBindVS(vs);
    gl.ShaderUnBindVS();
    Vorn::Platform::ClearMessageBoxLog();
}

TEST(VornCgGLLeaks, MessagesAtDestruction)
{
    Vorn::Platform::ClearMessageBoxLog();
    const std::string programs = "CG GL: Pas tout les VertexShader ont été supprimés!";
    const std::string params = "CG GL: Pas tout les PixelShader ont été supprimés!";
    const struct {
        int programs, params;
        std::vector<std::string> expected;
    } cases[] = {
        {0, 0, {}},
        {2, 0, {programs}}, // a vertex and a fragment program: one box, the vertex text
        {0, 1, {params}},
        {1, 1, {programs, params}},
    };
    for (const auto& c : cases) {
        {
            VornCgGL cg;
            // The counts are set directly, with no real programs, because the destructor looks
            // only at the counts to decide which boxes to show.
            cg.programCount = c.programs;
            cg.paramCount = c.params;
        }
        EXPECT_EQ(Messages(), c.expected) << c.programs << " programs, " << c.params << " params";
        Vorn::Platform::ClearMessageBoxLog();
    }
}

TEST_F(CgOnOpenGL, LiveHandlesAreCountedAndDeleteParamOutlivesItsProgram)
{
    void* fs = nullptr;
    CGcontext context = nullptr;
    {
        OpenGL other;
        other.ShaderCreateContext();
        context = other.shaders.context;
        std::string vpath = WriteProgram("t.cg", kTransform), fpath = WriteProgram("r.cg", kRed);
        void* vs = other.ShaderCreateVSFromFile(&vpath[0]);
        // fs stays alive, so programCount is still 1 when other is destroyed.
        fs = other.ShaderCreatePSFromFile(&fpath[0]); // left alive on purpose
        void* param = other.ShaderCreateParam(vs, const_cast<char*>("ModelViewProj"));
        EXPECT_EQ(other.shaders.programCount, 2);
        EXPECT_EQ(other.shaders.paramCount, 1);
        other.ShaderDestroyProgram(vs);
        // The parameter is deleted after its program was destroyed, and the parameter count still
        // drops to 0.
        other.ShaderDeleteParam(param);
        EXPECT_EQ(other.shaders.paramCount, 0);
        // Clearing here leaves only what other's destructor adds when the scope ends.
        Vorn::Platform::ClearMessageBoxLog();
    }
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"CG GL: Pas tout les VertexShader ont été supprimés!"});
    // The destructor only warned; release what it warned about.
    delete static_cast<CGprogram*>(fs);
    // ShaderDeleteContext was never called on other, so its context is destroyed here.
    cgDestroyContext(context);
}

} // namespace
