// A window and a bare Direct3D device on it, for either face of the device
// core. Include it after <d3d9.h> or <d3d8.h> (the two never meet in one
// unit). `Face` gives:
//   Direct3D, Device, Parameters           the face's interfaces and D3DPRESENT_PARAMETERS
//   Direct3D* Create()                     Direct3DCreate9 / Direct3DCreate8
//   const char* kWindowTitle
//   void PresentWithoutWaiting(Parameters&) the face's way to present at once
//   std::vector<DWORD> Read(Device*, int width, int height)
//                                          the back buffer, raw values, top row first
#pragma once
#include <Vorn/Platform.h>
#include <gtest/gtest.h>

#include <vector>

namespace VornTest {

template <class Face>
class FaceDeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        window = Vorn::Platform::CreateAppWindow(Face::kWindowTitle, kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        d3d = Face::Create();
        ASSERT_NE(d3d, nullptr);
    }

    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        if (window) Vorn::Platform::DestroyAppWindow(window);
    }

    typename Face::Parameters Params(D3DFORMAT format = D3DFMT_X8R8G8B8, D3DFORMAT depth = D3DFMT_D24S8) {
        typename Face::Parameters pp = {};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = format;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = depth;
        Face::PresentWithoutWaiting(pp);
        return pp;
    }

    void Create(D3DFORMAT format = D3DFMT_X8R8G8B8, D3DFORMAT depth = D3DFMT_D24S8) {
        typename Face::Parameters pp = Params(format, depth);
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &pp, &device),
                  D3D_OK);
        ASSERT_NE(device, nullptr);
        // Plain colours: no lighting, no culling unless a test asks.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
    }

    // The back buffer (A8R8G8B8 values, or 5-6-5 words), top row first.
    std::vector<DWORD> Read() { return Face::Read(device, kWidth, kHeight); }

    static DWORD Rgb(DWORD argb) { return argb & 0x00FFFFFF; }
    static DWORD At(const std::vector<DWORD>& p, int x, int y, int width = kWidth) {
        return Rgb(p[static_cast<size_t>(y) * width + x]);
    }

    HWND window = nullptr;
    typename Face::Direct3D* d3d = nullptr;
    typename Face::Device* device = nullptr;
};

} // namespace VornTest
