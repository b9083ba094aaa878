#include <Vorn/Engine3D.h>

#include <gtest/gtest.h>

namespace {

// The smallest renderer: the base alone, every operation a no-op.
class NullRenderer : public Vorn::Engine3D {
public:
    long Create(HWND, int, int, int, int) override { return 0; }
    void Reshape(int, int) override {}
    void BeginDraw() override {}
    void EndDraw() override {}
    void View(void*) override {}
    void Light(LIGHT*) override {}
    void Materiel(MATERIEL*) override {}
    void* CreateVertexBuffer(void*, int, int, unsigned long, int) override { return nullptr; }
    void UpdateVertexBuffer(void*, void*, int, int) override {}
    void StreamSource(void*, int, unsigned long) override {}
    void DrawIndexedVertexBuffer(int, int, unsigned long) override {}
    void DrawVertexBuffer(int, unsigned long) override {}
    void DeleteVertexBuffer(void*) override {}
    void* CreateIndexBuffer(unsigned int*, int) override { return nullptr; }
    void BindIndexBuffer(void*) override {}
    void UnBindIndexBuffer() override {}
    void DeleteIndexBuffer(void*) override {}
    void* CreateTexture(char*) override { return nullptr; }
    void BindTexture(void*, int) override {}
    void ParamTex(int, int) override {}
    void TextureStageState(unsigned long, unsigned long) override {}
    void UnBindTexture() override {}
    void DeleteTexture(void*) override {}
    void CreateText(char*, int, int) override {}
    void Write(const char*, float, float) override {}
    void DeleteText() override {}
    void PushMatrix() override {}
    void PopMatrix() override {}
    void Rotatef(float, float, float, float) override {}
    void Translatef(float, float, float) override {}
    void Scalef(float, float, float) override {}
    void GetMatrix(float*, unsigned long) override {}
    void ClearColor(float, float, float) override {}
    void CullingMode(unsigned long) override {}
    void FillMode(unsigned long) override {}
    void Enable(unsigned long) override {}
    void Disable(unsigned long) override {}
    void BlendingFunc(unsigned long, unsigned long) override {}
    void AlphaFunc(unsigned long, float) override {}
    unsigned long ColorRGBA(float, float, float, float) override { return 0; }
    void Cube(float) override {}
    void Sphere(float, int, int) override {}
    void Torus(float, float, int, int) override {}
    void Teapot(float) override {}
    void FogFunc(unsigned long, int) override {}
    void FogFunc(unsigned long, float) override {}
    void FogFunc(unsigned long, float*) override {}
    void StencilFunc(unsigned long, unsigned long, unsigned long) override {}
    void StencilMask(unsigned long) override {}
    void StencilOp(unsigned long, unsigned long, unsigned long) override {}
    void Delete() override {}
    void ShaderCreateContext() override {}
    void ShaderDeleteContext() override {}
    void* ShaderCreateVSFromFile(char*) override { return nullptr; }
    void* ShaderCreatePSFromFile(char*) override { return nullptr; }
    void ShaderLoadProgram(void*) override {}
    void* ShaderCreateParam(void*, char*) override { return nullptr; }
    void ShaderDeleteParam(void*) override {}
    void ShaderSetTextureParameter(void*, void*) override {}
    void ShaderSetStateMatrixParameter(void*, unsigned long, unsigned long) override {}
    void ShaderSetParameter1fv(void*, const float*) override {}
    void ShaderSetParameter2fv(void*, const float*) override {}
    void ShaderSetParameter3fv(void*, const float*) override {}
    void ShaderSetParameter4fv(void*, const float*) override {}
    void ShaderBindVS(void*) override {}
    void ShaderUnBindVS() override {}
    void ShaderBindPS(void*) override {}
    void ShaderUnBindPS() override {}
    void ShaderDestroyProgram(void*) override {}
};

TEST(Engine3D, Defaults)
{
    NullRenderer r;
    EXPECT_EQ(r.GetSizeX(), 800);
    EXPECT_EQ(r.GetSizeY(), 600);
    EXPECT_EQ(r.hWnd, nullptr);
    EXPECT_EQ(r.fullScreen, 0);
    EXPECT_EQ(r.colorBits, 32);
    EXPECT_EQ(r.backGroundR + r.backGroundG + r.backGroundB, 0);
    EXPECT_EQ(r.fov, 90.0f);
    EXPECT_EQ(r.zNear, 0.1f);
    EXPECT_EQ(r.zFar, 1000.0f);
}

TEST(Engine3D, SettersStoreInArgumentOrder)
{
    NullRenderer r;
    r.SetBackGroundRBG(10, 20, 30);
    EXPECT_EQ(r.backGroundR, 10);
    EXPECT_EQ(r.backGroundG, 20);
    EXPECT_EQ(r.backGroundB, 30);
    r.SetProjection(60, 1, 500);
    EXPECT_EQ(r.fov, 60.0f);
    EXPECT_EQ(r.zNear, 1.0f);
    EXPECT_EQ(r.zFar, 500.0f);
}

TEST(Engine3D, CopyAndAssignmentCopyTheElevenFields)
{
    NullRenderer a;
    a.sizeX = 1;
    a.sizeY = 2;
    a.hWnd = reinterpret_cast<HWND>(0x1234);
    a.fullScreen = 3;
    a.colorBits = 16;
    a.SetBackGroundRBG(4, 5, 6);
    a.SetProjection(45, 2, 3);

    NullRenderer copied(a);
    NullRenderer assigned;
    Vorn::Engine3D& base = assigned;
    EXPECT_EQ(&(base = a), &base);
    for (const NullRenderer* r : {&copied, &assigned}) {
        EXPECT_EQ(r->sizeX, 1);
        EXPECT_EQ(r->sizeY, 2);
        EXPECT_EQ(r->hWnd, a.hWnd);
        EXPECT_EQ(r->fullScreen, 3);
        EXPECT_EQ(r->colorBits, 16);
        EXPECT_EQ(r->backGroundR, 4);
        EXPECT_EQ(r->backGroundG, 5);
        EXPECT_EQ(r->backGroundB, 6);
        EXPECT_EQ(r->fov, 45.0f);
        EXPECT_EQ(r->zNear, 2.0f);
        EXPECT_EQ(r->zFar, 3.0f);
    }
}

} // namespace
