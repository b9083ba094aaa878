/// \file
/// Vorn::Direct3D::Renderer, the Direct3D renderer written once over a face.
#pragma once
#include <Vorn/Direct3D/CgPrograms.h>
#include <Vorn/Direct3D/IndexBuffers.h>
#include <Vorn/Direct3D/Text.h>
#include <Vorn/Direct3D/Textures.h>
#include <Vorn/Direct3D/VertexBuffers.h>
#include <Vorn/Engine3D.h>

namespace Vorn {
namespace Direct3D {

/// A Direct3D renderer on a Face: Direct3D and D3DX of that version on the
/// application's window. Direct3D9 and Direct3D8 are this renderer on Face9
/// and Face8.
///
/// Differences from the OpenGL back-end that show:
///  - View sets the view transform only; the model operations act on a matrix
///    stack whose top is the world transform, so they keep working across View;
///  - AlphaFunc takes its reference in 0..255, not 0..1;
///  - the shapes are D3DX meshes made on the first call of each (which draws
///    nothing) and drawn, with those first dimensions, by every later call;
///  - ColorRGBA packs alpha, red, green, blue from the high byte down;
///  - an unknown Enable, Disable, CullingMode or FillMode code shows a message.
///
/// Copies share one device: only one of them may call Delete.
template <class Face>
class Renderer : public Vorn::Engine3D {
public:
    /// No device until Create.
    Renderer();
    /// Copies the interface pointers without adding a reference: both then share one device.
    Renderer(const Renderer& other) = default;
    /// Copies the interface pointers without adding a reference: both then share one device.
    Renderer& operator=(const Renderer& other) = default;
    /// Leaves the device to Delete; each manager warns about what is still alive.
    ~Renderer() override;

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

    /// The Direct3D object of Create; null before it and after Delete.
    typename Face::Direct3D* d3d;
    /// The device of Create, through which states and pixels can be read back;
    /// null before Create and after Delete.
    typename Face::Device* device;
    IndexBuffers<Face> indexBuffers;   ///< this renderer's index buffers
    VertexBuffers<Face> vertexBuffers; ///< this renderer's vertex buffers
    Textures<Face> textures;           ///< this renderer's textures
    Text<Face> text;                   ///< the font of CreateText
    CgPrograms<Face> shaders;          ///< this renderer's Cg programs
    /// The model transforms; its top is the world transform.
    typename Face::MatrixStack* matrixStack;
    ///@{
    /// Mesh of a shape, made by its first call; null until then and after Delete.
    typename Face::Mesh* sphereMesh;
    typename Face::Mesh* torusMesh;
    typename Face::Mesh* teapotMesh;
    typename Face::Mesh* boxMesh;
    ///@}

private:
    // The world transform follows the top of the stack.
    void SetWorldFromStack();
};

} // namespace Direct3D
} // namespace Vorn
