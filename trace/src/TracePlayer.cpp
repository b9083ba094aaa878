#include <Vorn/Trace/TracePlayer.h>

#include "Format.h"

#include <Vorn/Core/VertexFormat.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <map>
#include <set>

namespace Vorn {

using namespace TraceFormat;

namespace {

// Largest vertex or index data the player makes up for a call that had none.
constexpr long long kMaxMadeUp = 64ll << 20;

// Bytes one vertex of a format takes as either family reads it: OpenGL one
// set per flag, Direct3D the set count of the FVF.
long long VertexBytes(unsigned long format)
{
    const long long gl = NaturalStride(format);
    const unsigned long fvf = FormatToFVF(format);
    const long long d3d = PositionSize(format) + (format & VERTEX_NORMAL ? 12 : 0) +
                          (format & VERTEX_DIFFUSE ? 4 : 0) +
                          8ll * ((fvf >> FVF_TEXCOUNT_SHIFT) & 0xF);
    return std::max(gl, d3d);
}

std::string SafeName(const std::string& name)
{
    size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.empty() || base == "." || base == "..")
        base = "file";
    return base;
}

} // namespace

TracePlayer::TracePlayer(const Trace& trace) : trace_(trace) {}

TracePlayer::~TracePlayer()
{
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string TracePlayer::PathOf(uint32_t file, const std::string& name)
{
    namespace fs = std::filesystem;
    if (folder_.empty()) {
        // A folder of our own: made here, never one found already there, and
        // open to its owner alone.
        std::error_code ec;
        const fs::path temp = fs::temp_directory_path(ec);
        std::random_device random;
        for (int attempt = 0; attempt < 100 && folder_.empty() && !ec; ++attempt) {
            char name[32];
            std::snprintf(name, sizeof name, "vorn-replay-%08x", static_cast<unsigned>(random()));
            const fs::path candidate = temp / name;
            if (fs::create_directory(candidate, ec)) {
                fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, ec);
                folder_ = candidate.string();
            }
        }
        if (folder_.empty()) {
            error_ = "cannot make a folder for the trace's files";
            return "";
        }
    }
    // Files keep their own names (the loaders go by extension), one folder
    // per content; a file that could not be read when recording stays absent.
    fs::path dir = fs::path(folder_) / (file ? std::to_string(file) : "absent");
    fs::path path = dir / SafeName(name);
    if (file && !written_.count(path.string())) {
        const std::vector<uint8_t>* contents = trace_.File(file);
        std::error_code ec;
        fs::create_directories(dir, ec);
        std::FILE* f = std::fopen(path.string().c_str(), "wb");
        bool ok = f && contents &&
                  std::fwrite(contents->data(), 1, contents->size(), f) == contents->size();
        if (f && std::fclose(f) != 0)
            ok = false;
        if (!ok) {
            error_ = "cannot write " + path.string();
            return "";
        }
        written_.insert(path.string());
    }
    return path.string();
}

