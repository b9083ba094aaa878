// Render states as pixels: depth, alpha test, blending, stencil, 5-6-5.
#include "Device.h"

#include <GL/gl.h>

#include <cstdlib>

namespace {

// Pulls one 8-bit channel out of a packed colour; for example, Channel(0x80FF4000, 24) is 0x80 and
// Channel(0x80FF4000, 0) is 0.
int Channel(DWORD c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

} // namespace

TEST_F(DeviceTest, ClearInR5G6B5IsReallyQuantised) {
    Create(D3DFMT_R5G6B5, D3DFMT_D16);
    // 0x8C = 10001100: 5 bits keep 10001, 6 bits keep 100011.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0x8C, 0x8C, 0x8C), 1.0f, 0),
              D3D_OK);
    std::vector<DWORD> p = Read();
    ASSERT_FALSE(p.empty());
    const DWORD v = p[0];
    // The red check only works if the word read back holds the raw 16-bit pixel with nothing above
    // bit 15, since red sits in bits 15 to 11.
    EXPECT_EQ(v >> 11, 0x11u);
    EXPECT_EQ((v >> 5) & 0x3F, 0x23u);
    EXPECT_EQ(v & 0x1F, 0x11u);
    // D16 has no stencil to clear.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ClearWithRectanglesStaysInsideThem) {
    Create();
    // Clears the whole target to black first, so any pixel outside the rectangle reads 0.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // D3DRECT is {x1, y1, x2, y2} with the right and bottom edges excluded, so this covers x 5 to
    // 8 and y 6 to 7; the checks below probe both corners and one pixel past each edge.
    D3DRECT r = {5, 6, 9, 8};
    ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET, D3DCOLOR_XRGB(1, 2, 3), 1.0f, 0), D3D_OK);
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 5, 6), 0x010203u);
    EXPECT_EQ(At(p, 8, 7), 0x010203u);
    EXPECT_EQ(At(p, 9, 7), 0u);
    EXPECT_EQ(At(p, 5, 8), 0u);
    EXPECT_EQ(At(p, 4, 6), 0u);
}

TEST_F(DeviceTest, ClearWithACountOrAListAlone) {
    // As drivers take them: a count without a list clears the whole viewport,
    // a list with a count of 0 clears nothing; both succeed.
    Create();
    const D3DRECT r = {0, 0, kWidth, kHeight};
    struct Case {
        DWORD count;
        const D3DRECT* rects;
        bool clears;
    } cases[] = {{0, nullptr, true}, {1, nullptr, true}, {3, nullptr, true}, {0, &r, false}};
    // The partial viewport covers x 8 to 39 and y 8 to 31, which is why (8, 8) and (39, 31) are
    // inside and (7, 8) and (40, 31) are not.
    const D3DVIEWPORT9 full = {0, 0, kWidth, kHeight, 0.0f, 1.0f}, part = {8, 8, 32, 24, 0.0f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << (c.rects ? " with" : " without") << " a list");
        // Each case first restores the full viewport and paints it blue, so it starts from the
        // same frame whatever the previous case cleared.
        ASSERT_EQ(device->SetViewport(&full), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->SetViewport(&part), D3D_OK);
        EXPECT_EQ(device->Clear(c.count, c.rects, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0), D3D_OK);
        std::vector<DWORD> p = Read();
        const DWORD inside = c.clears ? 0xFF0000u : 0x0000FFu;
        EXPECT_EQ(At(p, 8, 8), inside);
        EXPECT_EQ(At(p, 39, 31), inside);
        EXPECT_EQ(At(p, 7, 8), 0x0000FFu);  // outside the viewport
        EXPECT_EQ(At(p, 40, 31), 0x0000FFu);
        EXPECT_EQ(At(p, 0, 0), 0x0000FFu);
    }
}

