/// \file
/// Vorn::TraceRenderer, the renderer that records every call it forwards.
#pragma once
#include <Vorn/Engine3D.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorn {

/// An Engine3D that forwards every operation to another one and writes each
/// call, with its arguments and results, to a trace.
///
/// The operations behave as the wrapped renderer's; the wrapper's public fields
/// follow the wrapped renderer's after each call, and fields the application
/// changes reach it before the next one.
class TraceRenderer : public Engine3D {
public:
    /// Records into a file; backEnd names the wrapped renderer in the header
    /// (empty: its class name). A file that cannot be opened leaves Good() false.
    TraceRenderer(Engine3D& inner, const std::string& path, const std::string& backEnd = "");
    /// Records into memory, appended to *out.
    TraceRenderer(Engine3D& inner, std::vector<uint8_t>* out, const std::string& backEnd = "");
    /// Finishes the trace if Finish has not.
    ~TraceRenderer() override;
    /// Not copyable: one wrapper writes one trace.
    TraceRenderer(const TraceRenderer&) = delete;
    /// Not copyable: one wrapper writes one trace.
    TraceRenderer& operator=(const TraceRenderer&) = delete;

    /// Writes the end mark and closes the output; later calls still forward
    /// but are no longer recorded. Idempotent.
    void Finish();
    /// False once the output could not be opened or written; Error() says why.
    bool Good() const { return error_.empty(); }
    /// Why recording stopped; empty while Good().
    const std::string& Error() const { return error_; }
    /// The wrapped renderer.
    Engine3D& Inner() { return inner_; }
    /// Handles passed in that the wrapper did not hand out (recorded as null).
    int UnknownHandles() const { return unknownHandles_; }
    /// EndDraw calls recorded so far.
    int Frames() const { return frames_; }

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

private:
    struct Fields {
        int values[7];
        float floats[3];
    };
    struct Handle {
        uint32_t id;
        char kind;
    };

    void Start(const std::string& backEnd);
    // Before an operation: hands fields the application changed to the
    // wrapped renderer, and records them.
    void SyncIn();
    // After it: the wrapper shows what the wrapped renderer now holds.
    void SyncOut();
    void Begin(uint8_t op);
    void End();
    void PutByte(uint8_t b) { buffer_.push_back(b); }
    void PutVarint(uint64_t v);
    void PutInt(int64_t v);
    void PutFloat(float f);
    void PutData(const void* data, size_t size);
    void PutString(const char* text);
    void PutFile(const char* fileName);
    void PutHandle(void* handle, char kind);
    void PutNewHandle(void* handle, char kind);
    void Forget(void* handle, char kind);
    void Flush(bool sync);
    void Fail(const std::string& why);
    static Fields Read(const Engine3D& renderer);

    Engine3D& inner_;
    std::FILE* file_ = nullptr;
    std::vector<uint8_t>* memory_ = nullptr;
    bool recording_ = true;
    std::string error_;
    std::vector<uint8_t> buffer_;
    size_t recordStart_ = 0;
    uint64_t records_ = 0;
    int frames_ = 0;
    Fields recorded_{};
    std::unordered_map<void*, Handle> handles_;
    uint32_t nextId_ = 1;
    int unknownHandles_ = 0;
    struct FileKey {
        uint64_t hash;
        uint64_t size;
        bool operator==(const FileKey& o) const { return hash == o.hash && size == o.size; }
    };
    struct FileKeyHash {
        size_t operator()(const FileKey& k) const { return size_t(k.hash ^ (k.size * 31)); }
    };
    std::unordered_map<FileKey, uint32_t, FileKeyHash> files_;
};

} // namespace Vorn
