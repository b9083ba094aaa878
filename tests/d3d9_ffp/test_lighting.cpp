// Lighting against Direct3D 9's published equations: small facets placed on a
// sphere, each lit as one point of it, read back at its centre.
#include "Device.h"

#include <cmath>
#include <vector>

using namespace FfpTest;

namespace {

struct LitVertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR diffuse;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
constexpr DWORD kNormalFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

struct Sample {
    int px, py;
    Ref::V3 P, N;
};

Ref::Light ToRef(const D3DLIGHT9& l) {
    Ref::Light r;
    r.type = l.Type;
    r.diffuse = C(l.Diffuse);
    r.specular = C(l.Specular);
    r.ambient = C(l.Ambient);
    r.position = {l.Position.x, l.Position.y, l.Position.z};
    r.direction = {l.Direction.x, l.Direction.y, l.Direction.z};
    r.range = l.Range;
    r.falloff = l.Falloff;
    r.att0 = l.Attenuation0;
    r.att1 = l.Attenuation1;
    r.att2 = l.Attenuation2;
    r.theta = l.Theta;
    r.phi = l.Phi;
    return r;
}

D3DLIGHT9 MakeLight(D3DLIGHTTYPE type) {
    D3DLIGHT9 l;
    std::memset(&l, 0, sizeof l);
    l.Type = type;
    l.Diffuse = Value(0.9f, 0.8f, 0.7f);
    l.Specular = Value(0.6f, 0.6f, 0.9f);
    l.Ambient = Value(0.15f, 0.1f, 0.05f);
    l.Range = 100;
    l.Attenuation0 = 1;
    return l;
}

D3DMATERIAL9 MakeMaterial() {
    D3DMATERIAL9 m;
    std::memset(&m, 0, sizeof m);
    m.Diffuse = Value(0.8f, 0.6f, 0.4f, 0.75f);
    m.Ambient = Value(0.5f, 0.7f, 0.9f);
    m.Specular = Value(0.9f, 0.9f, 0.9f);
    m.Emissive = Value(0.05f, 0.0f, 0.1f);
    m.Power = 8;
    return m;
}

Ref::Material ToRef(const D3DMATERIAL9& m) {
    return {C(m.Diffuse), C(m.Ambient), C(m.Specular), C(m.Emissive), m.Power};
}

constexpr D3DCOLOR kAmbient = 0xFF202830;
constexpr float kHalf = 0.025f;  // half the side of a facet

class Lighting : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        D3DMATRIX id = Identity(), proj = Ortho();
        device->SetTransform(D3DTS_WORLD, &id);
        device->SetTransform(D3DTS_VIEW, &id);
        device->SetTransform(D3DTS_PROJECTION, &proj);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, kAmbient);
        material = MakeMaterial();
        device->SetMaterial(&material);
        // Stage 0 shows the lit colour, plus specular when that is on.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        // Points of a sphere of radius 0.8 centred 5 units ahead, facing the camera.
        for (int py = 24; py <= 104; py += 16)
            for (int px = 24; px <= 104; px += 16) {
                float x = 2.0f * px / width - 1, y = 1 - 2.0f * py / height;
                float r2 = 0.64f - x * x - y * y;
                if (r2 < 0.02f) continue;
                Sample s;
                s.px = px;
                s.py = py;
                s.P = {x, y, 5 - std::sqrt(r2)};
                s.N = Ref::Normalize(s.P - Ref::V3{0, 0, 5});
                samples.push_back(s);
            }
    }

    // One facet per sample, with the normal scaled by normalScale.
    void DrawSphere(bool withColor = false, D3DCOLOR color = 0xFFFFFFFF, float normalScale = 1) {
        std::vector<LitVertex> v;
        const float h = kHalf;
        for (const Sample& s : samples) {
            Ref::V3 n = s.N * normalScale;
            LitVertex c[4] = {{s.P.x - h, s.P.y - h, s.P.z, n.x, n.y, n.z, color},
                              {s.P.x + h, s.P.y - h, s.P.z, n.x, n.y, n.z, color},
                              {s.P.x - h, s.P.y + h, s.P.z, n.x, n.y, n.z, color},
                              {s.P.x + h, s.P.y + h, s.P.z, n.x, n.y, n.z, color}};
            const int order[6] = {0, 1, 2, 2, 1, 3};
            for (int i : order) v.push_back(c[i]);
        }
        if (withColor) {
            ASSERT_EQ(device->SetFVF(kLitFvf), D3D_OK);
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(v.size() / 3), v.data(), sizeof(LitVertex)),
                      D3D_OK);
        } else {
            struct NV { float x, y, z, nx, ny, nz; };
            std::vector<NV> nv;
            for (const LitVertex& l : v) nv.push_back({l.x, l.y, l.z, l.nx, l.ny, l.nz});
            ASSERT_EQ(device->SetFVF(kNormalFvf), D3D_OK);
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(nv.size() / 3), nv.data(), sizeof(NV)),
                      D3D_OK);
        }
    }

    // Checks every sample against the reference; returns how many were lit
    // beyond the ambient and emissive floor. The facet's centre lies on the
    // diagonal between its second and third vertices, so Gouraud shading
    // gives there the mean of the colours lit at those two vertices.
    int Check(const std::vector<D3DLIGHT9>& lights, const Ref::Material& m, bool specular, bool localViewer,
              float normalScale = 1) {
        std::vector<Ref::Light> ref;
        for (const D3DLIGHT9& l : lights) ref.push_back(ToRef(l));
        const Ref::C4 ambient = Ref::FromARGB(kAmbient);
        Ref::Lit floor = Ref::Lighting({0, 0, 5}, {0, 0, 0}, m, ambient, nullptr, 0, localViewer);
        int lit = 0;
        for (const Sample& s : samples) {
            Ref::Lit a = Ref::Lighting(s.P + Ref::V3{kHalf, -kHalf, 0}, s.N * normalScale, m, ambient, ref.data(),
                                       int(ref.size()), localViewer);
            Ref::Lit b = Ref::Lighting(s.P + Ref::V3{-kHalf, kHalf, 0}, s.N * normalScale, m, ambient, ref.data(),
                                       int(ref.size()), localViewer);
            Ref::C4 c = (a.diffuse + b.diffuse) * 0.5f;
            if (specular) {
                Ref::C4 sp = (a.specular + b.specular) * 0.5f;
                c = Ref::Sat(c + Ref::C4{sp.r, sp.g, sp.b, 0});
            }
            EXPECT_TRUE(Near(s.px, s.py, c)) << "sample at " << s.P.x << ", " << s.P.y << ", " << s.P.z;
            if (std::fabs(c.r - floor.diffuse.r) + std::fabs(c.g - floor.diffuse.g) > 0.02f) ++lit;
        }
        return lit;
    }

    void Light(const std::vector<D3DLIGHT9>& lights) {
        for (DWORD i = 0; i < lights.size(); ++i) {
            ASSERT_EQ(device->SetLight(i, &lights[i]), D3D_OK);
            ASSERT_EQ(device->LightEnable(i, TRUE), D3D_OK);
        }
    }

    std::vector<Sample> samples;
    D3DMATERIAL9 material;
};

} // namespace