TEST_F(DeviceTest, PretransformedDepthOutsideZeroToOneIsCutOnlyWithADepthTest) {
    // One rectangle whose z runs from -0.5 at its left edge to 1.5 at its
    // right: z is below 0 on its first quarter and above 1 on its last.
    Create();
    const D3DCOLOR w = D3DCOLOR_XRGB(255, 255, 255);
    // A screen-space strip across x 0 to 64 and y 0 to 16 with rhw 1. At the middle pixel, x 32, z
    // is about 0.5, so it is drawn in every case.
    XyzrhwColor ramp[4] = {{0, 0, -0.5f, 1, w}, {64, 0, 1.5f, 1, w}, {0, 16, -0.5f, 1, w}, {64, 16, 1.5f, 1, w}};
    // Beyond the far plane of an identity projection: cut with or without a depth test.
    XyzColor far[4] = {{-1, 1, 2, w}, {1, 1, 2, w}, {-1, -1, 2, w}, {1, -1, 2, w}};
    // With culling off, the strip's winding cannot hide either triangle.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    struct Case {
        DWORD zenable;
        bool whole;
    } cases[] = {{D3DZB_FALSE, true}, {D3DZB_TRUE, false}, {D3DZB_FALSE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ZENABLE " << c.zenable);
        device->SetRenderState(D3DRS_ZENABLE, c.zenable);
        // Depth is reset to 1.0 on every pass, so the far quad and the ramp never test against an
        // earlier case's depth.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        device->SetFVF(kXyzrhwColor);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, ramp, sizeof ramp[0]), D3D_OK);
        device->SetFVF(kXyzColor);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, far, sizeof far[0]), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        std::vector<DWORD> p = Read();
        const DWORD cut = c.whole ? 0xFFFFFFu : 0u;
        EXPECT_EQ(At(p, 2, 8), cut);   // z about -0.45
        EXPECT_EQ(At(p, 32, 8), 0xFFFFFFu);
        EXPECT_EQ(At(p, 61, 8), cut);  // z about 1.4
        // Row 30 lies below the ramp but inside the far quad, which fills the viewport; at z 2
        // that quad is outside the clip range, so the pixel stays black.
        EXPECT_EQ(At(p, 32, 30), 0u);  // the transformed rectangle stays cut
    }
}

TEST_F(DeviceTest, DitherEnableReachesGLAtTheNextDraw) {
    Create();
    // The value starts as TRUE so that reading FALSE proves GetRenderState wrote the default.
    DWORD value = TRUE;
    ASSERT_EQ(device->GetRenderState(D3DRS_DITHERENABLE, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(FALSE));
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The values alternate, so each transition, on to off and off to on, is checked twice. Only
    // the draw in between is relied on to pass the state to GL.
    for (DWORD dither : {FALSE, TRUE, FALSE, TRUE}) {
        SCOPED_TRACE(testing::Message() << "DITHERENABLE " << dither);
        device->SetRenderState(D3DRS_DITHERENABLE, dither);
        Rect(0, 0, 8, 8, D3DCOLOR_XRGB(255, 255, 255));
        // The draw left the device's context current.
        EXPECT_EQ(glIsEnabled(GL_DITHER), dither ? GL_TRUE : GL_FALSE);
    }
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

TEST_F(DeviceTest, DepthNearWinsZFuncAndZWriteEnable) {
    Create();
    const D3DCOLOR red = D3DCOLOR_XRGB(255, 0, 0), blue = D3DCOLOR_XRGB(0, 0, 255), green = D3DCOLOR_XRGB(0, 255, 0);
    // Depth starts at 1.0 everywhere, which is the value the later GREATER and ZWRITEENABLE steps
    // compare against.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    // The red rectangle at 0.3 writes depth 0.3, so the blue one at 0.6 fails the default
    // comparison and is hidden.
    Rect(0, 0, 20, 20, red, 0.3f);
    Rect(0, 0, 20, 20, blue, 0.6f);  // farther: hidden
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    Rect(20, 0, 40, 20, red, 0.3f);  // 0.3 > 1.0 fails: nothing
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    Rect(40, 0, 60, 20, green, 0.2f);  // drawn, depth left at 1.0
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // The test passes only because the green draw left depth at 1.0. Had green written 0.2, blue
    // at 0.5 would fail and the pixel would stay green.
    Rect(40, 0, 60, 20, blue, 0.5f);  // passes against 1.0
    // With depth testing off, draw order alone decides, so red at 1.0 covers green at 0.9.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    Rect(0, 20, 20, 40, green, 0.9f);
    Rect(0, 20, 20, 40, red, 1.0f);  // no test: the last one wins
    device->EndScene();
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 10, 10), 0xFF0000u);
    EXPECT_EQ(At(p, 30, 10), 0u);
    EXPECT_EQ(At(p, 50, 10), 0x0000FFu);
    EXPECT_EQ(At(p, 10, 30), 0xFF0000u);
}

