// TextureGL: loader dispatch, handles, binding to units, sampling and the
// combiner environment, read back from GL.
#include "TextureTest.h"

#include <GL/glext.h>
#include <VornWin32/gl.h>

using namespace TextureTest;
using VornTest::GetInteger;
using VornTest::Messages;

namespace {

// A 1 x 1 true-colour TGA of one colour.
Bytes OnePixelTga(uint8_t r, uint8_t g, uint8_t b)
{
    // TgaHeader type 2 at 24 bits is followed by one pixel stored blue, green, red, so
    // OnePixelTga(10, 20, 30) writes 30, 20, 10 and reads back as {10, 20, 30, 255}.
    Bytes file = TgaHeader(2, 1, 1, 24);
    append(file, {b, g, r});
    return file;
}

// Each helper reads state from whichever texture unit GL has active. EnabledOn and BoundOn select
// their unit first and leave it selected, so any later read in the test sees that unit.
class Manager : public Fixture {
protected:
    // Reads the environment of the unit active at call time, not of the unit the manager last
    // bound.
    int EnvOf(GLenum name)
    {
        GLint v = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, name, &v);
        return v;
    }
    // Reads the parameter of the texture bound to GL_TEXTURE_2D on the active unit.
    int ParamOf(GLenum name)
    {
        GLint v = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
        return v;
    }
    bool EnabledOn(GLenum unit)
    {
        // The unit stays active after the call, which later checks in the same test rely on.
        glActiveTexture(unit);
        return glIsEnabled(GL_TEXTURE_2D);
    }
    GLuint BoundOn(GLenum unit)
    {
        // As with EnabledOn, GL stays on this unit afterwards.
        glActiveTexture(unit);
        return Bound();
    }
};

// This is the whole box for a name the dispatcher cannot place. No loader runs, so no loader
// message follows it.
const char kUnknown[] =
    "Erreur: Ce format de TextureGL n'est pas reconnu par l'application. TextureGL::DoTextureGL";

struct DispatchCase {
    const char* name;
    // Paths under /nonexistent make every loader fail at opening, so this word identifies which
    // loader the extension chose.
    const char* loader; // last word of the loader's own message for a missing file
};

// Only the text after the last dot counts, compared without regard to case: "pic.old.tga" goes to
// the TGA loader, and both "JPG" and "JpEg" go to Load_Jpeg.
TEST_F(Manager, ExtensionAfterTheLastDotPicksTheLoaderIgnoringCase)
{
    const DispatchCase cases[] = {
        {"/nonexistent/pic.JPG", "Load_Jpeg"},
        {"/nonexistent/pic.JpEg", "Load_Jpeg"},
        {"/nonexistent/pic.old.tga", "Load_TGA"},
        {"/nonexistent/pic.bMp", "Load_BMP"},
        {"/nonexistent/pic.PPM", "Load_Ppm"},
        {"/nonexistent/pic.png", "Load_PNG"},
        {"/nonexistent/pic.Dds", "Load_DDS"},
    };
    for (const auto& c : cases) {
        Vorn::Platform::ClearMessageBoxLog();
        EXPECT_EQ(gl.textures.Create(c.name), nullptr) << c.name;
        auto messages = Messages();
        ASSERT_FALSE(messages.empty()) << c.name;
        const std::string& last = messages.back();
        EXPECT_NE(last.find(c.name), std::string::npos) << last;
        // The loader's word closes its box, e.g. "... n'existe pas. Load_Jpeg" ends in the 9
        // characters of "Load_Jpeg".
        EXPECT_EQ(last.substr(last.size() - std::string(c.loader).size()), c.loader) << last;
        EXPECT_EQ(gl.textures.textureCount, 0);
    }
}

