// Fog against Direct3D 9's equations on a wall that recedes to the right:
// table fog per pixel from the camera-space depth, vertex fog per vertex and
// interpolated, and pre-transformed vertices fogged by their specular alpha.
#include "Device.h"

using namespace FfpTest;

namespace {

DWORD Bits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

struct WallVertex {
    float x, y, z;
    D3DCOLOR diffuse;
};

constexpr D3DCOLOR kObject = 0xFF2040C0;
constexpr D3DCOLOR kFog = 0xFFFF8000;
// The wall: camera-space z = 10 + x / 2, from x = -8 to x = 8.
constexpr float kLeftX = -8, kRightX = 8;
float WallZ(float x) { return 10 + 0.5f * x; }

class Fog : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        D3DMATRIX id = Identity(), proj = Perspective(1, 100);
        device->SetTransform(D3DTS_WORLD, &id);
        device->SetTransform(D3DTS_VIEW, &id);
        device->SetTransform(D3DTS_PROJECTION, &proj);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device->SetRenderState(D3DRS_FOGCOLOR, kFog);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    }

    void DrawWall() {
        WallVertex v[4] = {{kLeftX, -5, WallZ(kLeftX), kObject},
                           {kRightX, -5, WallZ(kRightX), kObject},
                           {kLeftX, 5, WallZ(kLeftX), kObject},
                           {kRightX, 5, WallZ(kRightX), kObject}};
        ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(WallVertex)), D3D_OK);
    }

    // Camera-space depth of the wall behind pixel column px.
    float DepthAt(int px) const {
        float ndc = 2.0f * px / width - 1;
        return 10 / (1 - 0.5f * ndc);
    }
};

} // namespace

TEST_F(Fog, TableAndVertexFogOfEachMode) {
    const float start = 5, end = 20;
    struct Case {
        DWORD mode;
        float density;
    } cases[] = {{D3DFOG_LINEAR, 0}, {D3DFOG_EXP, 0.15f}, {D3DFOG_EXP2, 0.08f}};
    for (bool table : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (table ? "table " : "vertex ") << c.mode);
            device->SetRenderState(D3DRS_FOGTABLEMODE, table ? c.mode : DWORD(D3DFOG_NONE));
            device->SetRenderState(D3DRS_FOGVERTEXMODE, table ? DWORD(D3DFOG_NONE) : c.mode);
            device->SetRenderState(D3DRS_FOGSTART, Bits(start));
            device->SetRenderState(D3DRS_FOGEND, Bits(end));
            device->SetRenderState(D3DRS_FOGDENSITY, Bits(c.density));
            Begin();
            DrawWall();
            End();
            const float zl = WallZ(kLeftX), zr = WallZ(kRightX);
            for (int px : {32, 48, 64, 80, 96}) {
                float z = DepthAt(px), f;
                if (table) {
                    f = Ref::Fog(c.mode, z, start, end, c.density);
                } else {
                    // Factors of the two ends, interpolated along the wall.
                    float fl = Ref::Fog(c.mode, zl, start, end, c.density);
                    float fr = Ref::Fog(c.mode, zr, start, end, c.density);
                    f = fl + (fr - fl) * (z - zl) / (zr - zl);
                }
                EXPECT_TRUE(Near(px, 64, Ref::ApplyFog(Ref::FromARGB(kObject), Ref::FromARGB(kFog), f), false))
                    << "depth " << z << " factor " << f;
            }
        }
}