bool TracePlayer::Play(Engine3D& target, HWND window, const std::function<void(int)>& onFrame)
{
    differences_ = Differences();
    error_.clear();
    std::vector<void*> handles(1, nullptr);
    auto handle = [&](long long id) -> void* {
        return id > 0 && size_t(id) < handles.size() ? handles[size_t(id)] : nullptr;
    };
    auto made = [&](const TraceCall& c, void* h) {
        if (c.result != 0) {
            handles.resize(std::max(handles.size(), size_t(c.result) + 1), nullptr);
            handles[size_t(c.result)] = h;
        }
        if ((h == nullptr) != (c.result == 0))
            ++differences_.handles;
    };
    // What draws may read: bytes of each vertex buffer, indices of each index
    // buffer, and what is bound.
    std::map<long long, long long> vertexBytes;
    std::map<long long, std::pair<const uint8_t*, long long>> indices;
    long long stream = 0, boundIndices = 0;
    int stride = 0;
    unsigned long streamFormat = 0;
    bool created = false;
    int frame = 0;
    std::vector<uint8_t> scratch;

    auto vertexData = [&](const TraceCall& c, long long bytes) -> void* {
        if (c.hasData) {
            scratch.assign(c.data, c.data + c.dataSize);
            return scratch.empty() ? static_cast<void*>(&scratch) : scratch.data();
        }
        scratch.assign(size_t(bytes), 0);
        return scratch.data();
    };
    auto readable = [&](long long vertices) {
        auto vb = vertexBytes.find(stream);
        if (stream == 0 || vb == vertexBytes.end() || stride < 0)
            return false;
        return vertices <= 0 ||
               (vertices - 1) * stride + VertexBytes(streamFormat) <= vb->second;
    };

    for (size_t i = 0; i < trace_.Calls(); ++i) {
        const TraceCall c = trace_.Call(i);
        const long long* n = c.ints;
        const float* f = c.floats;
        if (c.op == OP_HEADER || c.op == OP_FILE || c.op == OP_END)
            continue;
        if (c.op == OP_FIELDS) {
            target.sizeX = int(n[0]);
            target.sizeY = int(n[1]);
            target.fullScreen = int(n[2]);
            target.colorBits = int(n[3]);
            target.backGroundR = int(n[4]);
            target.backGroundG = int(n[5]);
            target.backGroundB = int(n[6]);
            target.fov = f[0];
            target.zNear = f[1];
            target.zFar = f[2];
            continue;
        }
        // Without a context or device only the colour packing means anything.
        if (!created && c.op != OP_CREATE && c.op != OP_COLOR_RGBA) {
            ++differences_.skipped;
            continue;
        }
        switch (c.op) {
        case OP_CREATE: {
            long r = target.Create(window, int(n[0]), int(n[1]), int(n[2]), int(n[3]));
            if ((r == 0) != (c.result == 0))
                ++differences_.creates;
            if (r != 0 && c.result == 0) {
                error_ = "Create failed on this back-end";
                return false;
            }
            created = r == 0;
            break;
        }
        case OP_RESHAPE: target.Reshape(int(n[0]), int(n[1])); break;
        case OP_BEGIN_DRAW: target.BeginDraw(); break;
        case OP_END_DRAW:
            target.EndDraw();
            if (onFrame)
                onFrame(frame);
            ++frame;
            break;
        case OP_VIEW:
        case OP_LIGHT:
        case OP_MATERIEL: {
            if (!c.hasData) {
                ++differences_.skipped;
                break;
            }
            alignas(8) uint8_t record[128];
            std::memcpy(record, c.data, c.dataSize);
            if (c.op == OP_VIEW)
                target.View(record);
            else if (c.op == OP_LIGHT)
                target.Light(reinterpret_cast<LIGHT*>(record));
            else
                target.Materiel(reinterpret_cast<MATERIEL*>(record));
            break;
        }
        case OP_CREATE_VERTEX_BUFFER: {
            const long long bytes = n[0] * n[1];
            if (n[0] < 0 || n[1] < 0 || (!c.hasData && bytes > kMaxMadeUp)) {
                ++differences_.skipped;
                made(c, nullptr);
                break;
            }
            void* h = target.CreateVertexBuffer(vertexData(c, bytes), int(n[0]), int(n[1]),
                                                (unsigned long)n[2], int(n[3]));
            made(c, h);
            if (c.result != 0)
                vertexBytes[c.result] = h ? bytes : 0;
            break;
        }
        case OP_UPDATE_VERTEX_BUFFER: {
            const long long bytes = n[1] * n[2];
            auto vb = vertexBytes.find(n[0]);
            if (n[1] < 0 || n[2] < 0 || vb == vertexBytes.end() || bytes > vb->second) {
                ++differences_.skipped;
                break;
            }
            target.UpdateVertexBuffer(handle(n[0]), vertexData(c, bytes), int(n[1]), int(n[2]));
            break;
        }
        case OP_STREAM_SOURCE:
            stream = n[0];
            stride = int(n[1]);
            streamFormat = (unsigned long)n[2];
            target.StreamSource(handle(n[0]), int(n[1]), (unsigned long)n[2]);
            break;
        case OP_DRAW_VERTEX_BUFFER: {
            const long long count = PrimitiveElementCount((unsigned long)n[1], int(n[0]));
            if (count > 0 && !readable(count)) {
                ++differences_.skipped;
                break;
            }
            target.DrawVertexBuffer(int(n[0]), (unsigned long)n[1]);
            break;
        }
        case OP_DRAW_INDEXED_VERTEX_BUFFER: {
            const long long count = PrimitiveElementCount((unsigned long)n[2], int(n[1]));
            if (count > 0) {
                auto ib = indices.find(boundIndices);
                bool ok = boundIndices != 0 && ib != indices.end() && count <= ib->second.second;
                long long top = -1;
                for (long long k = 0; ok && k < count; ++k) {
                    uint32_t v;
                    std::memcpy(&v, ib->second.first + 4 * k, 4);
                    top = std::max<long long>(top, v);
                }
                if (!ok || !readable(top + 1)) {
                    ++differences_.skipped;
                    break;
                }
            }
            target.DrawIndexedVertexBuffer(int(n[0]), int(n[1]), (unsigned long)n[2]);
            break;
        }
        case OP_DELETE_VERTEX_BUFFER:
            target.DeleteVertexBuffer(handle(n[0]));
            vertexBytes.erase(n[0]);
            if (n[0] > 0)
                handles[size_t(n[0])] = nullptr;
            break;
        case OP_CREATE_INDEX_BUFFER: {
            if (n[0] < 0 || (!c.hasData && 4 * n[0] > kMaxMadeUp)) {
                ++differences_.skipped;
                made(c, nullptr);
                break;
            }
            void* data = vertexData(c, 4 * n[0]);
            void* h = target.CreateIndexBuffer(static_cast<unsigned int*>(data), int(n[0]));
            made(c, h);
            if (c.result != 0 && h) {
                // Indices the application never gave read as zeros.
                static const uint8_t zeros[4] = {0, 0, 0, 0};
                indices[c.result] = {c.hasData ? c.data : zeros, c.hasData ? n[0] : 1};
            }
            break;
        }
        case OP_BIND_INDEX_BUFFER:
            boundIndices = n[0];
            target.BindIndexBuffer(handle(n[0]));
            break;
        case OP_UNBIND_INDEX_BUFFER:
            boundIndices = 0;
            target.UnBindIndexBuffer();
            break;
        case OP_DELETE_INDEX_BUFFER:
            target.DeleteIndexBuffer(handle(n[0]));
            indices.erase(n[0]);
            if (n[0] > 0)
                handles[size_t(n[0])] = nullptr;
            break;
        case OP_CREATE_TEXTURE:
        case OP_SHADER_CREATE_VS_FROM_FILE:
        case OP_SHADER_CREATE_PS_FROM_FILE: {
            if (!c.hasText) {
                ++differences_.skipped;
                made(c, nullptr);
                break;
            }
            std::string path = PathOf(c.file, c.text);
            if (path.empty())
                return false;
            void* h = c.op == OP_CREATE_TEXTURE ? target.CreateTexture(&path[0])
                      : c.op == OP_SHADER_CREATE_VS_FROM_FILE
                          ? target.ShaderCreateVSFromFile(&path[0])
                          : target.ShaderCreatePSFromFile(&path[0]);
            made(c, h);
            break;
        }
        case OP_BIND_TEXTURE: target.BindTexture(handle(n[0]), int(n[1])); break;
        case OP_PARAM_TEX: target.ParamTex(int(n[0]), int(n[1])); break;
        case OP_TEXTURE_STAGE_STATE:
            target.TextureStageState((unsigned long)n[0], (unsigned long)n[1]);
            break;
        case OP_UNBIND_TEXTURE: target.UnBindTexture(); break;
        case OP_DELETE_TEXTURE:
            target.DeleteTexture(handle(n[0]));
            if (n[0] > 0)
                handles[size_t(n[0])] = nullptr;
            break;
        case OP_CREATE_TEXT: {
            if (!c.hasText) {
                ++differences_.skipped;
                break;
            }
            std::string path = PathOf(c.file, c.text);
            if (path.empty())
                return false;
            target.CreateText(&path[0], int(n[0]), int(n[1]));
            break;
        }
        case OP_WRITE:
            if (!c.hasText)
                ++differences_.skipped;
            else
                target.Write(c.text.c_str(), f[0], f[1]);
            break;
        case OP_DELETE_TEXT: target.DeleteText(); break;
        case OP_PUSH_MATRIX: target.PushMatrix(); break;
        case OP_POP_MATRIX: target.PopMatrix(); break;
        case OP_ROTATEF: target.Rotatef(f[0], f[1], f[2], f[3]); break;
        case OP_TRANSLATEF: target.Translatef(f[0], f[1], f[2]); break;
        case OP_SCALEF: target.Scalef(f[0], f[1], f[2]); break;
        case OP_GET_MATRIX: {
            float m[16] = {};
            target.GetMatrix(m, (unsigned long)n[0]);
            if (c.resultData) {
                for (int k = 0; k < 16; ++k) {
                    float was;
                    std::memcpy(&was, c.resultData + 4 * k, 4);
                    if (!(std::fabs(was - m[k]) <= 1e-4f * std::max(1.0f, std::fabs(was)))) {
                        ++differences_.matrices;
                        break;
                    }
                }
            }
            break;
        }
        case OP_CLEAR_COLOR: target.ClearColor(f[0], f[1], f[2]); break;
        case OP_CULLING_MODE: target.CullingMode((unsigned long)n[0]); break;
        case OP_FILL_MODE: target.FillMode((unsigned long)n[0]); break;
        case OP_ENABLE: target.Enable((unsigned long)n[0]); break;
        case OP_DISABLE: target.Disable((unsigned long)n[0]); break;
        case OP_BLENDING_FUNC:
            target.BlendingFunc((unsigned long)n[0], (unsigned long)n[1]);
            break;
        case OP_ALPHA_FUNC: target.AlphaFunc((unsigned long)n[0], f[0]); break;
        case OP_COLOR_RGBA:
            if (target.ColorRGBA(f[0], f[1], f[2], f[3]) != (unsigned long)c.result)
                ++differences_.colors;
            break;
        case OP_CUBE: target.Cube(f[0]); break;
        case OP_SPHERE: target.Sphere(f[0], int(n[0]), int(n[1])); break;
        case OP_TORUS: target.Torus(f[0], f[1], int(n[0]), int(n[1])); break;
        case OP_TEAPOT: target.Teapot(f[0]); break;
        case OP_FOG_FUNC_INT: target.FogFunc((unsigned long)n[0], int(n[1])); break;
        case OP_FOG_FUNC_FLOAT: target.FogFunc((unsigned long)n[0], f[0]); break;
        case OP_FOG_FUNC_FLOATS: {
            float color[4] = {0, 0, 0, 0};
            if (c.hasData)
                std::memcpy(color, c.data, sizeof color);
            else if (n[0] == FOG_COLOR) {
                ++differences_.skipped;
                break;
            }
            target.FogFunc((unsigned long)n[0], color);
            break;
        }
        case OP_STENCIL_FUNC:
            target.StencilFunc((unsigned long)n[0], (unsigned long)n[1], (unsigned long)n[2]);
            break;
        case OP_STENCIL_MASK: target.StencilMask((unsigned long)n[0]); break;
        case OP_STENCIL_OP:
            target.StencilOp((unsigned long)n[0], (unsigned long)n[1], (unsigned long)n[2]);
            break;
        case OP_DELETE:
            target.Delete();
            created = false;
            break;
        case OP_SHADER_CREATE_CONTEXT: target.ShaderCreateContext(); break;
        case OP_SHADER_DELETE_CONTEXT: target.ShaderDeleteContext(); break;
        case OP_SHADER_LOAD_PROGRAM: target.ShaderLoadProgram(handle(n[0])); break;
        case OP_SHADER_CREATE_PARAM: {
            if (!c.hasText) {
                ++differences_.skipped;
                made(c, nullptr);
                break;
            }
            std::string name = c.text;
            made(c, target.ShaderCreateParam(handle(n[0]), &name[0]));
            break;
        }
        case OP_SHADER_DELETE_PARAM:
            target.ShaderDeleteParam(handle(n[0]));
            if (n[0] > 0)
                handles[size_t(n[0])] = nullptr;
            break;
        case OP_SHADER_SET_TEXTURE_PARAMETER:
            target.ShaderSetTextureParameter(handle(n[0]), handle(n[1]));
            break;
        case OP_SHADER_SET_STATE_MATRIX_PARAMETER:
            target.ShaderSetStateMatrixParameter(handle(n[0]), (unsigned long)n[1],
                                                 (unsigned long)n[2]);
            break;
        case OP_SHADER_SET_PARAMETER_1FV:
        case OP_SHADER_SET_PARAMETER_2FV:
        case OP_SHADER_SET_PARAMETER_3FV:
        case OP_SHADER_SET_PARAMETER_4FV: {
            if (!c.hasData) {
                ++differences_.skipped;
                break;
            }
            float values[4] = {0, 0, 0, 0};
            std::memcpy(values, c.data, c.dataSize);
            void* p = handle(n[0]);
            if (c.op == OP_SHADER_SET_PARAMETER_1FV)
                target.ShaderSetParameter1fv(p, values);
            else if (c.op == OP_SHADER_SET_PARAMETER_2FV)
                target.ShaderSetParameter2fv(p, values);
            else if (c.op == OP_SHADER_SET_PARAMETER_3FV)
                target.ShaderSetParameter3fv(p, values);
            else
                target.ShaderSetParameter4fv(p, values);
            break;
        }
        case OP_SHADER_BIND_VS: target.ShaderBindVS(handle(n[0])); break;
        case OP_SHADER_UNBIND_VS: target.ShaderUnBindVS(); break;
        case OP_SHADER_BIND_PS: target.ShaderBindPS(handle(n[0])); break;
        case OP_SHADER_UNBIND_PS: target.ShaderUnBindPS(); break;
        case OP_SHADER_DESTROY_PROGRAM:
            target.ShaderDestroyProgram(handle(n[0]));
            if (n[0] > 0)
                handles[size_t(n[0])] = nullptr;
            break;
        default: break;
        }
    }
    return true;
}

} // namespace Vorn