TEST_F(Manager, NamesWithoutAKnownExtensionAreRefused)
{
    // These cover no dot, an empty extension after a trailing dot, a dot only in a directory name,
    // a last extension that is not an image one, and a truncated one. Each yields kUnknown alone.
    const char* names[] = {"/nonexistent/picture", "/nonexistent/picture.",
                           "/nonexistent/dir.tga/picture", "/nonexistent/picture.tga.bak",
                           "/nonexistent/picture.tg"};
    for (const char* name : names) {
        Vorn::Platform::ClearMessageBoxLog();
        EXPECT_EQ(gl.textures.Create(name), nullptr) << name;
        EXPECT_EQ(Messages(), std::vector<std::string>{kUnknown}) << name;
        // The box is a warning with an OK button and no owner window.
        EXPECT_EQ(Vorn::Platform::MessageBoxLog().back().style, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(Vorn::Platform::MessageBoxLog().back().owner, nullptr);
    }
    Vorn::Platform::ClearMessageBoxLog();
    // A null name gets the same single box and no texture.
    EXPECT_EQ(gl.textures.Create(nullptr), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{kUnknown});
    EXPECT_EQ(gl.textures.textureCount, 0);
}

TEST_F(Manager, CreateCountsAndLeavesTheNewTextureBound)
{
    // The flag reads 1 before this test loads anything.
    EXPECT_EQ(gl.textures.multitexture, 1);
    unsigned int* a = Load("a.old.tga", OnePixelTga(10, 20, 30));
    ASSERT_NE(a, nullptr);
    // Create leaves the new texture bound on the active unit. This is what lets Texels read it
    // back right away.
    EXPECT_EQ(Bound(), *a);
    EXPECT_EQ(Texels(), (std::vector<Texel>{{10, 20, 30, 255}}));
    unsigned int* b = Load("b.TGA", OnePixelTga(1, 2, 3));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(gl.textures.textureCount, 2);
    // A successful Create leaves both ARB entry points fetched in the manager.
    EXPECT_NE(gl.textures.pglActiveTextureARB, nullptr);
    EXPECT_NE(gl.textures.pglClientActiveTextureARB, nullptr);
    EXPECT_TRUE(Messages().empty());

    // The GL name is copied first so that the glIsTexture check does not read through a after
    // Delete has taken it.
    GLuint name = *a;
    // Delete(nullptr) changes nothing, so the count stays 2.
    gl.textures.Delete(nullptr);
    EXPECT_EQ(gl.textures.textureCount, 2);
    gl.textures.Delete(a);
    EXPECT_EQ(gl.textures.textureCount, 1);
    EXPECT_FALSE(glIsTexture(name));
    // DeleteTexture on the gl object lowers the same count as textures.Delete.
    gl.DeleteTexture(b);
    EXPECT_EQ(gl.textures.textureCount, 0);
}

TEST_F(Manager, DestructorWarnsOnlyAboutLiveTextures)
{
    std::string path = File("t.tga", OnePixelTga(1, 1, 1));
    {
        // A texture created and deleted inside the scope leaves nothing for the destructor to
        // report.
        TextureGL tidy;
        tidy.Delete(tidy.Create(path.c_str()));
    }
    EXPECT_TRUE(Messages().empty());
    unsigned int* forgotten[2] = {nullptr, nullptr};
    {
        // Two textures are left live, yet the destructor shows its box only once.
        TextureGL leaky;
        forgotten[0] = leaky.Create(path.c_str());
        forgotten[1] = leaky.Create(path.c_str());
    }
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Erreur: Vous n'avez pas deleté toutes les textures. GL"});
    // Both handles outlive their manager, so the test frees the GL names and the handles itself.
    for (unsigned int* handle : forgotten) { // the destructor released nothing
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(glIsTexture(*handle));
        glDeleteTextures(1, handle);
        delete handle;
    }
}

TEST_F(Manager, BindNullChangesNothing)
{
    unsigned int* a = Load("a.tga", OnePixelTga(1, 2, 3));
    ASSERT_NE(a, nullptr);
    // Unbinding first means Bound() == 0 afterwards proves Bind(nullptr) bound nothing.
    glBindTexture(GL_TEXTURE_2D, 0);
    // With a null handle, unit 1 is not selected and neither texturing nor the coordinate array is
    // enabled. activeUnit keeps its initial 0.
    gl.textures.Bind(nullptr, 1);
    EXPECT_EQ(gl.textures.activeUnit, 0u);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(GetInteger(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(Bound(), 0u);
    Release(a);
}

TEST_F(Manager, AManagerThatNeverCreatedOnlyBinds)
{
    // No entry points fetched yet: no unit can be selected.
    unsigned int* a = Load("a.tga", OnePixelTga(1, 2, 3));
    ASSERT_NE(a, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    // A second manager on the same context. It binds a handle another manager created.
    TextureGL fresh;
    // The texture object is still bound on GL's current unit, but unit 1 is not selected.
    fresh.Bind(a, 1);
    EXPECT_EQ(Bound(), *a);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(fresh.activeUnit, 0u);
    fresh.UnBind();
    EXPECT_EQ(Bound(), 0u);
    Release(a);
}

TEST_F(Manager, BindSelectsTheUnitAndUnBindWalksBackDown)
{
    unsigned int* a = Load("a.tga", OnePixelTga(1, 2, 3));
    unsigned int* b = Load("b.tga", OnePixelTga(4, 5, 6));
    ASSERT_TRUE(a && b);

    gl.BindTexture(a, 0);
    gl.BindTexture(b, 1);
    // After a bind, activeUnit holds the unit's GL enum, here GL_TEXTURE1_ARB for unit 1, not the
    // index 1. Before any bind it holds 0.
    EXPECT_EQ(gl.textures.activeUnit, static_cast<unsigned>(GL_TEXTURE1_ARB));
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(GetInteger(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    // Switching the client unit shows that unit 0's array, enabled by the first bind, is still on.
    glClientActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_TRUE(EnabledOn(GL_TEXTURE0));
    EXPECT_TRUE(EnabledOn(GL_TEXTURE1));
    EXPECT_EQ(BoundOn(GL_TEXTURE0), *a);
    EXPECT_EQ(BoundOn(GL_TEXTURE1), *b);

    // The combiner goes to unit 1 and UnBind takes it back to modulation.
    gl.TextureStageState(7, 3);
    // The combiner settings land on unit 1, which the last bind left active. The (7, 3) pair
    // selects GL_SUBTRACT_ARB in the table further down.
    EXPECT_EQ(EnvOf(GL_TEXTURE_ENV_MODE), GL_COMBINE_ARB);
    // Unit 0's environment stays at modulation.
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(EnvOf(GL_TEXTURE_ENV_MODE), GL_MODULATE);

    // GL was on unit 0 before this call, yet the call works on unit 1, taken from activeUnit. It
    // resets modulation there, then disables and unbinds. activeUnit steps down to GL_TEXTURE0_ARB
    // while GL stays on unit 1.
    gl.UnBindTexture(); // unit 1
    EXPECT_EQ(gl.textures.activeUnit, static_cast<unsigned>(GL_TEXTURE0_ARB));
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    // EnvOf reads unit 1 here because the UnBind left it active.
    EXPECT_EQ(EnvOf(GL_TEXTURE_ENV_MODE), GL_MODULATE);
    EXPECT_FALSE(EnabledOn(GL_TEXTURE1));
    EXPECT_EQ(BoundOn(GL_TEXTURE1), 0u);
    EXPECT_TRUE(EnabledOn(GL_TEXTURE0));
    EXPECT_EQ(BoundOn(GL_TEXTURE0), *a);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)); // left enabled

    // On unit 0 there is nothing lower, so activeUnit stays GL_TEXTURE0_ARB. Both the server and
    // client units are set back to 0.
    gl.UnBindTexture(); // unit 0
    EXPECT_EQ(gl.textures.activeUnit, static_cast<unsigned>(GL_TEXTURE0_ARB));
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(GetInteger(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_FALSE(EnabledOn(GL_TEXTURE0));
    EXPECT_EQ(BoundOn(GL_TEXTURE0), 0u);

    // A third call stays on unit 0.
    gl.BindTexture(a, 1);
    gl.UnBindTexture();
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, *b);
    // GL is moved to unit 3, so the next UnBind going to unit 0 shows that it follows activeUnit,
    // not GL's active unit.
    glActiveTexture(GL_TEXTURE3);
    gl.UnBindTexture();
    EXPECT_EQ(gl.textures.activeUnit, static_cast<unsigned>(GL_TEXTURE0_ARB));
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_FALSE(EnabledOn(GL_TEXTURE0));
    EXPECT_EQ(BoundOn(GL_TEXTURE0), 0u);

    Release(a);
    Release(b);
}

TEST_F(Manager, UnBindBeforeAnyBindWorksOnTheActiveUnit)
{
    unsigned int* a = Load("a.tga", OnePixelTga(1, 2, 3));
    ASSERT_NE(a, nullptr);
    glActiveTexture(GL_TEXTURE2);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, *a);
    // REPLACE is set so that the later check can show UnBind restores GL_MODULATE.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // With activeUnit still 0, meaning no bind has happened yet, UnBind works on GL's current
    // unit, here 2, and leaves GL there.
    gl.textures.UnBind();
    EXPECT_EQ(gl.textures.activeUnit, 0u);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(Bound(), 0u);
    EXPECT_EQ(EnvOf(GL_TEXTURE_ENV_MODE), GL_MODULATE);
    Release(a);
}

TEST_F(Manager, BindPointsTheUnitAtItsCoordinateSetOfTheStream)
{
    // position, colour, then coordinate sets 0 and 1: set 1 lies at 12 + 4 + 8.
    const int stride = 12 + 4 + 8 + 8;
    // The buffer holds three vertices of 32 bytes, so 3 * 32 / 4 = 24 floats.
    std::vector<float> vertices(3 * stride / 4, 0.0f);
    // The same flag set is passed to StreamSource below.
    void* buffer = gl.CreateVertexBuffer(vertices.data(), 3, stride, 0x002 | 0x008 | 0x010 | 0x020, 0);
    ASSERT_NE(buffer, nullptr);
    unsigned int* a = Load("a.tga", OnePixelTga(1, 2, 3));
    ASSERT_NE(a, nullptr);
    // The stream is set before BindTexture so that the bind has a stream to point the unit's
    // coordinate array into.
    gl.StreamSource(buffer, stride, 0x002 | 0x008 | 0x010 | 0x020);
    gl.BindTexture(a, 1);
    EXPECT_EQ(GetInteger(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE1);
    // Each coordinate set has two components, read with the full vertex stride.
    EXPECT_EQ(GetInteger(GL_TEXTURE_COORD_ARRAY_SIZE), 2);
    EXPECT_EQ(GetInteger(GL_TEXTURE_COORD_ARRAY_STRIDE), stride);
    void* pointer = nullptr;
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
    // Mesa offers buffer objects: the pointer is an offset into the buffer.
    EXPECT_NE(GetInteger(GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING), 0);
    // Because a buffer is bound, the pointer is the byte offset 24 of set 1, not an address.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 24u);
    Release(a);
    gl.DeleteVertexBuffer(buffer);
}

struct EnvCase {
    // state and value go to TextureStageState. The two name/value pairs are what GL must then
    // report.
    unsigned long state, value;
    GLenum firstName;
    GLint firstValue;
    GLenum secondName;
    GLint secondValue;
};

TEST_F(Manager, TextureStageStateSetsTheCombinerPairs)
{
    const EnvCase cases[] = {
        {7, 0, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB, GL_COMBINE_RGB_ARB, GL_MODULATE},
        {7, 1, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB, GL_COMBINE_RGB_ARB, GL_DOT3_RGB_EXT},
        {7, 2, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB, GL_COMBINE_RGB_ARB, GL_ADD_SIGNED_ARB},
        {7, 3, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB, GL_COMBINE_RGB_ARB, GL_SUBTRACT_ARB},
        {7, 10, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB},
        {7, 12, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB, GL_COMBINE_RGB_ARB, GL_ADD},
        {11, 19, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB, GL_COMBINE_ALPHA_ARB, GL_REPLACE},
        {8, 5, GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR},
        {9, 6, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR},
        {13, 4, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA},
        {14, 6, GL_SOURCE1_ALPHA_ARB, GL_PREVIOUS_ARB, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA},
    };
    for (const auto& c : cases) {
        // Resetting the mode makes each case start alike, so a GL_COMBINE_ARB reading proves this
        // call set it.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // TextureStageState changes the environment of the active unit.
        gl.TextureStageState(c.state, c.value);
        EXPECT_EQ(EnvOf(c.firstName), c.firstValue) << c.state << "," << c.value;
        EXPECT_EQ(EnvOf(c.secondName), c.secondValue) << c.state << "," << c.value;
    }
}

struct ParamCase {
    int state, value;
    GLenum name;
    GLint expected;
};

TEST_F(Manager, ParamTexSetsOneParameterOfTheBoundTexture)
{
    // The bound texture after Load is the one ParamTex changes.
    unsigned int* a = Load("a.tga", OnePixelTga(1, 2, 3));
    ASSERT_NE(a, nullptr);
    const ParamCase cases[] = {
        {4, 6, GL_TEXTURE_MAG_FILTER, GL_LINEAR},
        {4, 7, GL_TEXTURE_MAG_FILTER, GL_NEAREST},
        {5, 6, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
        {5, 7, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST},
        {0, 2, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
        {0, 3, GL_TEXTURE_WRAP_S, GL_REPEAT},
        {1, 2, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
        {GL_TEXTURE_WRAP_R, 2, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE}, // passes through
    };
    for (const auto& c : cases) {
        // Settings from earlier cases stay in place. Each case checks only its own parameter.
        gl.ParamTex(c.state, c.value);
        EXPECT_EQ(ParamOf(c.name), c.expected) << c.state << "," << c.value;
    }
    Release(a);
}

TEST_F(Manager, MissingClientEntryPointLeavesSingleUnitBinding)
{
    VORN_STAND_INS_ONLY("the entry point is hidden");
    // The entry point stays hidden for the next two loads only. The following line makes every
    // extension visible again.
    Vorn::Platform::HideGLEntryPoint("glClientActiveTextureARB");
    unsigned int* a = Load("a.tga", OnePixelTga(7, 8, 9));
    unsigned int* b = Load("b.tga", OnePixelTga(7, 8, 9));
    Vorn::Platform::ShowAllGLExtensions();
    ASSERT_TRUE(a && b);
    const std::string box = "Error 2: Votre carte graphique ne supporte pas les ARB multitexture.";
    // Each Create that finds the entry point missing shows the box, so two loads give two boxes.
    EXPECT_EQ(Messages(), (std::vector<std::string>{box, box}));
    EXPECT_EQ(gl.textures.multitexture, 0);
    EXPECT_EQ(gl.textures.textureCount, 2);

    // Never back to 1, even once the entry point is there again.
    unsigned int* c = Load("c.tga", OnePixelTga(7, 8, 9));
    EXPECT_EQ(gl.textures.multitexture, 0);

    glBindTexture(GL_TEXTURE_2D, 0);
    // With multitexture at 0, Bind only binds the object on GL's current unit. It selects no unit,
    // enables nothing, and leaves activeUnit at 0.
    gl.textures.Bind(a, 1);
    EXPECT_EQ(Bound(), *a);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(gl.textures.activeUnit, 0u);
    // The texels are c's, the last texture loaded. All three were loaded with the same colour.
    EXPECT_EQ(Texels(), (std::vector<Texel>{{7, 8, 9, 255}}));
    Release(a);
    Release(b);
    Release(c);
}

} // namespace
