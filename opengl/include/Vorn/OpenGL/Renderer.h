/// \file
/// The OpenGL renderer class.
#pragma once
#include <Vorn/Engine3D.h>
#include <Vorn/OpenGL/IndexBufferGL.h>
#include <Vorn/OpenGL/TextGL.h>
#include <Vorn/OpenGL/TextureGL.h>
#include <Vorn/OpenGL/VertexBufferGL.h>
#include <Vorn/OpenGL/VornCgGL.h>

/// The OpenGL renderer: OpenGL 1.x with ARB extensions, GLU and GLUT, on a WGL
/// context made on the application's window.
///
/// Differences from the other back-ends that show:
///  - the background fields reach GL only in Create and ClearColor;
///  - matrix operations act on the current GL matrix: View resets the
///    model-view matrix, and before the first View they act on the projection;
///  - ColorRGBA packs alpha, blue, green, red from the high byte down;
///  - unknown Enable and Disable codes are ignored without a message.
///
/// Copies share one context: only one of them may call Delete.
class OpenGL : public Vorn::Engine3D {
public:
    /// No context until Create.
    OpenGL();
    /// Copies every field: both then draw on the same context.
    OpenGL(const OpenGL& other);
    /// Copies every field: both then draw on the same context.
    OpenGL& operator=(const OpenGL& other);
    /// Leaves the context to Delete; each manager warns about what is still alive.
    ~OpenGL() override;

    long Create(HWND window, int width, int height, int fullScreen, int colorBits) override;
    void Reshape(int width, int height) override;
    void BeginDraw() override;
    void EndDraw() override;
    void View(void* camera) override;
    void Light(LIGHT* light) override;
    void Materiel(MATERIEL* material) override;
    void* CreateVertexBuffer(void* data, int count, int size, unsigned long format,
                             int dynamic) override;
    void UpdateVertexBuffer(void* buffer, void* data, int count, int size) override;
    void StreamSource(void* buffer, int stride, unsigned long format) override;
    void DrawIndexedVertexBuffer(int vertexCount, int primitiveCount,
                                 unsigned long primitiveType) override;
    void DrawVertexBuffer(int primitiveCount, unsigned long primitiveType) override;
    void DeleteVertexBuffer(void* buffer) override;
    void* CreateIndexBuffer(unsigned int* indices, int count) override;
    void BindIndexBuffer(void* buffer) override;
    void UnBindIndexBuffer() override;
    void DeleteIndexBuffer(void* buffer) override;
    void* CreateTexture(char* fileName) override;
    void BindTexture(void* texture, int stage) override;
    void ParamTex(int parameter, int value) override;
    void TextureStageState(unsigned long parameter, unsigned long value) override;
    void UnBindTexture() override;
    void DeleteTexture(void* texture) override;
    void CreateText(char* fontFile, int glyphCount, int firstChar) override;
    void Write(const char* text, float x, float y) override;
    void DeleteText() override;
    void PushMatrix() override;
    void PopMatrix() override;
    void Rotatef(float angle, float x, float y, float z) override;
    void Translatef(float x, float y, float z) override;
    void Scalef(float x, float y, float z) override;
    void GetMatrix(float* destination, unsigned long id) override;
    void ClearColor(float red, float green, float blue) override;
    void CullingMode(unsigned long mode) override;
    void FillMode(unsigned long mode) override;
    void Enable(unsigned long state) override;
    void Disable(unsigned long state) override;
    void BlendingFunc(unsigned long source, unsigned long destination) override;
    void AlphaFunc(unsigned long function, float reference) override;
    unsigned long ColorRGBA(float red, float green, float blue, float alpha) override;
    void Cube(float size) override;
    void Sphere(float radius, int slices, int stacks) override;
    void Torus(float innerRadius, float outerRadius, int sides, int rings) override;
    void Teapot(float size) override;
    /// The fog operations by their named codes, as Vorn::Engine3D has them.
    using Vorn::Engine3D::FogFunc;
    void FogFunc(unsigned long parameter, int value) override;
    void FogFunc(unsigned long parameter, float value) override;
    void FogFunc(unsigned long parameter, float* value) override;
    void StencilFunc(unsigned long function, unsigned long reference, unsigned long mask) override;
    void StencilMask(unsigned long mask) override;
    void StencilOp(unsigned long fail, unsigned long depthFail, unsigned long pass) override;
    void Delete() override;
    void ShaderCreateContext() override;
    void ShaderDeleteContext() override;
    void* ShaderCreateVSFromFile(char* fileName) override;
    void* ShaderCreatePSFromFile(char* fileName) override;
    void ShaderLoadProgram(void* program) override;
    void* ShaderCreateParam(void* program, char* name) override;
    void ShaderDeleteParam(void* parameter) override;
    void ShaderSetTextureParameter(void* parameter, void* texture) override;
    void ShaderSetStateMatrixParameter(void* parameter, unsigned long matrix,
                                       unsigned long transform) override;
    void ShaderSetParameter1fv(void* parameter, const float* values) override;
    void ShaderSetParameter2fv(void* parameter, const float* values) override;
    void ShaderSetParameter3fv(void* parameter, const float* values) override;
    void ShaderSetParameter4fv(void* parameter, const float* values) override;
    void ShaderBindVS(void* program) override;
    void ShaderUnBindVS() override;
    void ShaderBindPS(void* program) override;
    void ShaderUnBindPS() override;
    void ShaderDestroyProgram(void* program) override;

    HDC hDC = nullptr;          ///< device context of the window, from Create
    HGLRC hRC = nullptr;        ///< the GL context of Create; null once deleted
    IndexBufferGL indexBuffers; ///< this renderer's index buffers
    TextureGL textures;         ///< this renderer's textures
    TextGL text;                ///< the font of CreateText
    VornCgGL shaders;           ///< this renderer's Cg programs

private:
    long SetupPixelFormat(HDC dc);
    void FullSreen();
};