TEST_F(Lighting, EachLightTypeLitAsPublished) {
    D3DLIGHT9 directional = MakeLight(D3DLIGHT_DIRECTIONAL);
    directional.Direction = {0.5f, -0.4f, 1.0f};

    D3DLIGHT9 point = MakeLight(D3DLIGHT_POINT);
    point.Position = {0.5f, 0.3f, 3.4f};
    point.Attenuation0 = 0.4f;
    point.Attenuation1 = 0.3f;
    point.Attenuation2 = 0.2f;
    point.Range = 1.55f;  // cuts off the far side of the sphere

    D3DLIGHT9 spot = MakeLight(D3DLIGHT_SPOT);
    spot.Position = {0, 0, 1};
    spot.Direction = {0, 0, 1};
    spot.Theta = 0.2f;
    spot.Phi = 0.4f;
    spot.Falloff = 1;

    struct Case {
        const char* name;
        D3DLIGHT9 light;
    } cases[] = {{"directional", directional}, {"point", point}, {"spot", spot}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Light({c.light});
        Begin();
        DrawSphere();
        End();
        EXPECT_GT(Check({c.light}, ToRef(material), false, true), 0);
    }
}

TEST_F(Lighting, RangeAndConeCutOffLeaveOnlyAmbientAndEmissive) {
    // The point light reaches the near side only; the spot's cone covers the
    // centre and not the rim. Samples on each side of either edge are checked.
    D3DLIGHT9 point = MakeLight(D3DLIGHT_POINT);
    point.Position = {-0.6f, 0.6f, 3.8f};
    point.Range = 1.2f;
    D3DLIGHT9 spot = MakeLight(D3DLIGHT_SPOT);
    spot.Position = {0, 0, 0};
    spot.Direction = {0, 0, 1};
    spot.Theta = 0.05f;
    spot.Phi = 0.12f;
    spot.Falloff = 2;
    for (const D3DLIGHT9& l : {point, spot}) {
        Light({l});
        Begin();
        DrawSphere();
        End();
        int lit = Check({l}, ToRef(material), false, true);
        EXPECT_GT(lit, 0);
        EXPECT_LT(lit, int(samples.size()));
        device->LightEnable(0, FALSE);
    }
}

