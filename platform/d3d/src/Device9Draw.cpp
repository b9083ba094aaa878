// Draws: refusals, the state block onto GL, the generated program, the
// vertex arrays of the FVF, and the GL draw.
#include "Device9.h"

#include "Buffers9.h"
#include "Debug.h"
#include "Fvf.h"
#include "Shader9.h"
#include "TextureSource.h"

#include <algorithm>

namespace vorn_d3d {

namespace {

// Direct3D 9 samples pixels at their integer coordinates, GL at their
// centres. Shifting by a shade under half a pixel maps one onto the other and
// keeps integer edges off the sample points, so edges follow the top-left rule.
// The shade is the rasteriser's finest step (1/256 of a pixel): a texture
// drawn texel for texel and filtered linearly takes no visible share of its
// neighbours, as on the published rule.
constexpr float kPixelShift = 127.0f / 256.0f;

GLenum Compare(DWORD f) {
    switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum BlendFactor(DWORD b) {
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source one.
void BlendPair(DWORD src, DWORD dst, GLenum& s, GLenum& d) {
    if (src == D3DBLEND_BOTHSRCALPHA) {
        s = GL_SRC_ALPHA;
        d = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        s = GL_ONE_MINUS_SRC_ALPHA;
        d = GL_SRC_ALPHA;
    } else {
        s = BlendFactor(src);
        d = BlendFactor(dst);
    }
}

GLenum BlendOp(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum StencilOp(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

} // namespace

UINT Device9::VertexCount(D3DPRIMITIVETYPE type, UINT n) {
    switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n + 2;
    default: return 0;
    }
}

GLenum Device9::GLPrimitive(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
    }
}

HRESULT Device9::CheckDraw(const char* call, D3DPRIMITIVETYPE type, UINT primitives) {
    if (!inScene_) return Refuse(D3DERR_INVALIDCALL, call, "outside BeginScene/EndScene");
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return Refuse(D3DERR_INVALIDCALL, call, "primitive type %d", type);
    if (primitives == 0) return Refuse(D3DERR_INVALIDCALL, call, "no primitive to draw");
    if (primitives > 0x7FFFFFFF / 3) return Refuse(D3DERR_INVALIDCALL, call, "%u primitives", primitives);
    FvfLayout layout = Layout(state_.fvf);
    if (!layout.valid) return Refuse(D3DERR_INVALIDCALL, call, "no vertex format set (FVF 0x%x)", state_.fvf);
    return D3D_OK;
}

void Device9::ApplyRenderStates(uint32_t dirty) {
    const DeviceState& s = state_;
    if (dirty & kDepth) {
        if (hasDepth_ && s.rs(D3DRS_ZENABLE) != D3DZB_FALSE) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(Compare(s.rs(D3DRS_ZFUNC)));
            glDepthMask(s.rs(D3DRS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
    }
    if (dirty & kCull) {
        // With the upper-left origin GL's winding is the one seen on screen:
        // front faces are Direct3D's clockwise ones.
        glFrontFace(GL_CW);
        switch (s.rs(D3DRS_CULLMODE)) {
        case D3DCULL_NONE: glDisable(GL_CULL_FACE); break;
        case D3DCULL_CW: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
        default: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
        }
    }
    if (dirty & kRaster) {
        DWORD fill = s.rs(D3DRS_FILLMODE);
        glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
        glShadeModel(s.rs(D3DRS_SHADEMODE) == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
        if (s.rs(D3DRS_DITHERENABLE))
            glEnable(GL_DITHER);
        else
            glDisable(GL_DITHER);
        float size = s.rsf(D3DRS_POINTSIZE);
        size = std::max(size, s.rsf(D3DRS_POINTSIZE_MIN));
        size = std::min(size, std::min(s.rsf(D3DRS_POINTSIZE_MAX), 64.0f));
        glPointSize(std::max(size, 1.0f));
        float bias = s.rsf(D3DRS_DEPTHBIAS), slope = s.rsf(D3DRS_SLOPESCALEDEPTHBIAS);
        if (bias != 0.0f || slope != 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_POLYGON_OFFSET_LINE);
            glEnable(GL_POLYGON_OFFSET_POINT);
            glPolygonOffset(slope, bias * 16777216.0f);  // Direct3D's bias is in depth units
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_POLYGON_OFFSET_LINE);
            glDisable(GL_POLYGON_OFFSET_POINT);
        }
    }
    if (dirty & kBlend) {
        if (s.rs(D3DRS_ALPHABLENDENABLE)) {
            glEnable(GL_BLEND);
            GLenum src, dst, srcA, dstA;
            BlendPair(s.rs(D3DRS_SRCBLEND), s.rs(D3DRS_DESTBLEND), src, dst);
            GLenum op = BlendOp(s.rs(D3DRS_BLENDOP)), opA = op;
            if (s.rs(D3DRS_SEPARATEALPHABLENDENABLE)) {
                BlendPair(s.rs(D3DRS_SRCBLENDALPHA), s.rs(D3DRS_DESTBLENDALPHA), srcA, dstA);
                opA = BlendOp(s.rs(D3DRS_BLENDOPALPHA));
            } else {
                srcA = src;
                dstA = dst;
            }
            glBlendFuncSeparate(src, dst, srcA, dstA);
            glBlendEquationSeparate(op, opA);
            float c[4];
            ffp::ColorToFloats(s.rs(D3DRS_BLENDFACTOR), c);
            glBlendColor(c[0], c[1], c[2], c[3]);
        } else {
            glDisable(GL_BLEND);
        }
    }
    if (dirty & kStencil) {
        if (hasStencil_ && s.rs(D3DRS_STENCILENABLE)) {
            glEnable(GL_STENCIL_TEST);
            const GLint ref = static_cast<GLint>(s.rs(D3DRS_STENCILREF) & 0xFF);
            const GLuint mask = s.rs(D3DRS_STENCILMASK);
            const bool twoSided = s.rs(D3DRS_TWOSIDEDSTENCILMODE) != FALSE;
            // GL's front faces are Direct3D's clockwise ones (see the culling above).
            glStencilFuncSeparate(GL_FRONT, Compare(s.rs(D3DRS_STENCILFUNC)), ref, mask);
            glStencilOpSeparate(GL_FRONT, StencilOp(s.rs(D3DRS_STENCILFAIL)), StencilOp(s.rs(D3DRS_STENCILZFAIL)),
                                StencilOp(s.rs(D3DRS_STENCILPASS)));
            D3DRENDERSTATETYPE f = twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC;
            D3DRENDERSTATETYPE sf = twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL;
            D3DRENDERSTATETYPE zf = twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL;
            D3DRENDERSTATETYPE p = twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS;
            glStencilFuncSeparate(GL_BACK, Compare(s.rs(f)), ref, mask);
            glStencilOpSeparate(GL_BACK, StencilOp(s.rs(sf)), StencilOp(s.rs(zf)), StencilOp(s.rs(p)));
            glStencilMask(s.rs(D3DRS_STENCILWRITEMASK));
        } else {
            glDisable(GL_STENCIL_TEST);
        }
    }
    if (dirty & kColorMask) {
        DWORD m = s.rs(D3DRS_COLORWRITEENABLE);
        // X8R8G8B8 has no alpha to write: destination alpha reads as one.
        const bool alpha = (m & D3DCOLORWRITEENABLE_ALPHA) && pp_.BackBufferFormat == D3DFMT_A8R8G8B8;
        glColorMask((m & D3DCOLORWRITEENABLE_RED) != 0, (m & D3DCOLORWRITEENABLE_GREEN) != 0,
                    (m & D3DCOLORWRITEENABLE_BLUE) != 0, alpha);
    }
    if (dirty & kScissor) {
        if (s.rs(D3DRS_SCISSORTESTENABLE)) {
            glEnable(GL_SCISSOR_TEST);
            const RECT& r = s.scissor;
            glScissor(r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    if (dirty & kViewport) {
        const D3DVIEWPORT9& vp = s.viewport;
        glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
                   static_cast<GLsizei>(vp.Height));
        glDepthRange(vp.MinZ, vp.MaxZ);
    }
}

void Device9::UpdateDepthClamp() {
    // Without a depth test, pre-transformed vertices are drawn whatever their
    // z: nothing is cut at the near and far planes.
    const bool depthTest = hasDepth_ && state_.rs(D3DRS_ZENABLE) != D3DZB_FALSE;
    const bool clamp = !depthTest && !state_.vertexShader && (state_.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    if (clamp == depthClamp_) return;
    depthClamp_ = clamp;
    if (clamp)
        glEnable(GL_DEPTH_CLAMP);
    else
        glDisable(GL_DEPTH_CLAMP);
}

bool Device9::SelectProgram() {
    auto* vs = static_cast<VertexShader9*>(state_.vertexShader);
    auto* ps = static_cast<PixelShader9*>(state_.pixelShader);
    inputs_.fvf = state_.fvf;
    inputs_.customVertex = vs != nullptr;
    inputs_.customPixel = ps != nullptr;
    inputs_.fogAfterPixel = ps && ps->stage.translation && D3DSHADER_VERSION_MAJOR(ps->stage.translation->version) < 3;
    for (int s = 0; s < kMaxStages; ++s) inputs_.textureTargets[s] = textureTargets_[s];
    ffp::Key key;
    key.words.reserve(32);
    ffp::BuildKey(state_, inputs_, key);
    const uint64_t serials[2] = {vs ? vs->stage.serial : 0, ps ? ps->stage.serial : 0};
    for (uint64_t serial : serials) {
        key.Add(static_cast<uint32_t>(serial));
        key.Add(static_cast<uint32_t>(serial >> 32));
    }
    if (program_ && key == key_) return true;
    auto it = programs_.find(key);
    if (it == programs_.end()) {
        std::string log;
        GLuint v = vs ? vs->stage.shader : ffp::CompileStage(GL_VERTEX_SHADER, ffp::VertexStage(state_, inputs_), &log);
        GLuint f = v ? (ps ? ps->stage.shader
                           : ffp::CompileStage(GL_FRAGMENT_SHADER, ffp::FragmentStage(state_, inputs_), &log))
                     : 0;
        // A ps_3_0 input this vertex stage does not write reads 0: the shader
        // again, for this pair only, with those inputs as constants.
        bool own = f && !ps;
        if (f && ps && ps->stage.translation) {
            const std::string unfed = shader::UnfedInputDefines(
                *ps->stage.translation, vs && vs->stage.translation ? vs->stage.translation.get() : nullptr);
            if (!unfed.empty()) {
                f = ffp::CompileStage(GL_FRAGMENT_SHADER, shader::WithDefines(ps->stage.translation->glsl, unfed), &log);
                own = true;
            }
        }
        GLuint id = (v && f) ? ffp::LinkProgram(v, f, &log) : 0;
        if (v && !vs) glDeleteShader(v);
        if (f && own) glDeleteShader(f);
        if (!id) {
            Refuse(D3DERR_INVALIDCALL, "draw", "no program for this state: %s", log.c_str());
            return false;
        }
        auto program = std::make_unique<ffp::Program>();
        program->id = id;
        program->shaderSerial[0] = serials[0];
        program->shaderSerial[1] = serials[1];
        program->worldViewProj = glGetUniformLocation(id, "vd_WorldViewProj");
        program->worldView = glGetUniformLocation(id, "vd_WorldView");
        program->view = glGetUniformLocation(id, "vd_View");
        program->viewport = glGetUniformLocation(id, "vd_Viewport");
        program->depthRange = glGetUniformLocation(id, "vd_DepthRange");
        program->pixelOffset = glGetUniformLocation(id, "vd_PixelOffset");
        program->alphaRef = glGetUniformLocation(id, "vd_AlphaRef");
        program->textureFactor = glGetUniformLocation(id, "vd_TextureFactor");
        program->alphaFunc = glGetUniformLocation(id, "vd_AlphaFunc");
        static const char* const arrays[2][3] = {{"vd_vc", "vd_vi", "vd_vb"}, {"vd_pc", "vd_pi", "vd_pb"}};
        for (int stage = 0; stage < 2; ++stage)
            for (int kind = 0; kind < 3; ++kind)
                program->constants[stage][kind] = glGetUniformLocation(id, arrays[stage][kind]);
        if (vs || ps) program->ReadActiveUniforms();
        it = programs_.emplace(key, std::move(program)).first;
    }
    program_ = it->second.get();
    key_ = std::move(key);
    glUseProgram(program_->id);
    dirty_ |= kTransform | kUniforms | kScreen;
    return true;
}

void Device9::UploadCoreUniforms() {
    const DeviceState& s = state_;
    if (dirty_ & kTransform) {
        const D3DMATRIX worldView = Multiply(s.transforms[D3DTS_WORLD], s.transforms[D3DTS_VIEW]);
        const D3DMATRIX wvp = Multiply(worldView, s.transforms[D3DTS_PROJECTION]);
        glUniformMatrix4fv(program_->worldViewProj, 1, GL_FALSE, &wvp.m[0][0]);
        if (program_->worldView >= 0) glUniformMatrix4fv(program_->worldView, 1, GL_FALSE, &worldView.m[0][0]);
        if (program_->view >= 0) glUniformMatrix4fv(program_->view, 1, GL_FALSE, &s.transforms[D3DTS_VIEW].m[0][0]);
    }
    if (dirty_ & kScreen) {
        const D3DVIEWPORT9& vp = s.viewport;
        if (program_->viewport >= 0)
            glUniform4f(program_->viewport, static_cast<float>(vp.X), static_cast<float>(vp.Y),
                        static_cast<float>(vp.Width), static_cast<float>(vp.Height));
        if (program_->depthRange >= 0) glUniform2f(program_->depthRange, vp.MinZ, vp.MaxZ);
        glUniform2f(program_->pixelOffset, 2.0f * kPixelShift / static_cast<float>(vp.Width),
                    -2.0f * kPixelShift / static_cast<float>(vp.Height));
    }
}

namespace {

void UploadStageUniforms(ShaderStage& stage, ffp::Program& program, int which) {
    if (program.shaderUniformVersion[which] == stage.uniformVersion) return;
    program.shaderUniformVersion[which] = stage.uniformVersion;
    for (auto& u : stage.uniforms) {
        auto it = program.active.find(u.first);
        if (it == program.active.end()) continue;
        const ffp::Program::Active& a = it->second;
        const auto& f = u.second.floats;
        const auto& n = u.second.ints;
        const GLsizei fc = static_cast<GLsizei>(f.size());
        switch (a.type) {
        case GL_FLOAT: glUniform1fv(a.location, fc, f.data()); break;
        case GL_FLOAT_VEC2: if (fc >= 2) glUniform2fv(a.location, fc / 2, f.data()); break;
        case GL_FLOAT_VEC3: if (fc >= 3) glUniform3fv(a.location, fc / 3, f.data()); break;
        case GL_FLOAT_VEC4: if (fc >= 4) glUniform4fv(a.location, fc / 4, f.data()); break;
        case GL_FLOAT_MAT2: if (fc >= 4) glUniformMatrix2fv(a.location, fc / 4, GL_FALSE, f.data()); break;
        case GL_FLOAT_MAT3: if (fc >= 9) glUniformMatrix3fv(a.location, fc / 9, GL_FALSE, f.data()); break;
        case GL_FLOAT_MAT4: if (fc >= 16) glUniformMatrix4fv(a.location, fc / 16, GL_FALSE, f.data()); break;
        default:
            if (!n.empty()) glUniform1iv(a.location, static_cast<GLsizei>(n.size()), n.data());
            break;
        }
    }
}

} // namespace

void Device9::BindTextures() {
    for (int s = 0; s < kMaxSamplers; ++s) {
        if (s == kDisplacementSlot) continue;
        TextureSource* source = AsTextureSource(state_.textures[s]);
        GLenum target = source ? source->GLTarget() : 0;
        if (!source && !textureTargets_[s]) continue;
        glActiveTexture(GL_TEXTURE0 + s);
        if (textureTargets_[s] && textureTargets_[s] != target) glBindTexture(textureTargets_[s], 0);
        if (source) {
            source->BindToUnit(static_cast<unsigned>(s));
            ffp::ApplySampler(state_.samplerStates[s], target, source->GLLevelCount());
        }
        if (s < kMaxStages && textureTargets_[s] != target) dirty_ |= kProgram;
        textureTargets_[s] = target;
    }
    glActiveTexture(GL_TEXTURE0);
}

void Device9::SetupArrays(GLuint buffer, uintptr_t base, UINT stride) {
    // Offsets into the bound buffer, kept as integers until GL takes them.
    auto at = [base](int offset) { return reinterpret_cast<const void*>(base + static_cast<uintptr_t>(offset)); };
    const FvfLayout l = Layout(state_.fvf);
    const GLsizei st = static_cast<GLsizei>(stride);
    const bool switchArrays = arraysFvf_ != state_.fvf;
    arraysFvf_ = state_.fvf;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (switchArrays) glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(l.positionComponents, GL_FLOAT, st, at(0));
    if (l.normal >= 0) {
        if (switchArrays) glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, st, at(l.normal));
    } else if (switchArrays) {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (l.diffuse >= 0) {  // a D3DCOLOR is B, G, R, A in memory
        if (switchArrays) glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, st, at(l.diffuse));
    } else if (switchArrays) {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (l.specular >= 0) {
        if (switchArrays) glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
        glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, st, at(l.specular));
    } else if (switchArrays) {
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    }
    if (switchArrays || l.texCount) {
        for (int i = 0; i < 8; ++i) {
            if (i >= l.texCount && !switchArrays) break;
            glClientActiveTexture(GL_TEXTURE0 + i);
            if (i < l.texCount) {
                if (switchArrays) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(l.texComponents[i], GL_FLOAT, st, at(l.texOffset[i]));
            } else {
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
        }
        glClientActiveTexture(GL_TEXTURE0);
    }
    if (l.pointSize >= 0) {
        if (switchArrays) {
            glEnableVertexAttribArray(6);
            glEnable(GL_PROGRAM_POINT_SIZE);
        }
        glVertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, st, at(l.pointSize));
    } else if (switchArrays) {
        glDisableVertexAttribArray(6);
        glDisable(GL_PROGRAM_POINT_SIZE);
    }
}

bool Device9::Prepare(GLuint buffer, uintptr_t base, UINT stride) {
    Enter();
    if (dirty_ & kTextures) {
        dirty_ &= ~kTextures;
        BindTextures();
    }
    if (dirty_ & (kDepth | kProgram)) UpdateDepthClamp();
    if (dirty_ & (kDepth | kCull | kBlend | kStencil | kRaster | kColorMask | kScissor | kViewport)) {
        ApplyRenderStates(dirty_);
        dirty_ &= ~(kDepth | kCull | kBlend | kStencil | kRaster | kColorMask | kScissor | kViewport);
    }
    if (dirty_ & kProgram) {
        if (!SelectProgram()) return false;
        dirty_ &= ~kProgram;
    }
    if (dirty_ & (kTransform | kScreen)) {
        UploadCoreUniforms();
        dirty_ &= ~(kTransform | kScreen);
    }
    if (dirty_ & kUniforms) {
        if (program_->alphaRef >= 0)
            glUniform1f(program_->alphaRef, static_cast<float>(state_.rs(D3DRS_ALPHAREF) & 0xFF));
        if (program_->textureFactor >= 0) {
            float c[4];
            ffp::ColorToFloats(state_.rs(D3DRS_TEXTUREFACTOR), c);
            glUniform4fv(program_->textureFactor, 1, c);
        }
        if (program_->alphaFunc >= 0) {
            // A pixel shader's result goes through the alpha test too.
            const DWORD f = state_.rs(D3DRS_ALPHATESTENABLE) ? state_.rs(D3DRS_ALPHAFUNC) : DWORD(D3DCMP_ALWAYS);
            glUniform1i(program_->alphaFunc, static_cast<GLint>(f));
        }
        ffp::UploadPieceUniforms(state_, inputs_, *program_);
        dirty_ &= ~kUniforms;
    }
    UploadShaderConstants();
    if (state_.vertexShader) UploadStageUniforms(static_cast<VertexShader9*>(state_.vertexShader)->stage, *program_, 0);
    if (state_.pixelShader) UploadStageUniforms(static_cast<PixelShader9*>(state_.pixelShader)->stage, *program_, 1);
    // Pointers are set for every draw (a buffer per draw is the common case);
    // arrays are switched on and off only when the FVF changes.
    SetupArrays(buffer, base, stride);
    SetShaderInputDefaults();
    dirty_ &= ~kStream;
    return true;
}

void Device9::UploadShaderConstants() {
    const ShaderStage* stages[2] = {
        state_.vertexShader ? &static_cast<VertexShader9*>(state_.vertexShader)->stage : nullptr,
        state_.pixelShader ? &static_cast<PixelShader9*>(state_.pixelShader)->stage : nullptr};
    for (int i = 0; i < 2; ++i) {
        if (!stages[i] || !stages[i]->translation) continue;
        if (program_->constantVersion[i] == constantVersion_[i]) continue;
        program_->constantVersion[i] = constantVersion_[i];
        const shader::Translation& t = *stages[i]->translation;
        const GLint* at = program_->constants[i];
        if (at[0] >= 0 && t.floatConstants > 0) glUniform4fv(at[0], t.floatConstants, &constF_[i][0][0]);
        if (at[1] >= 0 && t.intConstants) glUniform4iv(at[1], kShaderInts, &constI_[i][0][0]);
        if (at[2] >= 0 && t.boolConstants) glUniform1iv(at[2], kShaderBools, constB_[i]);
    }
}

// A bytecode vertex shader reads Direct3D's (0, 0, 0, 1) for an element the
// FVF lacks; the generated stages expect white for a missing diffuse colour.
// The shader's point size (oPts) counts when it writes one.
void Device9::SetShaderInputDefaults() {
    auto* vs = static_cast<VertexShader9*>(state_.vertexShader);
    const bool bytecode = vs && vs->stage.translation;
    if (!bytecode) {
        if (shaderInputDefaults_) {  // back to GL's values and the FVF's point size
            shaderInputDefaults_ = false;
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            glNormal3f(0.0f, 0.0f, 1.0f);
            if (Layout(state_.fvf).pointSize >= 0)
                glEnable(GL_PROGRAM_POINT_SIZE);
            else
                glDisable(GL_PROGRAM_POINT_SIZE);
        }
        return;
    }
    // Current values stay until changed: set again only for another FVF or shader.
    if (shaderInputDefaults_ && defaultsFvf_ == state_.fvf && defaultsFor_ == vs->stage.serial) return;
    shaderInputDefaults_ = true;
    defaultsFvf_ = state_.fvf;
    defaultsFor_ = vs->stage.serial;
    const FvfLayout l = Layout(state_.fvf);
    if (l.diffuse < 0) glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    if (l.specular < 0) glSecondaryColor3f(0.0f, 0.0f, 0.0f);
    if (l.normal < 0) glNormal3f(0.0f, 0.0f, 0.0f);
    for (int i = l.texCount; i < 8; ++i) glMultiTexCoord4f(GL_TEXTURE0 + i, 0.0f, 0.0f, 0.0f, 1.0f);
    if (l.pointSize < 0) glVertexAttrib4f(6, 0.0f, 0.0f, 0.0f, 1.0f);
    if (vs->stage.translation->writesPointSize)
        glEnable(GL_PROGRAM_POINT_SIZE);
    else
        glDisable(GL_PROGRAM_POINT_SIZE);
}

HRESULT Device9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) {
    const char* call = "DrawPrimitive";
    HRESULT hr = CheckDraw(call, type, count);
    if (FAILED(hr)) return hr;
    const StreamSource& s = state_.streams[0];
    auto* vb = static_cast<VertexBuffer9*>(s.buffer);
    if (!vb) return Refuse(D3DERR_INVALIDCALL, call, "no vertex buffer on stream 0");
    const FvfLayout l = Layout(state_.fvf);
    if (s.stride < l.size) return Refuse(D3DERR_INVALIDCALL, call, "stride %u, the FVF needs %u", s.stride, l.size);
    const UINT length = vb->Store().Length();
    const UINT available = s.offset < length ? (length - s.offset) / s.stride : 0;
    const UINT n = VertexCount(type, count);
    if (start > available || n > available - start)
        return Refuse(D3DERR_INVALIDCALL, call, "vertices %u..%u past the %u in the buffer", start, start + n - 1, available);
    if (!Prepare(vb->Store().Name(), s.offset, s.stride))
        return D3DERR_INVALIDCALL;
    glDrawArrays(GLPrimitive(type), static_cast<GLint>(start), static_cast<GLsizei>(n));
    return D3D_OK;
}

namespace {

// Every index plus base must name a vertex in [0, available).
template <class Index>
bool IndicesInside(const BYTE* data, UINT first, UINT count, INT base, UINT available, UINT& bad) {
    const Index* idx = reinterpret_cast<const Index*>(data) + first;
    for (UINT i = 0; i < count; ++i) {
        const int64_t v = static_cast<int64_t>(idx[i]) + base;
        if (v < 0 || v >= static_cast<int64_t>(available)) {
            bad = idx[i];
            return false;
        }
    }
    return true;
}

} // namespace

HRESULT Device9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT, UINT, UINT startIndex, UINT count) {
    const char* call = "DrawIndexedPrimitive";
    HRESULT hr = CheckDraw(call, type, count);
    if (FAILED(hr)) return hr;
    const StreamSource& s = state_.streams[0];
    auto* vb = static_cast<VertexBuffer9*>(s.buffer);
    auto* ib = static_cast<IndexBuffer9*>(state_.indices);
    if (!vb) return Refuse(D3DERR_INVALIDCALL, call, "no vertex buffer on stream 0");
    if (!ib) return Refuse(D3DERR_INVALIDCALL, call, "no index buffer");
    const FvfLayout l = Layout(state_.fvf);
    if (s.stride < l.size) return Refuse(D3DERR_INVALIDCALL, call, "stride %u, the FVF needs %u", s.stride, l.size);
    const UINT length = vb->Store().Length();
    const UINT available = s.offset < length ? (length - s.offset) / s.stride : 0;
    const UINT n = VertexCount(type, count);
    const UINT isize = ib->IndexSize();
    const UINT indexCount = ib->Store().Length() / isize;
    if (startIndex > indexCount || n > indexCount - startIndex)
        return Refuse(D3DERR_INVALIDCALL, call, "indices %u..%u past the %u in the buffer", startIndex,
                      startIndex + n - 1, indexCount);
    UINT bad = 0;
    const bool inside = isize == 2 ? IndicesInside<uint16_t>(ib->Store().Data(), startIndex, n, base, available, bad)
                                   : IndicesInside<uint32_t>(ib->Store().Data(), startIndex, n, base, available, bad);
    if (!inside)
        return Refuse(D3DERR_INVALIDCALL, call, "index %u + base %d outside the %u vertices of the buffer", bad, base,
                      available);
    if (!Prepare(vb->Store().Name(), s.offset, s.stride))
        return D3DERR_INVALIDCALL;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->Store().Name());
    glDrawElementsBaseVertex(GLPrimitive(type), static_cast<GLsizei>(n), isize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * isize), base);
    return D3D_OK;
}

HRESULT Device9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) {
    const char* call = "DrawPrimitiveUP";
    HRESULT hr = CheckDraw(call, type, count);
    if (FAILED(hr)) return hr;
    if (!data) return Refuse(D3DERR_INVALIDCALL, call, "null vertices");
    const FvfLayout l = Layout(state_.fvf);
    if (stride < l.size) return Refuse(D3DERR_INVALIDCALL, call, "stride %u, the FVF needs %u", stride, l.size);
    const UINT n = VertexCount(type, count);
    Enter();
    glBindBuffer(GL_ARRAY_BUFFER, uploadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n) * stride, data, GL_STREAM_DRAW);
    if (!Prepare(uploadBuffer_, 0, stride)) return D3DERR_INVALIDCALL;
    glDrawArrays(GLPrimitive(type), 0, static_cast<GLsizei>(n));
    // As Direct3D does, stream 0 is left unset.
    Rebind(state_.streams[0].buffer, static_cast<IDirect3DVertexBuffer9*>(nullptr));
    state_.streams[0].offset = state_.streams[0].stride = 0;
    return D3D_OK;
}

