// Light and material records as GL sees them.
#include "States.h"

#include <Vorn/Engine3D.h>
#include <VornWin32/gl.h>

using VornTest::GetInteger;

namespace {

using Lighting = GLStates::RendererTest;

// Compares the first n floats one by one, so a failure names the label and the component index.
void ExpectVector(const float* got, const float* expected, int n, const char* what)
{
    for (int i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(got[i], expected[i]) << what << "[" << i << "]";
}

void ExpectLight(GLenum light, GLenum pname, const float* expected, int n, const char* what)
{
    // Zero-filled because a scalar parameter writes only got[0]; only the first n entries are
    // compared.
    float got[4] = {0, 0, 0, 0};
    glGetLightfv(light, pname, got);
    ExpectVector(got, expected, n, what);
}

TEST_F(Lighting, LightSetsItsOwnNumberOnly)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity(); // positions are stored as given
    // Second argument 0 gives a point light: its three-component position is stored with w = 1, as
    // point[] checks below.
    Vorn::Light light(3, 0);
    float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f}, diffuse[4] = {0.5f, 0.6f, 0.7f, 0.8f},
          specular[4] = {0.9f, 0.25f, 0.125f, 1.0f}, position[3] = {1.0f, 2.0f, 3.0f};
    light.Ambient(ambient);
    light.Diffuse(diffuse);
    light.Specular(specular);
    light.Position(position);
    // Attenuation has no setter, so the three factors are written into the record through Get().
    light.Get()->attenuation[0] = 0.5f;
    light.Get()->attenuation[1] = 0.25f;
    light.Get()->attenuation[2] = 0.125f;
    gl.Light(light.Get());

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
    const float point[4] = {1, 2, 3, 1};
    ExpectLight(GL_LIGHT3, GL_POSITION, point, 4, "position");
    ExpectLight(GL_LIGHT3, GL_DIFFUSE, diffuse, 4, "diffuse");
    ExpectLight(GL_LIGHT3, GL_SPECULAR, specular, 4, "specular");
    const float constant = 0.5f, linear = 0.25f, quadratic = 0.125f;
    ExpectLight(GL_LIGHT3, GL_CONSTANT_ATTENUATION, &constant, 1, "constant");
    ExpectLight(GL_LIGHT3, GL_LINEAR_ATTENUATION, &linear, 1, "linear");
    ExpectLight(GL_LIGHT3, GL_QUADRATIC_ATTENUATION, &quadratic, 1, "quadratic");
    // The record's ambient is the scene's; the light's own stays black.
    const float black[4] = {0, 0, 0, 1};
    ExpectLight(GL_LIGHT3, GL_AMBIENT, black, 4, "light ambient");
    float model[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model);
    ExpectVector(model, ambient, 4, "scene ambient");
    // Light also sets the light model to a local viewer with a separate specular colour.
    EXPECT_EQ(GetInteger(GL_LIGHT_MODEL_LOCAL_VIEWER), 1);
    EXPECT_EQ(GetInteger(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SEPARATE_SPECULAR_COLOR);

    // GL_LIGHT0 keeps GL's own defaults.
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    // GL's initial values for light 0, which a call for light 3 must not have touched.
    const float white[4] = {1, 1, 1, 1}, towardViewer[4] = {0, 0, 1, 0}, one = 1, zero = 0;
    ExpectLight(GL_LIGHT0, GL_DIFFUSE, white, 4, "light 0 diffuse");
    ExpectLight(GL_LIGHT0, GL_POSITION, towardViewer, 4, "light 0 position");
    ExpectLight(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &one, 1, "light 0 constant");
    ExpectLight(GL_LIGHT0, GL_LINEAR_ATTENUATION, &zero, 1, "light 0 linear");
}

TEST_F(Lighting, DirectionalLightKeepsWZeroAndTheLastAmbientWins)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // first is number 0 with second argument 1 (directional), second is number 1 with 0 (point);
    // neither sets a position, so both keep the same default xyz.
    Vorn::Light first(0, 1), second(1, 0);
    float warm[4] = {0.4f, 0.2f, 0.1f, 1.0f}, cold[4] = {0.0f, 0.1f, 0.3f, 0.5f};
    first.Ambient(warm);
    second.Ambient(cold);
    gl.Light(first.Get());
    // Each call writes its ambient to the single scene-wide GL_LIGHT_MODEL_AMBIENT, so the later
    // call's cold colour is the one that must remain.
    gl.Light(second.Get());

    float model[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model);
    ExpectVector(model, cold, 4, "scene ambient");
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    // Same xyz for both lights; only w separates directional (0) from point (1).
    const float direction[4] = {0, -1, 0, 0}, point[4] = {0, -1, 0, 1};
    ExpectLight(GL_LIGHT0, GL_POSITION, direction, 4, "directional");
    ExpectLight(GL_LIGHT1, GL_POSITION, point, 4, "point");
}

TEST_F(Lighting, LightAfterViewIsPlacedInTheWorld)
{
    // Nine floats read as eye, target and up: the eye at (0, 0, 5) looks at the origin with +y up.
    const float camera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
    gl.View(const_cast<float*>(camera));
    Vorn::Light light(2, 0);
    float position[3] = {1, 0, 0};
    light.Position(position);
    gl.Light(light.Get());
    // GL keeps eye coordinates: the eye is 5 units in front of the origin.
    const float eye[4] = {1, 0, -5, 1};
    // GL transforms a position by the model-view current at Light time, so world (1, 0, 0) seen
    // from z = 5 is stored as (1, 0, -5).
    ExpectLight(GL_LIGHT2, GL_POSITION, eye, 4, "eye position");
}

TEST_F(Lighting, DefaultCameraLooksFromTheOriginTowardPlusZ)
{
    Vorn::Camera camera;
    gl.View(&camera);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Looking down +z with +y up: x and z flip, y stays.
    const float expected[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    ExpectVector(m, expected, 16, "model-view");
}

TEST_F(Lighting, MaterielSetsBothFaces)
{
    Vorn::Materiel material;
    float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f}, diffuse[4] = {0.5f, 0.6f, 0.7f, 0.8f},
          specular[4] = {0.9f, 0.8f, 0.7f, 0.6f}, emissive[4] = {0.05f, 0.1f, 0.15f, 0.2f};
    material.Ambient(ambient);
    material.Diffuse(diffuse);
    material.Specular(specular);
    material.Emissive(emissive);
    material.Power(42.0f);
    gl.Materiel(material.Set());

    // Both faces are read back, so a material written to one face only would fail here.
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        struct Colour {
            GLenum pname;
            const float* expected;
            const char* what;
        } colours[] = {{GL_AMBIENT, ambient, "ambient"},
                       {GL_DIFFUSE, diffuse, "diffuse"},
                       {GL_SPECULAR, specular, "specular"},
                       {GL_EMISSION, emissive, "emission"}};
        for (const auto& c : colours) {
            float got[4];
            glGetMaterialfv(face, c.pname, got);
            ExpectVector(got, c.expected, 4, c.what);
        }
        float shininess = 0;
        glGetMaterialfv(face, GL_SHININESS, &shininess);
        // Power becomes GL_SHININESS; an exact comparison works because 42 is exactly
        // representable.
        EXPECT_EQ(shininess, 42.0f);
    }
}

} // namespace
