// D3DX 9 and 8 are two libraries, as the system has them, both loaded here
// (each back-end links its own). A program that looks a function up by its
// published C name finds it in the library of its version, and only there
// when the other version has no such function.
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <gtest/gtest.h>

#include <vector>

namespace {

#ifdef _WIN32
void* Open(const char* file) { return LoadLibraryA(file); }
void* Find(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void Close(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
#else
void* Open(const char* file) { return dlopen(file, RTLD_NOW); }
void* Find(void* library, const char* name) { return dlsym(library, name); }
void Close(void* library) { dlclose(library); }
#endif

TEST(PublishedNames, D3DXEntryPointsAreFoundByTheirCNames)
{
    // What both versions publish: the math, the matrix stack, the buffer, and
    // the device calls, each library's on its own Direct3D.
    const std::vector<const char*> both = {
        "D3DXMatrixMultiply", "D3DXMatrixLookAtLH", "D3DXVec3TransformCoord", "D3DXQuaternionSlerp",
        "D3DXCreateMatrixStack", "D3DXCreateBuffer", "D3DXGetFVFVertexSize", "D3DXGetImageInfoFromFileA",
        "D3DXCreateTextureFromFileA", "D3DXCreateTextureFromFileExA", "D3DXCreateSprite", "D3DXCreateMeshFVF",
        "D3DXCreateBox", "D3DXCreateSphere", "D3DXCreateTorus", "D3DXCreateTeapot"};
    // D3DX 9's alone: D3DX 8 has no such function, or one of another form.
    const std::vector<const char*> nineOnly = {"D3DXDeclaratorFromFVF", "D3DXCreateTextureFromFileInMemory",
                                               "D3DXCreateTextureFromFileInMemoryEx",
                                               "D3DXGetImageInfoFromFileInMemory"};
    const struct {
        const char* library;
        bool hasNineOnly;
    } versions[] = {{VORN_D3DX9_FILE, true}, {VORN_D3DX8_FILE, false}};
    for (const auto& version : versions) {
        void* library = Open(version.library);
        ASSERT_NE(library, nullptr) << version.library;
        for (const char* name : both)
            EXPECT_NE(Find(library, name), nullptr) << name << " in " << version.library;
        for (const char* name : nineOnly)
            EXPECT_EQ(Find(library, name) != nullptr, version.hasNineOnly) << name << " in " << version.library;
        Close(library);
    }
}

} // namespace