HRESULT Device9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT count,
                                        const void* indices, D3DFORMAT format, const void* data, UINT stride) {
    const char* call = "DrawIndexedPrimitiveUP";
    HRESULT hr = CheckDraw(call, type, count);
    if (FAILED(hr)) return hr;
    if (!data || !indices) return Refuse(D3DERR_INVALIDCALL, call, "null vertices or indices");
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return Refuse(D3DERR_INVALIDCALL, call, "index format %d", format);
    const FvfLayout l = Layout(state_.fvf);
    if (stride < l.size) return Refuse(D3DERR_INVALIDCALL, call, "stride %u, the FVF needs %u", stride, l.size);
    if (numVertices == 0) return Refuse(D3DERR_INVALIDCALL, call, "no vertices");
    const UINT n = VertexCount(type, count);
    const UINT isize = format == D3DFMT_INDEX16 ? 2 : 4;
    const UINT available = minIndex + numVertices;
    UINT bad = 0;
    const BYTE* ip = static_cast<const BYTE*>(indices);
    bool inside = isize == 2 ? IndicesInside<uint16_t>(ip, 0, n, 0, available, bad)
                             : IndicesInside<uint32_t>(ip, 0, n, 0, available, bad);
    if (inside) {  // below MinVertexIndex is outside too
        for (UINT i = 0; i < n && inside; ++i) {
            UINT v = isize == 2 ? reinterpret_cast<const uint16_t*>(ip)[i] : reinterpret_cast<const uint32_t*>(ip)[i];
            if (v < minIndex) {
                inside = false;
                bad = v;
            }
        }
    }
    if (!inside)
        return Refuse(D3DERR_INVALIDCALL, call, "index %u outside vertices %u..%u", bad, minIndex, available - 1);
    Enter();
    glBindBuffer(GL_ARRAY_BUFFER, uploadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(available) * stride, data, GL_STREAM_DRAW);
    if (!Prepare(uploadBuffer_, 0, stride)) return D3DERR_INVALIDCALL;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uploadIndexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(n) * isize, indices, GL_STREAM_DRAW);
    glDrawElements(GLPrimitive(type), static_cast<GLsizei>(n), isize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr);
    Rebind(state_.streams[0].buffer, static_cast<IDirect3DVertexBuffer9*>(nullptr));
    state_.streams[0].offset = state_.streams[0].stride = 0;
    Rebind(state_.indices, static_cast<IDirect3DIndexBuffer9*>(nullptr));
    return D3D_OK;
}

} // namespace vorn_d3d