TEST_F(DeviceTest, AlphaTestAroundTheReference) {
    Create();
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // Each of the three rectangles has its alpha one below, equal to or one above this reference.
    // For example, GREATER passes only the 129 rectangle.
    device->SetRenderState(D3DRS_ALPHAREF, 128);
    struct Case {
        DWORD func;
        bool at127, at128, at129;
    } cases[] = {
        {D3DCMP_GREATER, false, false, true},  {D3DCMP_GREATEREQUAL, false, true, true},
        {D3DCMP_LESS, true, false, false},     {D3DCMP_EQUAL, false, true, false},
        {D3DCMP_NOTEQUAL, true, false, true},  {D3DCMP_NEVER, false, false, false},
        {D3DCMP_ALWAYS, true, true, true},     {D3DCMP_LESSEQUAL, true, true, false},
    };
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        // Clearing on each pass keeps one comparison's pixels from showing up under the next.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        Rect(0, 0, 10, 10, D3DCOLOR_ARGB(127, 255, 255, 255));
        Rect(10, 0, 20, 10, D3DCOLOR_ARGB(128, 255, 255, 255));
        Rect(20, 0, 30, 10, D3DCOLOR_ARGB(129, 255, 255, 255));
        device->EndScene();
        std::vector<DWORD> p = Read();
        // Any non-zero pixel means the rectangle passed the alpha test, since the background is
        // black.
        EXPECT_EQ(At(p, 5, 5) != 0, c.at127) << "func " << c.func;
        EXPECT_EQ(At(p, 15, 5) != 0, c.at128) << "func " << c.func;
        EXPECT_EQ(At(p, 25, 5) != 0, c.at129) << "func " << c.func;
    }
}

TEST_F(DeviceTest, BlendingForEachFactorPair) {
    // An alpha channel in the target is needed so that DESTALPHA and INVDESTALPHA read the cleared
    // 0x40.
    Create(D3DFMT_A8R8G8B8);
    const DWORD dst = D3DCOLOR_ARGB(0x40, 0x20, 0x80, 0xC0);
    const DWORD src = D3DCOLOR_ARGB(0x80, 0xFF, 0x40, 0x00);
    // Builds the expected blend factor for one channel. With alpha set, the colour factors use the
    // alpha channel, since SRCCOLOR applied to alpha means source alpha.
    auto factor = [&](DWORD f, int shift, bool alpha) -> double {
        double sa = Channel(src, 24) / 255.0, da = Channel(dst, 24) / 255.0;
        double sc = Channel(src, alpha ? 24 : shift) / 255.0, dc = Channel(dst, alpha ? 24 : shift) / 255.0;
        switch (f) {
        case D3DBLEND_ZERO: return 0;
        case D3DBLEND_ONE: return 1;
        case D3DBLEND_SRCCOLOR: return sc;
        case D3DBLEND_INVSRCCOLOR: return 1 - sc;
        case D3DBLEND_SRCALPHA: return sa;
        case D3DBLEND_INVSRCALPHA: return 1 - sa;
        case D3DBLEND_DESTALPHA: return da;
        case D3DBLEND_INVDESTALPHA: return 1 - da;
        case D3DBLEND_DESTCOLOR: return dc;
        case D3DBLEND_INVDESTCOLOR: return 1 - dc;
        }
        return -1;
    };
    const DWORD pairs[][2] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_ONE, D3DBLEND_ONE},
        {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
        {D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR},      {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA}, {D3DBLEND_INVDESTCOLOR, D3DBLEND_ONE},
        {D3DBLEND_ONE, D3DBLEND_ZERO},
    };
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (const auto& pr : pairs) {
        device->SetRenderState(D3DRS_SRCBLEND, pr[0]);
        device->SetRenderState(D3DRS_DESTBLEND, pr[1]);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, dst, 1.0f, 0);
        device->BeginScene();
        Rect(0, 0, 8, 8, src);
        device->EndScene();
        // Reads pixel (2, 2), which is inside the 8x8 rectangle.
        DWORD got = Read()[2 * kWidth + 2];
        for (int shift : {16, 8, 0, 24}) {
            const bool alpha = shift == 24;
            // Worked example for SRCALPHA and INVSRCALPHA on red: 255 * 128/255 + 0x20 * (1 -
            // 128/255) gives about 143.9.
            double want = Channel(src, shift) * factor(pr[0], shift, alpha) + Channel(dst, shift) * factor(pr[1], shift, alpha);
            // Factor pairs such as ONE and ONE can exceed 255 (red: 255 + 32), and the stored
            // value saturates, so the expected value is clamped to 255.
            want = want > 255 ? 255 : want;
            // A tolerance of 1.5 absorbs 8-bit rounding in the blend.
            EXPECT_NEAR(Channel(got, shift), want, 1.5) << "blend " << pr[0] << ", " << pr[1] << " channel " << shift;
        }
    }
}

