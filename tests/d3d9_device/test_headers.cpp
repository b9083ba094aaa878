// The headers keep the published layouts and values that applications and
// files (shader bytecode, saved states) depend on.
#include <d3d9.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

static_assert(sizeof(D3DMATRIX) == 64, "matrix");
static_assert(offsetof(D3DMATRIX, _41) == 48 && offsetof(D3DMATRIX, _23) == 24, "row-major elements");
static_assert(sizeof(D3DCAPS9) == 304, "caps");
static_assert(offsetof(D3DCAPS9, DevCaps) == 28, "caps DevCaps");
static_assert(offsetof(D3DCAPS9, VertexShaderVersion) == 196, "caps shader versions");
static_assert(offsetof(D3DCAPS9, VS20Caps) == 248, "caps VS20Caps");
static_assert(sizeof(D3DLIGHT9) == 104, "light");
static_assert(offsetof(D3DLIGHT9, Position) == 52 && offsetof(D3DLIGHT9, Range) == 76, "light fields");
static_assert(sizeof(D3DMATERIAL9) == 68, "material");
static_assert(sizeof(D3DVIEWPORT9) == 24, "viewport");
static_assert(sizeof(D3DSURFACE_DESC) == 32, "surface desc");
static_assert(sizeof(D3DVERTEXBUFFER_DESC) == 24 && sizeof(D3DINDEXBUFFER_DESC) == 20, "buffer descs");
static_assert(sizeof(D3DDISPLAYMODE) == 16, "display mode");
static_assert(offsetof(D3DPRESENT_PARAMETERS, hDeviceWindow) == 32, "present parameters window");
static_assert(offsetof(D3DPRESENT_PARAMETERS, PresentationInterval) ==
                  offsetof(D3DPRESENT_PARAMETERS, hDeviceWindow) + sizeof(HWND) + 20, "present parameters tail");
static_assert(sizeof(D3DVERTEXELEMENT9) == 8, "vertex element");
static_assert(sizeof(D3DLOCKED_RECT) == 2 * sizeof(void*), "locked rect");
static_assert(sizeof(GUID) == 16, "guid");

TEST(D3D9Headers, PublishedValues) {
    EXPECT_EQ(D3D_SDK_VERSION, 32);
    EXPECT_EQ(static_cast<uint32_t>(D3DERR_INVALIDCALL), 0x8876086Cu);
    EXPECT_EQ(static_cast<uint32_t>(D3DERR_NOTAVAILABLE), 0x8876086Au);
    EXPECT_EQ(static_cast<uint32_t>(D3DERR_OUTOFVIDEOMEMORY), 0x8876017Cu);
    EXPECT_EQ(static_cast<uint32_t>(D3DERR_DEVICELOST), 0x88760868u);
    EXPECT_EQ(static_cast<uint32_t>(E_OUTOFMEMORY), 0x8007000Eu);
    EXPECT_EQ(D3DCOLOR_ARGB(0x11, 0x22, 0x33, 0x44), 0x11223344u);
    EXPECT_EQ(D3DCOLOR_XRGB(1, 2, 3), 0xFF010203u);
    EXPECT_EQ(D3DCOLOR_RGBA(1, 2, 3, 4), 0x04010203u);
    EXPECT_EQ(D3DCOLOR_COLORVALUE(1.0f, 0.0f, 1.0f, 0.0f), 0x00FF00FFu);
    EXPECT_EQ(D3DFMT_DXT1, 0x31545844);
    EXPECT_EQ(D3DFMT_DXT5, 0x35545844);
    EXPECT_EQ(D3DFVF_TEXCOORDSIZE1(0), 0x30000u);
    EXPECT_EQ(D3DFVF_TEXCOORDSIZE4(1), 0x80000u);
    EXPECT_EQ(D3DTS_WORLD, 256);
    EXPECT_EQ(D3DRS_BLENDOPALPHA, 209);
    EXPECT_EQ(D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0x10000);
    EXPECT_EQ(D3DVS_VERSION(2, 0), 0xFFFE0200u);
    EXPECT_EQ(D3DPS_VERSION(3, 0), 0xFFFF0300u);
    EXPECT_EQ(IID_IDirect3DDevice9.Data1, 0xd0223b96u);
    EXPECT_FALSE(IsEqualGUID(IID_IDirect3DTexture9, IID_IDirect3DBaseTexture9));
}

#include <dlfcn.h>

// The published functions are found by their C names in the libraries that
// hold them, as a program that declares one itself or looks it up would.
TEST(PublishedNames, EntryPointsAreFoundByTheirCNames) {
    const struct {
        const char* library;
        std::vector<const char*> names;
    } libraries[] = {
        {"libVorn_D3D.so", {"Direct3DCreate9", "Direct3DCreate8"}},
        {"libVorn_Platform.so",
         {"MessageBoxA", "GetDC", "ChoosePixelFormat", "SwapBuffers", "wglCreateContext", "wglMakeCurrent",
          "wglGetCurrentContext", "wglGetProcAddress", "ChangeDisplaySettingsA"}},
    };
    for (const auto& library : libraries) {
        void* handle = dlopen(library.library, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr) << library.library << " is not loaded: " << dlerror();
        for (const char* name : library.names)
            EXPECT_NE(dlsym(handle, name), nullptr) << name << " in " << library.library;
        dlclose(handle);
    }
}
