#pragma once
#include <VornWin32/types.h>

struct LIGHT;
struct MATERIEL;

namespace Vorn {

// The abstract renderer. A back-end derives from it and overrides every
// operation; the application then drives it through this interface only.
//
// Life of a renderer:
//   construct; SetBackGroundRBG / SetProjection (optional);
//   Create(window, width, height, fullScreen, colorBits) -> 0 or E_FAIL;
//   per frame: BeginDraw, View, matrices, states, binds, draws, Write, EndDraw;
//   Reshape when the window changes size; delete resources; Delete; destroy.
//
// Resources come back as opaque handles (void*); null means failure and every
// deleting operation ignores null.
class Engine3D {
public:
    Engine3D();
    Engine3D(const Engine3D& other);
    Engine3D& operator=(const Engine3D& other);
    virtual ~Engine3D();

    // Stored as red, green, blue (0 to 255) despite the name.
    void SetBackGroundRBG(int red, int green, int blue);
    // Takes effect at the next Reshape (Create calls Reshape).
    void SetProjection(float fov, float nearPlane, float farPlane);
    int GetSizeX();
    int GetSizeY();

    // The operations, in their fixed table order.
    virtual long Create(HWND window, int width, int height, int fullScreen, int colorBits) = 0;
    virtual void Reshape(int width, int height) = 0;
    virtual void BeginDraw() = 0;
    virtual void EndDraw() = 0;
    virtual void View(void* camera) = 0;
    virtual void Light(LIGHT* light) = 0;
    virtual void Materiel(MATERIEL* material) = 0;
    virtual void* CreateVertexBuffer(void* data, int count, int size, unsigned long format,
                                     int dynamic) = 0;
    virtual void UpdateVertexBuffer(void* buffer, void* data, int count, int size) = 0;
    virtual void StreamSource(void* buffer, int stride, unsigned long format) = 0;
    virtual void DrawIndexedVertexBuffer(int vertexCount, int primitiveCount,
                                         unsigned long primitiveType) = 0;
    virtual void DrawVertexBuffer(int primitiveCount, unsigned long primitiveType) = 0;
    virtual void DeleteVertexBuffer(void* buffer) = 0;
    virtual void* CreateIndexBuffer(unsigned int* indices, int count) = 0;
    virtual void BindIndexBuffer(void* buffer) = 0;
    virtual void UnBindIndexBuffer() = 0;
    virtual void DeleteIndexBuffer(void* buffer) = 0;
    virtual void* CreateTexture(char* fileName) = 0;
    virtual void BindTexture(void* texture, int stage) = 0;
    virtual void ParamTex(int parameter, int value) = 0;
    virtual void TextureStageState(unsigned long parameter, unsigned long value) = 0;
    virtual void UnBindTexture() = 0;
    virtual void DeleteTexture(void* texture) = 0;
    virtual void CreateText(char* fontFile, int glyphCount, int firstChar) = 0;
    virtual void Write(const char* text, float x, float y) = 0;
    virtual void DeleteText() = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void Rotatef(float angle, float x, float y, float z) = 0;
    virtual void Translatef(float x, float y, float z) = 0;
    virtual void Scalef(float x, float y, float z) = 0;
    virtual void GetMatrix(float* destination, unsigned long id) = 0;
    virtual void ClearColor(float red, float green, float blue) = 0;
    virtual void CullingMode(unsigned long mode) = 0;
    virtual void FillMode(unsigned long mode) = 0;
    virtual void Enable(unsigned long state) = 0;
    virtual void Disable(unsigned long state) = 0;
    virtual void BlendingFunc(unsigned long source, unsigned long destination) = 0;
    virtual void AlphaFunc(unsigned long function, float reference) = 0;
    virtual unsigned long ColorRGBA(float red, float green, float blue, float alpha) = 0;
    virtual void Cube(float size) = 0;
    virtual void Sphere(float radius, int slices, int stacks) = 0;
    virtual void Torus(float innerRadius, float outerRadius, int sides, int rings) = 0;
    virtual void Teapot(float size) = 0;
    // Declared int, float, float*: the table order of the three overloads.
    virtual void FogFunc(unsigned long parameter, int value) = 0;
    virtual void FogFunc(unsigned long parameter, float value) = 0;
    virtual void FogFunc(unsigned long parameter, float* value) = 0;
    virtual void StencilFunc(unsigned long function, unsigned long reference,
                             unsigned long mask) = 0;
    virtual void StencilMask(unsigned long mask) = 0;
    virtual void StencilOp(unsigned long fail, unsigned long depthFail, unsigned long pass) = 0;
    virtual void Delete() = 0;
    virtual void ShaderCreateContext() = 0;
    virtual void ShaderDeleteContext() = 0;
    virtual void* ShaderCreateVSFromFile(char* fileName) = 0;
    virtual void* ShaderCreatePSFromFile(char* fileName) = 0;
    virtual void ShaderLoadProgram(void* program) = 0;
    virtual void* ShaderCreateParam(void* program, char* name) = 0;
    virtual void ShaderDeleteParam(void* parameter) = 0;
    virtual void ShaderSetTextureParameter(void* parameter, void* texture) = 0;
    virtual void ShaderSetStateMatrixParameter(void* parameter, unsigned long matrix,
                                               unsigned long transform) = 0;
    virtual void ShaderSetParameter1fv(void* parameter, const float* values) = 0;
    virtual void ShaderSetParameter2fv(void* parameter, const float* values) = 0;
    virtual void ShaderSetParameter3fv(void* parameter, const float* values) = 0;
    virtual void ShaderSetParameter4fv(void* parameter, const float* values) = 0;
    virtual void ShaderBindVS(void* program) = 0;
    virtual void ShaderUnBindVS() = 0;
    virtual void ShaderBindPS(void* program) = 0;
    virtual void ShaderUnBindPS() = 0;
    virtual void ShaderDestroyProgram(void* program) = 0;

    // Shared by every back-end; public so that applications and tests can
    // see what the renderer holds.
    int sizeX;
    int sizeY;
    HWND hWnd;
    int fullScreen;
    int colorBits;
    int backGroundR;
    int backGroundG;
    int backGroundB;
    float fov;
    float zNear;
    float zFar;
};

} // namespace Vorn