TEST_F(DeviceTest, X8R8G8B8DestinationAlphaReadsAsOne) {
    Create(D3DFMT_X8R8G8B8);
    // The cleared alpha of 0 has nowhere to go in X8R8G8B8, so DESTALPHA must read 1 and pass the
    // source colour unchanged.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device->BeginScene();
    Rect(0, 0, 8, 8, D3DCOLOR_ARGB(0x10, 0xC0, 0x80, 0x40));  // source alpha is not stored either
    // The second draw blends over the first. If the first draw had stored alpha 0x10, this one
    // would scale the colour by 16/255 instead of keeping 0xC08040.
    Rect(0, 0, 8, 8, D3DCOLOR_ARGB(0x10, 0xC0, 0x80, 0x40));
    device->EndScene();
    EXPECT_EQ(At(Read(), 4, 4), 0xC08040u);
}

TEST_F(DeviceTest, StencilReplaceThenEqual) {
    Create();
    // Stencil is cleared to 0. Only the first rectangle, x and y 0 to 15, gets the reference 5.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device->SetRenderState(D3DRS_STENCILREF, 5);
    // A colour write mask of 0 lets this draw update stencil alone.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    Rect(0, 0, 16, 16, D3DCOLOR_XRGB(255, 255, 255));
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    // The green rectangle passes only where it overlaps the stencilled square, x and y 8 to 15.
    Rect(8, 8, 32, 32, D3DCOLOR_XRGB(0, 255, 0));
    device->EndScene();
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 4, 4), 0u);          // stencil written, colour masked off
    EXPECT_EQ(At(p, 12, 12), 0x00FF00u);  // equal to 5
    EXPECT_EQ(At(p, 20, 20), 0u);         // stencil 0
}

TEST_F(DeviceTest, IncrSatStopsAt255AndIncrWraps) {
    Create();
    // Stencil starts at 255 so that one increment shows the difference between the two operations.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0, 1.0f, 255);
    device->BeginScene();
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
    // INCRSAT leaves 255 as 255 on x 0 to 9.
    Rect(0, 0, 10, 10, 0);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    // INCR on 255 wraps to 0 on x 10 to 19, for an 8-bit stencil.
    Rect(10, 0, 20, 10, 0);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILREF, 255);
    // The red pass lands only where stencil is still 255, and the blue pass only where it wrapped
    // to 0.
    Rect(0, 0, 20, 10, D3DCOLOR_XRGB(255, 0, 0));
    device->SetRenderState(D3DRS_STENCILREF, 0);
    Rect(0, 0, 20, 10, D3DCOLOR_XRGB(0, 0, 255));
    device->EndScene();
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 5, 5), 0xFF0000u);   // saturated at 255
    EXPECT_EQ(At(p, 15, 5), 0x0000FFu);  // wrapped to 0
}