TEST_F(Lighting, SpotWithZeroConeLightsNothing) {
    // Theta = Phi = 0: no point is inside the cone, not even on its axis.
    D3DLIGHT9 spot = MakeLight(D3DLIGHT_SPOT);
    spot.Position = {0, 0, 0};
    spot.Direction = {0, 0, 1};
    Light({spot});
    Begin();
    DrawSphere();
    End();
    EXPECT_EQ(Check({spot}, ToRef(material), false, true), 0);
    Ref::Lit floor = Ref::Lighting({0, 0, 5}, {0, 0, -1}, ToRef(material), Ref::FromARGB(kAmbient), nullptr, 0, true);
    EXPECT_TRUE(Near(56, 56, floor.diffuse));
}

TEST_F(Lighting, SeveralLightsAddUp) {
    D3DLIGHT9 a = MakeLight(D3DLIGHT_DIRECTIONAL);
    a.Direction = {-0.3f, -0.2f, 1};
    D3DLIGHT9 b = MakeLight(D3DLIGHT_POINT);
    b.Position = {0.4f, -0.5f, 3.5f};
    b.Diffuse = Value(0.2f, 0.3f, 0.6f);
    b.Attenuation1 = 0.2f;
    Light({a, b});
    Begin();
    DrawSphere();
    End();
    Check({a, b}, ToRef(material), false, true);
}

TEST_F(Lighting, SpecularOnlyWhenEnabledWithEitherViewer) {
    D3DLIGHT9 l = MakeLight(D3DLIGHT_DIRECTIONAL);
    l.Direction = {0.3f, -0.3f, 1};
    Light({l});
    EXPECT_EQ([&] { DWORD v = 1; device->GetRenderState(D3DRS_SPECULARENABLE, &v); return v; }(), DWORD(FALSE));
    for (DWORD specular : {FALSE, TRUE})
        for (DWORD local : {TRUE, FALSE}) {
            SCOPED_TRACE(testing::Message() << "specular " << specular << " local viewer " << local);
            device->SetRenderState(D3DRS_SPECULARENABLE, specular);
            device->SetRenderState(D3DRS_LOCALVIEWER, local);
            Begin();
            DrawSphere();
            End();
            Check({l}, ToRef(material), specular != 0, local != 0);
        }
}

