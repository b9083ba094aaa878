// A renderer that draws nothing and writes down every call it gets, with the
// data behind its pointers; handles are numbered in the order it made them, so
// two logs compare equal when the same calls reached them.
#pragma once
#include <Vorn/Engine3D.h>

#include <cstdio>
#include <fstream>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace VornTest {

class CallLog : public Vorn::Engine3D {
public:
    std::vector<std::string> lines;

    long Create(HWND, int w, int h, int f, int b) override { return Log("Create", w, h, f, b), 0; }
    void Reshape(int w, int h) override { Log("Reshape", w, h); }
    void BeginDraw() override { Log("BeginDraw", Fields()); }
    void EndDraw() override { Log("EndDraw"); }
    void View(void* c) override { Log("View", Floats(static_cast<float*>(c), 9)); }
    void Light(LIGHT* l) override { Log("Light", Bytes(l, sizeof(LIGHT))); }
    void Materiel(MATERIEL* m) override { Log("Materiel", Bytes(m, sizeof(MATERIEL))); }
    void* CreateVertexBuffer(void* d, int n, int s, unsigned long f, int dy) override
    {
        return Make("CreateVertexBuffer", Bytes(d, size_t(n) * s), n, s, f, dy);
    }
    void UpdateVertexBuffer(void* b, void* d, int n, int s) override
    {
        Log("UpdateVertexBuffer", Name(b), Bytes(d, size_t(n) * s), n, s);
    }
    void StreamSource(void* b, int s, unsigned long f) override { Log("StreamSource", Name(b), s, f); }
    void DrawIndexedVertexBuffer(int v, int p, unsigned long t) override { Log("DrawIndexed", v, p, t); }
    void DrawVertexBuffer(int p, unsigned long t) override { Log("Draw", p, t); }
    void DeleteVertexBuffer(void* b) override { Log("DeleteVertexBuffer", Name(b)); }
    void* CreateIndexBuffer(unsigned int* i, int n) override
    {
        return Make("CreateIndexBuffer", Bytes(i, size_t(n) * 4), n);
    }
    void BindIndexBuffer(void* b) override { Log("BindIndexBuffer", Name(b)); }
    void UnBindIndexBuffer() override { Log("UnBindIndexBuffer"); }
    void DeleteIndexBuffer(void* b) override { Log("DeleteIndexBuffer", Name(b)); }
    void* CreateTexture(char* f) override { return Make("CreateTexture", File(f)); }
    void BindTexture(void* t, int s) override { Log("BindTexture", Name(t), s); }
    void ParamTex(int p, int v) override { Log("ParamTex", p, v); }
    void TextureStageState(unsigned long p, unsigned long v) override { Log("TSS", p, v); }
    void UnBindTexture() override { Log("UnBindTexture"); }
    void DeleteTexture(void* t) override { Log("DeleteTexture", Name(t)); }
    void CreateText(char* f, int n, int c) override { Log("CreateText", File(f), n, c); }
    void Write(const char* t, float x, float y) override { Log("Write", t ? t : "(null)", x, y); }
    void DeleteText() override { Log("DeleteText"); }
    void PushMatrix() override { Log("PushMatrix"); }
    void PopMatrix() override { Log("PopMatrix"); }
    void Rotatef(float a, float x, float y, float z) override { Log("Rotatef", a, x, y, z); }
    void Translatef(float x, float y, float z) override { Log("Translatef", x, y, z); }
    void Scalef(float x, float y, float z) override { Log("Scalef", x, y, z); }
    void GetMatrix(float* d, unsigned long id) override
    {
        for (int i = 0; i < 16; ++i)
            d[i] = float(i) + float(id) / 4;
        Log("GetMatrix", id);
    }
    void ClearColor(float r, float g, float b) override { Log("ClearColor", r, g, b); }
    void CullingMode(unsigned long m) override { Log("CullingMode", m); }
    void FillMode(unsigned long m) override { Log("FillMode", m); }
    void Enable(unsigned long s) override { Log("Enable", s); }
    void Disable(unsigned long s) override { Log("Disable", s); }
    void BlendingFunc(unsigned long s, unsigned long d) override { Log("BlendingFunc", s, d); }
    void AlphaFunc(unsigned long f, float r) override { Log("AlphaFunc", f, r); }
    unsigned long ColorRGBA(float r, float g, float b, float a) override
    {
        Log("ColorRGBA", r, g, b, a);
        return 0xA1B2C3D4ul;
    }
    void Cube(float s) override { Log("Cube", s); }
    void Sphere(float r, int a, int b) override { Log("Sphere", r, a, b); }
    void Torus(float i, float o, int s, int r) override { Log("Torus", i, o, s, r); }
    void Teapot(float s) override { Log("Teapot", s); }
    void FogFunc(unsigned long p, int v) override { Log("FogInt", p, v); }
    void FogFunc(unsigned long p, float v) override { Log("FogFloat", p, v); }
    void FogFunc(unsigned long p, float* v) override { Log("FogFloats", p, p == 0 ? Floats(v, 4) : ""); }
    void StencilFunc(unsigned long f, unsigned long r, unsigned long m) override { Log("StencilFunc", f, r, m); }
    void StencilMask(unsigned long m) override { Log("StencilMask", m); }
    void StencilOp(unsigned long a, unsigned long b, unsigned long c) override { Log("StencilOp", a, b, c); }
    void Delete() override { Log("Delete"); }
    void ShaderCreateContext() override { Log("ShaderCreateContext"); }
    void ShaderDeleteContext() override { Log("ShaderDeleteContext"); }
    void* ShaderCreateVSFromFile(char* f) override { return Make("VS", File(f)); }
    void* ShaderCreatePSFromFile(char* f) override { return Make("PS", File(f)); }
    void ShaderLoadProgram(void* p) override { Log("Load", Name(p)); }
    void* ShaderCreateParam(void* p, char* n) override { return Make("Param", Name(p), n); }
    void ShaderDeleteParam(void* p) override { Log("DeleteParam", Name(p)); }
    void ShaderSetTextureParameter(void* p, void* t) override { Log("SetTex", Name(p), Name(t)); }
    void ShaderSetStateMatrixParameter(void* p, unsigned long m, unsigned long t) override
    {
        Log("SetMatrix", Name(p), m, t);
    }
    void ShaderSetParameter1fv(void* p, const float* v) override { Log("Set1", Name(p), Floats(v, 1)); }
    void ShaderSetParameter2fv(void* p, const float* v) override { Log("Set2", Name(p), Floats(v, 2)); }
    void ShaderSetParameter3fv(void* p, const float* v) override { Log("Set3", Name(p), Floats(v, 3)); }
    void ShaderSetParameter4fv(void* p, const float* v) override { Log("Set4", Name(p), Floats(v, 4)); }
    void ShaderBindVS(void* p) override { Log("BindVS", Name(p)); }
    void ShaderUnBindVS() override { Log("UnBindVS"); }
    void ShaderBindPS(void* p) override { Log("BindPS", Name(p)); }
    void ShaderUnBindPS() override { Log("UnBindPS"); }
    void ShaderDestroyProgram(void* p) override { Log("Destroy", Name(p)); }

private:
    template <typename... A>
    void Log(const char* op, const A&... args)
    {
        std::ostringstream line;
        line << op;
        ((line << ' ' << args), ...);
        lines.push_back(line.str());
    }
    template <typename... A>
    void* Make(const char* op, const A&... args)
    {
        Log(op, args...);
        // Distinct, stable pointers: cells of a list that never moves.
        cells_.push_back(int(cells_.size()) + 1);
        void* h = &cells_.back();
        names_[h] = "h" + std::to_string(cells_.size());
        lines.back() += " -> " + names_[h];
        return h;
    }
    std::string Name(void* h) const
    {
        auto found = names_.find(h);
        return h ? (found == names_.end() ? "foreign" : found->second) : "null";
    }
    std::string Fields() const
    {
        std::ostringstream s;
        s << sizeX << ',' << sizeY << ',' << backGroundR << ',' << backGroundG << ','
          << backGroundB << ',' << fov << ',' << zNear << ',' << zFar;
        return s.str();
    }
    static std::string Floats(const float* v, int n)
    {
        if (!v)
            return "(null)";
        std::ostringstream s;
        for (int i = 0; i < n; ++i)
            s << (i ? "," : "") << v[i];
        return s.str();
    }
    static std::string Bytes(const void* p, size_t n)
    {
        if (!p)
            return "(null)";
        std::string s;
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            char h[3];
            std::snprintf(h, sizeof h, "%02x", b[i]);
            s += h;
        }
        return s;
    }
    // A file is known by its name's last part and its contents.
    static std::string File(const char* path)
    {
        if (!path)
            return "(null)";
        std::string p = path;
        std::ifstream in(p, std::ios::binary);
        std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return p.substr(p.find_last_of("/\\") + 1) + (in ? "=" + contents : " missing");
    }
    std::list<int> cells_;
    std::map<void*, std::string> names_;
};

} // namespace VornTest