TEST_F(Fog, TableFogUnderARightHandedProjectionCountsTheDistance) {
    // The same projection for a camera looking down -z, as right-handed
    // applications build it: a wall 10 units ahead sits at z = -10.
    D3DMATRIX proj = Perspective(1, 100);
    proj._31 = -proj._31;
    proj._32 = -proj._32;
    proj._33 = -proj._33;
    proj._34 = -proj._34;
    device->SetTransform(D3DTS_PROJECTION, &proj);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, Bits(5.0f));
    device->SetRenderState(D3DRS_FOGEND, Bits(20.0f));
    WallVertex v[4] = {{-8, -5, -10, kObject}, {8, -5, -10, kObject}, {-8, 5, -10, kObject}, {8, 5, -10, kObject}};
    Begin();
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(WallVertex)), D3D_OK);
    End();
    const float f = Ref::Fog(D3DFOG_LINEAR, 10, 5, 20, 0);
    EXPECT_TRUE(Near(64, 64, Ref::ApplyFog(Ref::FromARGB(kObject), Ref::FromARGB(kFog), f), false));
}

TEST_F(Fog, VertexFogCountsTheDepthOfEitherSign) {
    // The wall mirrored to negative z, seen through the right-handed twin of
    // the projection, covers the same pixels: vertex fog takes |z| and fogs
    // it as the wall in front.
    D3DMATRIX rightHanded = Perspective(1, 100);
    rightHanded._33 = -rightHanded._33;
    rightHanded._34 = -rightHanded._34;
    const float start = 5, end = 20;
    struct Case {
        DWORD mode;
        float density;
    } cases[] = {{D3DFOG_LINEAR, 0}, {D3DFOG_EXP, 0.15f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        device->SetTransform(D3DTS_PROJECTION, &rightHanded);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, c.mode);
        device->SetRenderState(D3DRS_FOGSTART, Bits(start));
        device->SetRenderState(D3DRS_FOGEND, Bits(end));
        device->SetRenderState(D3DRS_FOGDENSITY, Bits(c.density));
        WallVertex v[4] = {{kLeftX, -5, -WallZ(kLeftX), kObject},
                           {kRightX, -5, -WallZ(kRightX), kObject},
                           {kLeftX, 5, -WallZ(kLeftX), kObject},
                           {kRightX, 5, -WallZ(kRightX), kObject}};
        Begin();
        ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(WallVertex)), D3D_OK);
        End();
        const float zl = WallZ(kLeftX), zr = WallZ(kRightX);
        const float fl = Ref::Fog(c.mode, zl, start, end, c.density), fr = Ref::Fog(c.mode, zr, start, end, c.density);
        for (int px : {32, 64, 96}) {
            float z = DepthAt(px), f = fl + (fr - fl) * (z - zl) / (zr - zl);
            EXPECT_TRUE(Near(px, 64, Ref::ApplyFog(Ref::FromARGB(kObject), Ref::FromARGB(kFog), f), false)) << f;
        }
    }
}

TEST_F(Fog, LinearVertexFogWithStartAtEndFogsEverything) {
    // The wall spans depths 6 to 14: a start and end before it, inside it and
    // far behind it all give fog only.
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    for (float at : {0.5f, 10.0f, 512.0f}) {
        SCOPED_TRACE(testing::Message() << "start = end = " << at);
        device->SetRenderState(D3DRS_FOGSTART, Bits(at));
        device->SetRenderState(D3DRS_FOGEND, Bits(at));
        Begin();
        DrawWall();
        End();
        for (int px : {32, 64, 96}) EXPECT_TRUE(Near(px, 64, Ref::FromARGB(kFog), false));
    }
}

TEST_F(Fog, TableModeWinsOverVertexMode) {
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGDENSITY, Bits(0.15f));
    device->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
    device->SetRenderState(D3DRS_FOGEND, Bits(1.0f));
    Begin();
    DrawWall();
    End();
    float f = Ref::Fog(D3DFOG_EXP, DepthAt(64), 0, 1, 0.15f);
    EXPECT_TRUE(Near(64, 64, Ref::ApplyFog(Ref::FromARGB(kObject), Ref::FromARGB(kFog), f), false));
}

TEST_F(Fog, OffLeavesTheColour) {
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
    device->SetRenderState(D3DRS_FOGEND, Bits(1.0f));
    Begin();
    DrawWall();
    End();
    EXPECT_TRUE(Near(64, 64, Ref::FromARGB(kObject), false));
}