TEST_F(Lighting, VertexColoursReplaceMaterialColours) {
    D3DLIGHT9 l = MakeLight(D3DLIGHT_DIRECTIONAL);
    l.Direction = {0.2f, -0.5f, 1};
    Light({l});
    const D3DCOLOR vertex = 0x80C04020;
    struct Case {
        DWORD colorVertex, diffuseSource, ambientSource;
    } cases[] = {{TRUE, D3DMCS_COLOR1, D3DMCS_MATERIAL},
                 {TRUE, D3DMCS_COLOR1, D3DMCS_COLOR1},
                 {FALSE, D3DMCS_COLOR1, D3DMCS_COLOR1},
                 {TRUE, D3DMCS_MATERIAL, D3DMCS_MATERIAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colorVertex << " " << c.diffuseSource << " " << c.ambientSource);
        device->SetRenderState(D3DRS_COLORVERTEX, c.colorVertex);
        device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuseSource);
        device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, c.ambientSource);
        Begin();
        DrawSphere(true, vertex);
        End();
        Ref::Material m = ToRef(material);
        if (c.colorVertex && c.diffuseSource == D3DMCS_COLOR1) m.diffuse = Ref::FromARGB(vertex);
        if (c.colorVertex && c.ambientSource == D3DMCS_COLOR1) m.ambient = Ref::FromARGB(vertex);
        Check({l}, m, false, true);
    }
}

TEST_F(Lighting, NormalizeNormals) {
    D3DLIGHT9 l = MakeLight(D3DLIGHT_DIRECTIONAL);
    l.Direction = {0.1f, -0.2f, 1};
    Light({l});
    for (DWORD normalize : {FALSE, TRUE}) {
        device->SetRenderState(D3DRS_NORMALIZENORMALS, normalize);
        Begin();
        DrawSphere(false, 0, 0.5f);
        End();
        Check({l}, ToRef(material), false, true, normalize ? 1.0f : 0.5f);
    }
}

TEST_F(Lighting, UnlitVerticesPassTheirColourOrWhite) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    Begin();
    DrawSphere(true, 0x8040A0C0);
    End();
    EXPECT_TRUE(Near(56, 56, Ref::FromARGB(0x8040A0C0)));
    Begin();
    DrawSphere(false);
    End();
    EXPECT_TRUE(Near(56, 56, Ref::FromARGB(0xFFFFFFFF)));
    // With lighting on and no light enabled, only ambient and emissive remain.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    Begin();
    DrawSphere(false);
    End();
    Check({}, ToRef(material), false, true);
}

TEST_F(Lighting, WorldAndViewChangesBetweenDrawsRelight) {
    // Each part draws once to settle the program and its uniforms, then
    // changes a transform and draws again in the same scene.
    D3DLIGHT9 l = MakeLight(D3DLIGHT_POINT);
    l.Position = {0.6f, 0.5f, 3.5f};
    Light({l});
    D3DMATRIX halfTurn = Identity(), id = Identity();
    halfTurn._11 = halfTurn._22 = -1;  // half a turn about z
    {
        SCOPED_TRACE("world");
        // The sphere turned about its axis is the same sphere: every pixel
        // shows the same point, with its normal turned by the world matrix.
        Begin();
        DrawSphere();
        device->SetTransform(D3DTS_WORLD, &halfTurn);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        DrawSphere();
        End();
        Check({l}, ToRef(material), false, true);
    }
    {
        SCOPED_TRACE("view");
        // World and view undo each other, so positions and normals stay; the
        // light, fixed in the world, comes from the other side of camera space.
        Begin();
        DrawSphere();
        device->SetTransform(D3DTS_VIEW, &halfTurn);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        DrawSphere();
        End();
        D3DLIGHT9 seen = l;
        seen.Position = {-0.6f, -0.5f, 3.5f};
        Check({seen}, ToRef(material), false, true);
    }
    device->SetTransform(D3DTS_WORLD, &id);
    device->SetTransform(D3DTS_VIEW, &id);
}