TEST_F(DeviceTest, AllSixPrimitiveTypes) {
    Create();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DCOLOR w = D3DCOLOR_XRGB(255, 255, 255);
    struct Case {
        D3DPRIMITIVETYPE type;
        UINT count;
        std::vector<XyzrhwColor> v;
        // Each pixel in lit must read white and each in dark black; the dark points sit just past
        // a primitive's end or off its edge.
        std::vector<std::pair<int, int>> lit, dark;
    };
    // The triangle list covers only the half where x + y is under 20, so (17, 17) stays dark. The
    // strip and the fan fill the whole 20x20 square, so both opposite corners are lit.
    const Case cases[] = {
        {D3DPT_POINTLIST, 2, {{5, 5, 0.5f, 1, w}, {9, 7, 0.5f, 1, w}}, {{5, 5}, {9, 7}}, {{6, 5}, {7, 7}}},
        {D3DPT_LINELIST, 1, {{2, 5, 0.5f, 1, w}, {30, 5, 0.5f, 1, w}}, {{10, 5}, {25, 5}}, {{10, 8}, {35, 5}}},
        {D3DPT_LINESTRIP, 2, {{2, 5, 0.5f, 1, w}, {30, 5, 0.5f, 1, w}, {30, 30, 0.5f, 1, w}}, {{10, 5}, {30, 20}}, {{20, 20}}},
        {D3DPT_TRIANGLELIST, 1, {{0, 0, 0.5f, 1, w}, {20, 0, 0.5f, 1, w}, {0, 20, 0.5f, 1, w}}, {{3, 3}}, {{17, 17}}},
        {D3DPT_TRIANGLESTRIP, 2, {{0, 0, 0.5f, 1, w}, {20, 0, 0.5f, 1, w}, {0, 20, 0.5f, 1, w}, {20, 20, 0.5f, 1, w}}, {{3, 3}, {17, 17}}, {{25, 10}}},
        {D3DPT_TRIANGLEFAN, 2, {{0, 0, 0.5f, 1, w}, {20, 0, 0.5f, 1, w}, {20, 20, 0.5f, 1, w}, {0, 20, 0.5f, 1, w}}, {{17, 3}, {3, 17}}, {{25, 10}}},
    };
    for (const Case& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        device->SetFVF(kXyzrhwColor);
        EXPECT_EQ(device->DrawPrimitiveUP(c.type, c.count, c.v.data(), sizeof(XyzrhwColor)), D3D_OK);
        device->EndScene();
        std::vector<DWORD> p = Read();
        for (auto& xy : c.lit) EXPECT_EQ(At(p, xy.first, xy.second), 0xFFFFFFu) << "type " << c.type << " at " << xy.first << "," << xy.second;
        for (auto& xy : c.dark) EXPECT_EQ(At(p, xy.first, xy.second), 0u) << "type " << c.type << " at " << xy.first << "," << xy.second;
    }
}

TEST_F(DeviceTest, FlatShadingTakesTheFirstVertex) {
    Create();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    XyzrhwColor v[3] = {{0, 0, 0.5f, 1, D3DCOLOR_XRGB(255, 0, 0)},
                        {40, 0, 0.5f, 1, D3DCOLOR_XRGB(0, 255, 0)},
                        {0, 40, 0.5f, 1, D3DCOLOR_XRGB(0, 0, 255)}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    device->SetFVF(kXyzrhwColor);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
    device->EndScene();
    std::vector<DWORD> p = Read();
    // Both sampled pixels sit near the green and blue vertices, so pure red there shows the first
    // vertex's colour was used for the whole face rather than an interpolated or later one.
    EXPECT_EQ(At(p, 30, 3), 0xFF0000u);
    EXPECT_EQ(At(p, 3, 30), 0xFF0000u);
}

TEST_F(DeviceTest, ViewportMovesTransformedGeometry) {
    Create();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The viewport covers x 32 to 63 and y 0 to 23. A quad at clip-space corners of ±1 with the
    // default identity transforms maps exactly onto it.
    D3DVIEWPORT9 vp = {32, 0, 32, 24, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
    D3DVIEWPORT9 back = {};
    device->GetViewport(&back);
    EXPECT_EQ(back.X, 32u);
    EXPECT_EQ(back.Width, 32u);
    const D3DCOLOR w = D3DCOLOR_XRGB(255, 255, 255);
    XyzColor full[4] = {{-1, 1, 0.5f, w}, {1, 1, 0.5f, w}, {-1, -1, 0.5f, w}, {1, -1, 0.5f, w}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    device->BeginScene();
    device->SetFVF(kXyzColor);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, full, sizeof full[0]);
    device->EndScene();
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 32, 0), 0xFFFFFFu);
    EXPECT_EQ(At(p, 63, 23), 0xFFFFFFu);
    EXPECT_EQ(At(p, 31, 0), 0u);
    EXPECT_EQ(At(p, 40, 24), 0u);
    // This viewport spans x 60 to 69, past the right edge of the render target, so SetViewport
    // must reject it.
    vp = {60, 0, 10, 10, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&vp), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ScissorRectangleClipsDrawsAndClears) {
    Create();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // The scissor RECT excludes its right and bottom edges, so it covers x 10 to 19 and y 10 to
    // 14.
    RECT r = {10, 10, 20, 15};
    ASSERT_EQ(device->SetScissorRect(&r), D3D_OK);
    RECT got = {};
    device->GetScissorRect(&got);
    EXPECT_EQ(got.right, 20);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device->BeginScene();
    Rect(0, 0, 40, 40, D3DCOLOR_XRGB(255, 255, 255));
    device->EndScene();
    // The clear is also clipped, so it turns the white scissored rectangle red. The outside stays
    // black from the first clear.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0);  // only inside the rectangle
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 10, 10), 0xFF0000u);
    EXPECT_EQ(At(p, 19, 14), 0xFF0000u);
    EXPECT_EQ(At(p, 20, 14), 0u);
    EXPECT_EQ(At(p, 15, 15), 0u);
    EXPECT_EQ(At(p, 5, 5), 0u);
}