TEST_F(Fog, PretransformedVerticesUseTheSpecularAlpha) {
    // Vertex fog does not apply to them; the specular alpha is the factor.
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    Begin();
    Rect(10, 10, 50, 50, kObject, 0, 0, 1, 1, 0x40000000);
    Rect(60, 10, 100, 50, kObject, 0, 0, 1, 1, 0xC0000000);
    End();
    EXPECT_TRUE(Near(30, 30, Ref::ApplyFog(Ref::FromARGB(kObject), Ref::FromARGB(kFog), 0x40 / 255.0f), false));
    EXPECT_TRUE(Near(80, 30, Ref::ApplyFog(Ref::FromARGB(kObject), Ref::FromARGB(kFog), 0xC0 / 255.0f), false));
}

TEST_F(Fog, StatesKeepTheirFloatBits) {
    DWORD v = 0;
    device->GetRenderState(D3DRS_FOGDENSITY, &v);
    EXPECT_EQ(v, Bits(1.0f));
    device->GetRenderState(D3DRS_FOGEND, &v);
    EXPECT_EQ(v, Bits(1.0f));
    device->SetRenderState(D3DRS_FOGSTART, Bits(10.0f));
    device->GetRenderState(D3DRS_FOGSTART, &v);
    EXPECT_EQ(v, Bits(10.0f));
}

TEST_F(Fog, TableFogOfPretransformedVertices) {
    // z 0.5 and rhw 1: the depth is z while the projection is not a
    // perspective one, and w = 1 / rhw once it is.
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
    device->SetRenderState(D3DRS_FOGEND, Bits(2.0f));
    const Ref::C4 object = Ref::FromARGB(kObject), fog = Ref::FromARGB(kFog);
    D3DMATRIX id = Identity();
    device->SetTransform(D3DTS_PROJECTION, &id);
    Begin();
    Rect(10, 10, 50, 50, kObject);
    End();
    EXPECT_TRUE(Near(30, 30, Ref::ApplyFog(object, fog, Ref::Fog(Ref::FogLinear, 0.5f, 0, 2, 0)), false));
    D3DMATRIX proj = Perspective(1, 100);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    Begin();
    Rect(10, 10, 50, 50, kObject);
    End();
    EXPECT_TRUE(Near(30, 30, Ref::ApplyFog(object, fog, Ref::Fog(Ref::FogLinear, 1.0f, 0, 2, 0)), false));
}

TEST_F(Fog, RangeFogUsesTheDistanceToTheEye) {
    // Vertex fog from each vertex's distance instead of its depth; the wall's
    // corners at y = +-5 fog alike, so row 64 interpolates along x only.
    const float start = 5, end = 20;
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, Bits(start));
    device->SetRenderState(D3DRS_FOGEND, Bits(end));
    for (DWORD range : {FALSE, TRUE}) {
        SCOPED_TRACE(testing::Message() << "range " << range);
        device->SetRenderState(D3DRS_RANGEFOGENABLE, range);
        Begin();
        DrawWall();
        End();
        const float zl = WallZ(kLeftX), zr = WallZ(kRightX);
        const float dl = range ? std::sqrt(kLeftX * kLeftX + 25 + zl * zl) : zl;
        const float dr = range ? std::sqrt(kRightX * kRightX + 25 + zr * zr) : zr;
        const float fl = Ref::Fog(Ref::FogLinear, dl, start, end, 0), fr = Ref::Fog(Ref::FogLinear, dr, start, end, 0);
        for (int px : {40, 64, 88}) {
            float z = DepthAt(px), f = fl + (fr - fl) * (z - zl) / (zr - zl);
            EXPECT_TRUE(Near(px, 64, Ref::ApplyFog(Ref::FromARGB(kObject), Ref::FromARGB(kFog), f), false)) << f;
        }
    }
}