TEST_F(Lighting, ProjectiveWorldTurnsNormalsByTheWhole4x4) {
    // A world whose last column is not (0, 0, 0, 1): normals go through the
    // inverse transpose of all of World x View, whose 3x3 part here is
    // ((1, 0, -1), (0, 1, -1), (0, 0, 0)) where the affine reading keeps the
    // identity. So a normal facing the light is flattened to nothing, and an
    // upward one gains a part facing it.
    D3DMATRIX world = Identity();
    world._34 = -1;
    world._41 = world._42 = world._43 = 10;
    world._44 = 0;
    // Clip space from the world's (x, y, z, w): x and y as they are, depth w / 2.
    D3DMATRIX proj = Identity();
    proj._33 = 0;
    proj._43 = 0.5f;
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    D3DMATERIAL9 white;
    std::memset(&white, 0, sizeof white);
    white.Diffuse = Value(1, 1, 1);
    device->SetMaterial(&white);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);  // the default light: white, along +z
    struct Case {
        Ref::V3 normal;
        DWORD normalize;
        float lit;  // N.L after the transform
    } cases[] = {{{0, 0, -1}, FALSE, 0}, {{0, 0, -1}, TRUE, 0}, {{0, 1, 0}, FALSE, 1}, {{0, 1, 0}, TRUE, 0.7071f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "normal " << c.normal.x << " " << c.normal.y << " " << c.normal.z
                                        << " normalize " << c.normalize);
        device->SetRenderState(D3DRS_NORMALIZENORMALS, c.normalize);
        // At object z = -20 the world's w is 20: x and y from -16 to -4 land
        // on the middle of the screen.
        struct NV { float x, y, z, nx, ny, nz; };
        const Ref::V3 n = c.normal;
        NV v[4] = {{-16, -4, -20, n.x, n.y, n.z}, {-4, -4, -20, n.x, n.y, n.z},
                   {-16, -16, -20, n.x, n.y, n.z}, {-4, -16, -20, n.x, n.y, n.z}};
        Begin(0xFF0000FF);
        ASSERT_EQ(device->SetFVF(kNormalFvf), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(NV)), D3D_OK);
        End();
        EXPECT_TRUE(Near(64, 64, {c.lit, c.lit, c.lit, 1}));
        EXPECT_TRUE(Near(50, 76, {c.lit, c.lit, c.lit, 1}));
        EXPECT_TRUE(Near(4, 4, Ref::FromARGB(0xFF0000FF)));  // the quad stays inside
    }
}

TEST_F(Lighting, LightsAreStoredAndReadBack) {
    D3DLIGHT9 l = MakeLight(D3DLIGHT_SPOT);
    l.Theta = 0.3f;
    l.Phi = 0.6f;
    ASSERT_EQ(device->SetLight(42, &l), D3D_OK);
    D3DLIGHT9 got;
    ASSERT_EQ(device->GetLight(42, &got), D3D_OK);
    EXPECT_EQ(std::memcmp(&got, &l, sizeof l), 0);
    BOOL enabled = TRUE;
    ASSERT_EQ(device->GetLightEnable(42, &enabled), D3D_OK);
    EXPECT_FALSE(enabled);
    ASSERT_EQ(device->LightEnable(42, TRUE), D3D_OK);
    ASSERT_EQ(device->GetLightEnable(42, &enabled), D3D_OK);
    EXPECT_TRUE(enabled);
    EXPECT_NE(device->GetLight(43, &got), D3D_OK);
    D3DMATERIAL9 m;
    ASSERT_EQ(device->GetMaterial(&m), D3D_OK);
    EXPECT_EQ(std::memcmp(&m, &material, sizeof m), 0);
}

TEST_F(Lighting, FlatShadingTakesTheFirstVertex) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    // A strip of two triangles: each takes the colour of its own first vertex.
    RhwVertex v[4] = {{10, 10, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                      {110, 10, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                      {10, 110, 0.5f, 1, 0xFF0000FF, 0, 0, 0},
                      {110, 110, 0.5f, 1, 0xFFFFFF00, 0, 0, 0}};
    Begin();
    device->SetFVF(kRhwFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(RhwVertex)), D3D_OK);
    End();
    for (auto p : {std::pair<int, int>{15, 15}, {90, 20}, {20, 90}}) EXPECT_TRUE(Near(p.first, p.second, Ref::FromARGB(0xFFFF0000)));
    for (auto p : {std::pair<int, int>{105, 105}, {100, 30}, {30, 100}}) EXPECT_TRUE(Near(p.first, p.second, Ref::FromARGB(0xFF00FF00)));
    // Gouraud blends them again.
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    Begin();
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(RhwVertex)), D3D_OK);
    End();
    EXPECT_FALSE(Near(90, 20, Ref::FromARGB(0xFFFF0000)));
}