TEST_F(DeviceTest, TwoSidedStencilUsesTheCounterClockwiseStatesForThoseFaces) {
    Create();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);        // clockwise: 1
    device->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECR);    // counter-clockwise: 255
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    const D3DCOLOR w = 0xFFFFFFFF;
    // In screen space with y pointing down, this triangle runs clockwise and the next one
    // counter-clockwise.
    XyzrhwColor cw[3] = {{0, 0, 0.5f, 1, w}, {24, 0, 0.5f, 1, w}, {0, 24, 0.5f, 1, w}};
    XyzrhwColor ccw[3] = {{30, 0, 0.5f, 1, w}, {30, 24, 0.5f, 1, w}, {54, 0, 0.5f, 1, w}};
    device->BeginScene();
    device->SetFVF(kXyzrhwColor);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof cw[0]);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof ccw[0]);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // Two-sided mode is turned off so that both check rectangles test with one set of stencil
    // states.
    device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    // The green pass hits only stencil 1, inside the clockwise triangle. The blue pass hits only
    // 255, inside the counter-clockwise one; (34, 4) lies inside it.
    Rect(0, 0, 64, 24, D3DCOLOR_XRGB(0, 255, 0));
    device->SetRenderState(D3DRS_STENCILREF, 255);
    Rect(0, 0, 64, 24, D3DCOLOR_XRGB(0, 0, 255));
    device->EndScene();
    std::vector<DWORD> p = Read();
    EXPECT_EQ(At(p, 4, 4), 0x00FF00u);
    EXPECT_EQ(At(p, 34, 4), 0x0000FFu);
}

TEST_F(DeviceTest, LightingWithNoLightGivesEmissivePlusAmbient) {
    Create();
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // With no lights, the colour is emissive plus material ambient times this global ambient.
    device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(128, 255, 255));
    D3DMATERIAL9 m = {};
    // Worked result: red is 1.0 × 128/255, about 128. Green is 0.5 × 1.0, about 128. Blue is 0
    // plus emissive 0.25, about 64.
    m.Ambient = {1.0f, 0.5f, 0.0f, 1.0f};
    m.Emissive = {0.0f, 0.0f, 0.25f, 0.0f};
    m.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&m);
    const D3DCOLOR red = D3DCOLOR_XRGB(255, 0, 0);  // the diffuse colour, unused without lights
    XyzColor full[4] = {{-1, 1, 0.5f, red}, {1, 1, 0.5f, red}, {-1, -1, 0.5f, red}, {1, -1, 0.5f, red}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    device->SetFVF(kXyzColor);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, full, sizeof full[0]);
    device->EndScene();
    DWORD c = At(Read(), 20, 20);
    // A tolerance of 1 covers the 127.5 and 63.75 rounding either way.
    EXPECT_NEAR(static_cast<int>(c >> 16), 128, 1);
    EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 64, 1);
}
