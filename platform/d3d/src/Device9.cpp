// The device: creation, the frame, the state block's setters and getters,
// and the objects it makes. Draws are in Device9Draw.cpp.
#include "Device9.h"

#include "Buffers9.h"
#include "Debug.h"
#include "Direct3D9.h"
#include "Formats.h"
#include "Shader9.h"
#include "Surface9.h"
#include "SwapInterval.h"
#include "TextureSource.h"

#include <Vorn/Platform.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vorn_d3d {

TextureSource* AsTextureSource(IDirect3DBaseTexture9* texture) { return dynamic_cast<TextureSource*>(texture); }

namespace {

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

bool ValidTransform(D3DTRANSFORMSTATETYPE t) {
    return t == D3DTS_VIEW || t == D3DTS_PROJECTION || (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) ||
           (t >= 256 && t < kMaxTransform);
}

// Retraces Present waits for: none when immediate, one by default.
int SwapFrames(UINT interval) {
    switch (interval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE: return 0;
    case D3DPRESENT_INTERVAL_TWO: return 2;
    case D3DPRESENT_INTERVAL_THREE: return 3;
    case D3DPRESENT_INTERVAL_FOUR: return 4;
    default: return 1;
    }
}

} // namespace

Device9::Device9(Direct3D9* d3d, D3DDEVTYPE type, HWND focus, DWORD flags, const D3DPRESENT_PARAMETERS& pp)
    : d3d_(d3d), type_(type), focus_(focus), flags_(flags), pp_(pp) {
    d3d_->AddRef();
    softwareVP_ = (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
}

void Device9::MakeCurrent() { wglMakeCurrent(dc_, context_); }

bool Device9::Init() {
    window_ = pp_.hDeviceWindow;
    if (!pp_.Windowed) {
        // A one-mode display keeps its mode; that is not an error.
        DEVMODEA dm = {};
        dm.dmSize = sizeof dm;
        dm.dmPelsWidth = pp_.BackBufferWidth;
        dm.dmPelsHeight = pp_.BackBufferHeight;
        dm.dmBitsPerPel = pp_.BackBufferFormat == D3DFMT_R5G6B5 ? 16 : 32;
        dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
        changedDisplayMode_ = ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
    }
    dc_ = ::GetDC(window_);
    if (!dc_) return false;
    if (GetPixelFormat(dc_) == 0) {
        PIXELFORMATDESCRIPTOR pfd = {};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 24;
        pfd.iLayerType = PFD_MAIN_PLANE;
        int format = ChoosePixelFormat(dc_, &pfd);
        if (!format || !SetPixelFormat(dc_, format, &pfd)) return false;
    }
    context_ = wglCreateContext(dc_);
    if (!context_) return false;
    HGLRC previous = wglGetCurrentContext();
    HDC previousDC = wglGetCurrentDC();
    MakeCurrent();
    int major = 0, minor = 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version) std::sscanf(version, "%d.%d", &major, &minor);
    if (major * 10 + minor < 45) {
        Refuse(D3DERR_NOTAVAILABLE, "IDirect3D9::CreateDevice", "OpenGL %s, 4.5 needed", version ? version : "?");
        if (previous) wglMakeCurrent(previousDC, previous);
        return false;
    }
    if (!CreateBackBuffer()) return false;
    // Where the display offers no swap control, Present keeps the driver's pace.
    SetSwapInterval(SwapFrames(pp_.PresentationInterval));
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glDisable(GL_DITHER);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenBuffers(1, &uploadBuffer_);
    glGenBuffers(1, &uploadIndexBuffer_);
    state_.SetDefaults(pp_.EnableAutoDepthStencil != FALSE, pp_.BackBufferWidth, pp_.BackBufferHeight);

    D3DSURFACE_DESC desc = {pp_.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                            D3DMULTISAMPLE_NONE, 0, pp_.BackBufferWidth, pp_.BackBufferHeight};
    swapChain_ = new SwapChain9(this);
    swapChain_->SetOwned(true);
    backBuffer_ = new Surface9(this, desc, Surface9::Storage::RenderTarget, swapChain_);
    backBuffer_->SetOwned(true);
    if (pp_.EnableAutoDepthStencil) {
        desc.Format = pp_.AutoDepthStencilFormat;
        desc.Usage = D3DUSAGE_DEPTHSTENCIL;
        depthSurface_ = new Surface9(this, desc, Surface9::Storage::DepthStencil);
        depthSurface_->SetOwned(true);
    }
    // A known start: black, far depth, stencil 0.
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    dirty_ = kAll;
    return true;
}

bool Device9::CreateBackBuffer() {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &colorRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, pp_.BackBufferFormat == D3DFMT_R5G6B5 ? GL_RGB565 : GL_RGBA8,
                          static_cast<GLsizei>(pp_.BackBufferWidth), static_cast<GLsizei>(pp_.BackBufferHeight));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    if (pp_.EnableAutoDepthStencil) {
        const bool d16 = pp_.AutoDepthStencilFormat == D3DFMT_D16;
        hasStencil_ = pp_.AutoDepthStencilFormat == D3DFMT_D24S8;
        glGenRenderbuffers(1, &depthRb_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, d16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8,
                              static_cast<GLsizei>(pp_.BackBufferWidth), static_cast<GLsizei>(pp_.BackBufferHeight));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, d16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                                  GL_RENDERBUFFER, depthRb_);
        hasDepth_ = true;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Device9::ReleaseBindings() {
    for (StreamSource& s : state_.streams) Rebind(s.buffer, static_cast<IDirect3DVertexBuffer9*>(nullptr));
    Rebind(state_.indices, static_cast<IDirect3DIndexBuffer9*>(nullptr));
    for (auto& t : state_.textures) Rebind(t, static_cast<IDirect3DBaseTexture9*>(nullptr));
    Rebind(state_.vertexShader, static_cast<IDirect3DVertexShader9*>(nullptr));
    Rebind(state_.pixelShader, static_cast<IDirect3DPixelShader9*>(nullptr));
}

void Device9::FreeGL() {
    for (auto& p : programs_) glDeleteProgram(p.second->id);
    programs_.clear();
    program_ = nullptr;
    if (uploadBuffer_) glDeleteBuffers(1, &uploadBuffer_);
    if (uploadIndexBuffer_) glDeleteBuffers(1, &uploadIndexBuffer_);
    uploadIndexBuffer_ = 0;
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    uploadBuffer_ = fbo_ = colorRb_ = depthRb_ = 0;
}

Device9::~Device9() {
    if (context_) Enter();
    ReleaseBindings();
    delete backBuffer_;
    delete depthSurface_;
    delete swapChain_;
    backBuffer_ = depthSurface_ = nullptr;
    swapChain_ = nullptr;

    if (!children_.empty()) {
        static const char* names[] = {"vertex buffer", "index buffer", "texture", "surface",
                                      "vertex shader", "pixel shader", "other object"};
        int counts[static_cast<int>(ChildKind::Count)] = {};
        for (DeviceChild* c : children_) ++counts[static_cast<int>(c->Kind())];
        std::string line = "Direct3D: device released with objects still alive:";
        bool first = true;
        for (int k = 0; k < static_cast<int>(ChildKind::Count); ++k) {
            if (!counts[k]) continue;
            line += std::string(first ? " " : ", ") + std::to_string(counts[k]) + " " + names[k] +
                    (counts[k] > 1 ? "s" : "");
            first = false;
        }
        std::fprintf(stderr, "%s\n", line.c_str());
        std::vector<DeviceChild*> orphans(children_.begin(), children_.end());
        children_.clear();
        for (DeviceChild* c : orphans) c->Orphan();
    }
    if (context_) {
        FreeGL();
        if (wglGetCurrentContext() == context_) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context_);
    }
    if (dc_) ::ReleaseDC(window_, dc_);
    if (changedDisplayMode_) ChangeDisplaySettingsA(nullptr, 0);
    d3d_->Release();
}

HRESULT Device9::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DDevice9) {
        *out = static_cast<IDirect3DDevice9*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG Device9::Release() {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

void Device9::ForgetShader(uint64_t serial) {
    Enter();
    for (auto it = programs_.begin(); it != programs_.end();) {
        if (it->second->shaderSerial[0] == serial || it->second->shaderSerial[1] == serial) {
            if (program_ == it->second.get()) {
                program_ = nullptr;
                key_.words.clear();
            }
            glDeleteProgram(it->second->id);
            it = programs_.erase(it);
        } else {
            ++it;
        }
    }
    dirty_ |= kProgram;
}

// ---- Device and adapter queries ----

HRESULT Device9::TestCooperativeLevel() { return D3D_OK; }
UINT Device9::GetAvailableTextureMem() { return 512u * 1024u * 1024u; }
HRESULT Device9::EvictManagedResources() { return D3D_OK; }

HRESULT Device9::GetDirect3D(IDirect3D9** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetDirect3D", "null out pointer");
    d3d_->AddRef();
    *out = d3d_;
    return D3D_OK;
}

HRESULT Device9::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps) return Refuse(D3DERR_INVALIDCALL, "GetDeviceCaps", "null");
    FillCaps(*caps, type_);
    return D3D_OK;
}

HRESULT Device9::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* mode) {
    if (iSwapChain != 0 || !mode) return Refuse(D3DERR_INVALIDCALL, "GetDisplayMode", "swap chain %u or null", iSwapChain);
    if (!pp_.Windowed) {
        *mode = {pp_.BackBufferWidth, pp_.BackBufferHeight, pp_.FullScreen_RefreshRateInHz, pp_.BackBufferFormat};
        return D3D_OK;
    }
    return CurrentDisplayMode(*mode);
}

HRESULT Device9::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p) {
    if (!p) return Refuse(D3DERR_INVALIDCALL, "GetCreationParameters", "null");
    *p = {0, type_, focus_, flags_};
    return D3D_OK;
}

HRESULT Device9::SetCursorProperties(UINT, UINT, IDirect3DSurface9*) {
    return Refuse(D3DERR_NOTAVAILABLE, "SetCursorProperties", "no hardware cursor");
}
void Device9::SetCursorPosition(int, int, DWORD) {}
BOOL Device9::ShowCursor(BOOL) { return FALSE; }

HRESULT Device9::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9** out) {
    if (out) *out = nullptr;
    return Refuse(D3DERR_NOTAVAILABLE, "CreateAdditionalSwapChain", "one swap chain per device");
}

HRESULT Device9::GetSwapChain(UINT i, IDirect3DSwapChain9** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetSwapChain", "null out pointer");
    *out = nullptr;
    if (i != 0) return Refuse(D3DERR_INVALIDCALL, "GetSwapChain", "swap chain %u", i);
    swapChain_->AddRef();
    *out = swapChain_;
    return D3D_OK;
}

UINT Device9::GetNumberOfSwapChains() { return 1; }

HRESULT Device9::Reset(D3DPRESENT_PARAMETERS*) {
    return Refuse(D3DERR_INVALIDCALL, "Reset", "devices are not reset");
}

HRESULT Device9::GetRasterStatus(UINT i, D3DRASTER_STATUS* status) {
    if (i != 0 || !status) return Refuse(D3DERR_INVALIDCALL, "GetRasterStatus", "swap chain %u or null", i);
    *status = {FALSE, 0};
    return D3D_OK;
}

HRESULT Device9::SetDialogBoxMode(BOOL) { return D3D_OK; }

void Device9::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*) {}

void Device9::GetGammaRamp(UINT, D3DGAMMARAMP* ramp) {
    if (!ramp) return;
    for (int i = 0; i < 256; ++i) ramp->red[i] = ramp->green[i] = ramp->blue[i] = static_cast<WORD>(i * 257);
}

// ---- Frame ----

HRESULT Device9::Present(const RECT* src, const RECT* dst, HWND override, const RGNDATA*) {
    if (inScene_) return Refuse(D3DERR_INVALIDCALL, "Present", "inside BeginScene/EndScene");
    Enter();
    HWND window = override ? override : window_;
    int cw = 0, ch = 0;
    if (!Vorn::Platform::GetClientSize(window, &cw, &ch) || cw <= 0 || ch <= 0)
        return Refuse(D3DERR_INVALIDCALL, "Present", "the window has no client area");
    HDC dc = dc_;
    if (window != window_) {
        dc = ::GetDC(window);
        if (!dc) return Refuse(D3DERR_INVALIDCALL, "Present", "no DC for the override window");
        if (GetPixelFormat(dc) == 0) SetPixelFormat(dc, GetPixelFormat(dc_), nullptr);
        if (!wglMakeCurrent(dc, context_)) {
            ::ReleaseDC(window, dc);
            MakeCurrent();
            return Refuse(D3DERR_INVALIDCALL, "Present", "cannot draw into the override window");
        }
    }
    RECT s = {0, 0, static_cast<LONG>(pp_.BackBufferWidth), static_cast<LONG>(pp_.BackBufferHeight)};
    RECT d = {0, 0, cw, ch};
    if (src) s = *src;
    if (dst) d = *dst;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    const bool same = (s.right - s.left) == (d.right - d.left) && (s.bottom - s.top) == (d.bottom - d.top);
    // The back buffer keeps its top row first; the window's GL rows go up.
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, ch - d.top, d.right, ch - d.bottom,
                      GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    SwapBuffers(dc);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    if (window != window_) {
        MakeCurrent();
        ::ReleaseDC(window, dc);
    }
    dirty_ |= kScissor;
    return D3D_OK;
}

HRESULT Device9::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface9** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetBackBuffer", "null out pointer");
    *out = nullptr;
    if (iSwapChain != 0 || iBackBuffer >= pp_.BackBufferCount)
        return Refuse(D3DERR_INVALIDCALL, "GetBackBuffer", "swap chain %u back buffer %u", iSwapChain, iBackBuffer);
    backBuffer_->AddRef();
    *out = backBuffer_;
    return D3D_OK;
}

HRESULT Device9::BeginScene() {
    if (inScene_) return Refuse(D3DERR_INVALIDCALL, "BeginScene", "already in a scene");
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device9::EndScene() {
    if (!inScene_) return Refuse(D3DERR_INVALIDCALL, "EndScene", "no BeginScene");
    inScene_ = false;
    Enter();
    glFlush();
    return D3D_OK;
}

HRESULT Device9::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    const char* call = "Clear";
    if (flags & ~DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))
        return Refuse(D3DERR_INVALIDCALL, call, "unknown flags 0x%x", flags);
    if (!flags) return Refuse(D3DERR_INVALIDCALL, call, "no flags");
    if ((flags & D3DCLEAR_ZBUFFER) && !hasDepth_) return Refuse(D3DERR_INVALIDCALL, call, "no depth buffer");
    if ((flags & D3DCLEAR_STENCIL) && !hasStencil_) return Refuse(D3DERR_INVALIDCALL, call, "no stencil buffer");
    // As drivers do: a count without a list clears the viewport, a list of
    // no rectangles clears nothing.
    if (!rects) count = 0;
    else if (count == 0) return D3D_OK;
    Enter();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        float c[4];
        ffp::ColorToFloats(color, c);
        // X8R8G8B8 keeps no alpha: destination alpha reads as one.
        glClearColor(c[0], c[1], c[2], pp_.BackBufferFormat == D3DFMT_A8R8G8B8 ? c[3] : 1.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(std::min(1.0f, std::max(0.0f, z)));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // Clears stay inside the viewport, and the scissor rectangle when it is on.
    const D3DVIEWPORT9& vp = state_.viewport;
    RECT bound = {static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                  static_cast<LONG>(vp.Y + vp.Height)};
    if (state_.rs(D3DRS_SCISSORTESTENABLE)) {
        bound.left = std::max(bound.left, state_.scissor.left);
        bound.top = std::max(bound.top, state_.scissor.top);
        bound.right = std::min(bound.right, state_.scissor.right);
        bound.bottom = std::min(bound.bottom, state_.scissor.bottom);
    }
    glEnable(GL_SCISSOR_TEST);
    auto clearRect = [&](LONG l, LONG t, LONG r, LONG b) {
        l = std::max(l, bound.left);
        t = std::max(t, bound.top);
        r = std::min(r, bound.right);
        b = std::min(b, bound.bottom);
        if (l >= r || t >= b) return;
        glScissor(l, t, r - l, b - t);  // rows count from the top in the back buffer
        glClear(mask);
    };
    if (count == 0)
        clearRect(bound.left, bound.top, bound.right, bound.bottom);
    else
        for (DWORD i = 0; i < count; ++i) clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    dirty_ |= kColorMask | kDepth | kStencil | kScissor;
    return D3D_OK;
}

// ---- Transforms, viewport, material, lights ----

HRESULT Device9::SetTransform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX* m) {
    if (!m || !ValidTransform(t)) return Refuse(D3DERR_INVALIDCALL, "SetTransform", "transform %d or null matrix", t);
    state_.transforms[t] = *m;
    dirty_ |= (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) ? (kUniforms | kProgram) : kTransform;
    // Lights live in camera space, and lit or generated normals use the
    // inverse of World x View; whether table fog reads the camera depth
    // depends on the projection.
    if (t == D3DTS_VIEW || (t == D3DTS_WORLD && UsesNormalMatrix())) dirty_ |= kUniforms;
    if (t == D3DTS_PROJECTION) dirty_ |= kProgram;
    return D3D_OK;
}

HRESULT Device9::GetTransform(D3DTRANSFORMSTATETYPE t, D3DMATRIX* m) {
    if (!m || !ValidTransform(t)) return Refuse(D3DERR_INVALIDCALL, "GetTransform", "transform %d or null matrix", t);
    *m = state_.transforms[t];
    return D3D_OK;
}

bool Device9::UsesNormalMatrix() const {
    if (state_.rs(D3DRS_LIGHTING)) return true;
    for (int s = 0; s < kMaxStages; ++s)
        if (state_.stageStates[s][D3DTSS_TEXCOORDINDEX] & 0xFFFF0000) return true;
    return false;
}

HRESULT Device9::MultiplyTransform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX* m) {
    if (!m || !ValidTransform(t)) return Refuse(D3DERR_INVALIDCALL, "MultiplyTransform", "transform %d or null matrix", t);
    D3DMATRIX product = Multiply(*m, state_.transforms[t]);
    return SetTransform(t, &product);
}

HRESULT Device9::SetViewport(const D3DVIEWPORT9* vp) {
    if (!vp) return Refuse(D3DERR_INVALIDCALL, "SetViewport", "null");
    if (vp->Width == 0 || vp->Height == 0 || vp->X + vp->Width > pp_.BackBufferWidth ||
        vp->Y + vp->Height > pp_.BackBufferHeight || vp->X >= pp_.BackBufferWidth || vp->Y >= pp_.BackBufferHeight)
        return Refuse(D3DERR_INVALIDCALL, "SetViewport", "%ux%u at (%u, %u) leaves the render target", vp->Width,
                      vp->Height, vp->X, vp->Y);
    if (!(vp->MinZ >= 0.0f && vp->MinZ <= 1.0f && vp->MaxZ >= 0.0f && vp->MaxZ <= 1.0f))
        return Refuse(D3DERR_INVALIDCALL, "SetViewport", "depth range %g..%g outside 0..1", vp->MinZ, vp->MaxZ);
    state_.viewport = *vp;
    dirty_ |= kViewport | kScreen;
    return D3D_OK;
}

HRESULT Device9::GetViewport(D3DVIEWPORT9* vp) {
    if (!vp) return Refuse(D3DERR_INVALIDCALL, "GetViewport", "null");
    *vp = state_.viewport;
    return D3D_OK;
}

HRESULT Device9::SetMaterial(const D3DMATERIAL9* m) {
    if (!m) return Refuse(D3DERR_INVALIDCALL, "SetMaterial", "null");
    state_.material = *m;
    dirty_ |= kUniforms;
    return D3D_OK;
}

HRESULT Device9::GetMaterial(D3DMATERIAL9* m) {
    if (!m) return Refuse(D3DERR_INVALIDCALL, "GetMaterial", "null");
    *m = state_.material;
    return D3D_OK;
}

HRESULT Device9::SetLight(DWORD index, const D3DLIGHT9* light) {
    if (!light) return Refuse(D3DERR_INVALIDCALL, "SetLight", "null");
    if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return Refuse(D3DERR_INVALIDCALL, "SetLight", "light type %d", light->Type);
    if (light->Type != D3DLIGHT_DIRECTIONAL && light->Range < 0.0f)
        return Refuse(D3DERR_INVALIDCALL, "SetLight", "negative range");
    if (index >= 0x10000) return Refuse(D3DERR_INVALIDCALL, "SetLight", "index %u", index);
    if (index >= state_.lights.size()) state_.lights.resize(index + 1, LightSlot{{}, false, false});
    state_.lights[index].light = *light;
    state_.lights[index].set = true;
    dirty_ |= kUniforms | kProgram;
    return D3D_OK;
}

HRESULT Device9::GetLight(DWORD index, D3DLIGHT9* light) {
    if (!light || index >= state_.lights.size() || !state_.lights[index].set)
        return Refuse(D3DERR_INVALIDCALL, "GetLight", "light %u was never set", index);
    *light = state_.lights[index].light;
    return D3D_OK;
}

HRESULT Device9::LightEnable(DWORD index, BOOL enable) {
    if (index >= 0x10000) return Refuse(D3DERR_INVALIDCALL, "LightEnable", "index %u", index);
    if (index >= state_.lights.size()) state_.lights.resize(index + 1, LightSlot{{}, false, false});
    LightSlot& slot = state_.lights[index];
    if (!slot.set) {
        // The light Direct3D makes for an index enabled before it was set.
        D3DLIGHT9 l = {};
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        l.Direction = {0.0f, 0.0f, 1.0f};
        slot.light = l;
        slot.set = true;
    }
    if (enable && !slot.enabled && state_.EnabledLightCount() >= kMaxActiveLights)
        return Refuse(D3DERR_INVALIDCALL, "LightEnable", "already %d lights on", kMaxActiveLights);
    slot.enabled = enable != FALSE;
    dirty_ |= kUniforms | kProgram;
    return D3D_OK;
}

HRESULT Device9::GetLightEnable(DWORD index, BOOL* enable) {
    if (!enable || index >= state_.lights.size() || !state_.lights[index].set)
        return Refuse(D3DERR_INVALIDCALL, "GetLightEnable", "light %u was never set", index);
    *enable = state_.lights[index].enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT Device9::SetClipPlane(DWORD index, const float* plane) {
    if (!plane || index >= D3DMAXUSERCLIPPLANES) return Refuse(D3DERR_INVALIDCALL, "SetClipPlane", "plane %u or null", index);
    std::memcpy(state_.clipPlanes[index], plane, sizeof state_.clipPlanes[index]);
    dirty_ |= kUniforms;
    return D3D_OK;
}

HRESULT Device9::GetClipPlane(DWORD index, float* plane) {
    if (!plane || index >= D3DMAXUSERCLIPPLANES) return Refuse(D3DERR_INVALIDCALL, "GetClipPlane", "plane %u or null", index);
    std::memcpy(plane, state_.clipPlanes[index], sizeof state_.clipPlanes[index]);
    return D3D_OK;
}

// ---- Render, stage and sampler states ----

void Device9::MarkRenderState(D3DRENDERSTATETYPE s) {
    switch (s) {
    case D3DRS_ZENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_ZWRITEENABLE: dirty_ |= kDepth; break;
    case D3DRS_CULLMODE: dirty_ |= kCull; break;
    case D3DRS_FILLMODE:
    case D3DRS_SHADEMODE:
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_DEPTHBIAS:
    case D3DRS_SLOPESCALEDEPTHBIAS: dirty_ |= kRaster; break;
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
    case D3DRS_BLENDFACTOR: dirty_ |= kBlend; break;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL:
    case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC: dirty_ |= kStencil; break;
    case D3DRS_COLORWRITEENABLE: dirty_ |= kColorMask; break;
    case D3DRS_SCISSORTESTENABLE: dirty_ |= kScissor; break;
    case D3DRS_ALPHAREF:
    case D3DRS_TEXTUREFACTOR: dirty_ |= kUniforms; break;
    case D3DRS_DITHERENABLE: dirty_ |= kRaster; break;
    case D3DRS_LASTPIXEL:
    case D3DRS_CLIPPING: break;
    default: dirty_ |= kProgram | kUniforms; break;  // the pieces may read it
    }
}

HRESULT Device9::SetRenderState(D3DRENDERSTATETYPE s, DWORD value) {
    if (static_cast<DWORD>(s) >= 256) return Refuse(D3DERR_INVALIDCALL, "SetRenderState", "state %d", s);
    if (state_.renderStates[s] == value) return D3D_OK;
    state_.renderStates[s] = value;
    MarkRenderState(s);
    return D3D_OK;
}

HRESULT Device9::GetRenderState(D3DRENDERSTATETYPE s, DWORD* value) {
    if (!value || static_cast<DWORD>(s) >= 256) return Refuse(D3DERR_INVALIDCALL, "GetRenderState", "state %d or null", s);
    *value = state_.renderStates[s];
    return D3D_OK;
}

HRESULT Device9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD* value) {
    if (!value || stage >= kMaxStages || t < D3DTSS_COLOROP || t > D3DTSS_CONSTANT)
        return Refuse(D3DERR_INVALIDCALL, "GetTextureStageState", "stage %u state %d or null", stage, t);
    *value = state_.stageStates[stage][t];
    return D3D_OK;
}

HRESULT Device9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD value) {
    if (stage >= kMaxStages || t < D3DTSS_COLOROP || t > D3DTSS_CONSTANT)
        return Refuse(D3DERR_INVALIDCALL, "SetTextureStageState", "stage %u state %d", stage, t);
    if (state_.stageStates[stage][t] == value) return D3D_OK;
    state_.stageStates[stage][t] = value;
    dirty_ |= kProgram | kUniforms;
    return D3D_OK;
}

HRESULT Device9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE t, DWORD* value) {
    int slot = SamplerSlot(sampler);
    if (!value || slot < 0 || t < D3DSAMP_ADDRESSU || t > D3DSAMP_DMAPOFFSET)
        return Refuse(D3DERR_INVALIDCALL, "GetSamplerState", "sampler %u state %d or null", sampler, t);
    *value = state_.samplerStates[slot][t];
    return D3D_OK;
}

HRESULT Device9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE t, DWORD value) {
    int slot = SamplerSlot(sampler);
    if (slot < 0 || t < D3DSAMP_ADDRESSU || t > D3DSAMP_DMAPOFFSET)
        return Refuse(D3DERR_INVALIDCALL, "SetSamplerState", "sampler %u state %d", sampler, t);
    state_.samplerStates[slot][t] = value;
    dirty_ |= kTextures;
    return D3D_OK;
}

HRESULT Device9::GetTexture(DWORD stage, IDirect3DBaseTexture9** out) {
    int slot = SamplerSlot(stage);
    if (!out || slot < 0) return Refuse(D3DERR_INVALIDCALL, "GetTexture", "stage %u or null", stage);
    *out = state_.textures[slot];
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    int slot = SamplerSlot(stage);
    if (slot < 0) return Refuse(D3DERR_INVALIDCALL, "SetTexture", "stage %u", stage);
    if (texture && !AsTextureSource(texture)) return Refuse(D3DERR_INVALIDCALL, "SetTexture", "not a texture of this device");
    if (texture && !AsTextureSource(texture)->InVideoMemory())
        return Refuse(D3DERR_INVALIDCALL, "SetTexture", "a SYSTEMMEM or SCRATCH texture cannot be set on a stage");
    Rebind(state_.textures[slot], texture);
    dirty_ |= kTextures | kProgram | kUniforms;
    return D3D_OK;
}

HRESULT Device9::ValidateDevice(DWORD* passes) {
    if (!passes) return Refuse(D3DERR_INVALIDCALL, "ValidateDevice", "null");
    *passes = 1;
    return D3D_OK;
}

HRESULT Device9::SetPaletteEntries(UINT, const PALETTEENTRY*) {
    return Refuse(D3DERR_NOTAVAILABLE, "SetPaletteEntries", "no palettized textures");
}
HRESULT Device9::GetPaletteEntries(UINT, PALETTEENTRY*) {
    return Refuse(D3DERR_NOTAVAILABLE, "GetPaletteEntries", "no palettized textures");
}
HRESULT Device9::SetCurrentTexturePalette(UINT) {
    return Refuse(D3DERR_NOTAVAILABLE, "SetCurrentTexturePalette", "no palettized textures");
}
HRESULT Device9::GetCurrentTexturePalette(UINT*) {
    return Refuse(D3DERR_NOTAVAILABLE, "GetCurrentTexturePalette", "no palettized textures");
}

HRESULT Device9::SetScissorRect(const RECT* r) {
    if (!r) return Refuse(D3DERR_INVALIDCALL, "SetScissorRect", "null");
    state_.scissor = *r;
    dirty_ |= kScissor;
    return D3D_OK;
}

HRESULT Device9::GetScissorRect(RECT* r) {
    if (!r) return Refuse(D3DERR_INVALIDCALL, "GetScissorRect", "null");
    *r = state_.scissor;
    return D3D_OK;
}

HRESULT Device9::SetSoftwareVertexProcessing(BOOL software) {
    if (!(flags_ & D3DCREATE_MIXED_VERTEXPROCESSING) && (software != FALSE) != softwareVP_)
        return Refuse(D3DERR_INVALIDCALL, "SetSoftwareVertexProcessing", "only a mixed device switches");
    softwareVP_ = software != FALSE;
    return D3D_OK;
}
BOOL Device9::GetSoftwareVertexProcessing() { return softwareVP_ ? TRUE : FALSE; }

HRESULT Device9::SetNPatchMode(float segments) {
    if (segments != 0.0f) return Refuse(D3DERR_INVALIDCALL, "SetNPatchMode", "no N-patches");
    return D3D_OK;
}
float Device9::GetNPatchMode() { return 0.0f; }

HRESULT Device9::CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9** out) {
    if (out) *out = nullptr;
    return Refuse(D3DERR_NOTAVAILABLE, "CreateStateBlock", "no state blocks");
}
HRESULT Device9::BeginStateBlock() { return Refuse(D3DERR_NOTAVAILABLE, "BeginStateBlock", "no state blocks"); }
HRESULT Device9::EndStateBlock(IDirect3DStateBlock9** out) {
    if (out) *out = nullptr;
    return Refuse(D3DERR_INVALIDCALL, "EndStateBlock", "no BeginStateBlock");
}

HRESULT Device9::SetClipStatus(const D3DCLIPSTATUS9*) {
    return Refuse(D3DERR_NOTAVAILABLE, "SetClipStatus", "no clip status");
}
HRESULT Device9::GetClipStatus(D3DCLIPSTATUS9*) {
    return Refuse(D3DERR_NOTAVAILABLE, "GetClipStatus", "no clip status");
}

// ---- Vertex layout, streams, indices, shaders ----

HRESULT Device9::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD) {
    return Refuse(D3DERR_NOTAVAILABLE, "ProcessVertices", "not offered");
}
HRESULT Device9::CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9** out) {
    if (out) *out = nullptr;
    return Refuse(D3DERR_NOTAVAILABLE, "CreateVertexDeclaration", "vertices are described by FVF codes");
}
HRESULT Device9::SetVertexDeclaration(IDirect3DVertexDeclaration9*) {
    return Refuse(D3DERR_INVALIDCALL, "SetVertexDeclaration", "vertices are described by FVF codes");
}
HRESULT Device9::GetVertexDeclaration(IDirect3DVertexDeclaration9** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetVertexDeclaration", "null");
    *out = nullptr;
    return D3D_OK;
}

HRESULT Device9::SetFVF(DWORD fvf) {
    if (state_.fvf == fvf) return D3D_OK;
    state_.fvf = fvf;
    dirty_ |= kProgram | kStream | kUniforms;
    return D3D_OK;
}

HRESULT Device9::GetFVF(DWORD* fvf) {
    if (!fvf) return Refuse(D3DERR_INVALIDCALL, "GetFVF", "null");
    *fvf = state_.fvf;
    return D3D_OK;
}

HRESULT Device9::CreateShaderFromTokens(const char* call, bool vertex, const DWORD* tokens,
                                        const shader::InputBinding* inputs, IUnknown** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, call, "null out pointer");
    *out = nullptr;
    if (!tokens) return Refuse(D3DERR_INVALIDCALL, call, "null function");
    if (Vorn::Platform::IsFailing(vertex ? "VertexShaders" : "PixelShaders"))
        return Refuse(D3DERR_NOTAVAILABLE, call, "the device offers no %s shaders", vertex ? "vertex" : "pixel");
    // Direct3D is given no length: the stream is read up to its end token, and
    // the cache key is taken only once that is known.
    shader::Options options;
    options.inputs = inputs;
    std::string error;
    auto translation = std::make_shared<shader::Translation>();
    if (!shader::TranslateShader(tokens, shader::kMaxShaderTokens, options, translation.get(), &error))
        return Refuse(D3DERR_INVALIDCALL, call, "%s", error.c_str());
    if (translation->vertex != vertex)
        return Refuse(D3DERR_INVALIDCALL, call, "a %s shader's tokens", translation->vertex ? "vertex" : "pixel");
    std::shared_ptr<const shader::Translation> shared = std::move(translation);
    Enter();
    std::string log;
    GLuint id = ffp::CompileStage(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, shared->glsl, &log);
    if (!id) {  // the errors, not the warnings before them
        std::string errors;
        for (size_t at = 0; at < log.size();) {
            size_t end = log.find('\n', at);
            if (end == std::string::npos) end = log.size();
            if (log.substr(at, end - at).find("warning") == std::string::npos)
                errors += log.substr(at, end - at) + " ";
            at = end + 1;
        }
        return Refuse(D3DERR_INVALIDCALL, call, "its GLSL does not compile: %s", errors.c_str());
    }
    ShaderStage* stage;
    if (vertex) {
        auto* object = new VertexShader9(this, ChildKind::VertexShader, IID_IDirect3DVertexShader9);
        stage = &object->stage;
        *out = object;
    } else {
        auto* object = new PixelShader9(this, ChildKind::PixelShader, IID_IDirect3DPixelShader9);
        stage = &object->stage;
        *out = object;
    }
    stage->shader = id;
    stage->serial = NextShaderSerial();
    stage->tokens.assign(tokens, tokens + shared->tokenCount);
    stage->translation = shared;
    // Each sampler reads the texture of its own stage; a vertex shader's
    // read the vertex texture stages.
    for (int s = 0; s < 16; ++s)
        if (shared->samplers[s] != shader::kNoSampler)
            stage->uniforms[(vertex ? "vd_vs" : "vd_ps") + std::to_string(s)].ints.assign(1, vertex ? kVertexSamplerSlot + s : s);
    return D3D_OK;
}

HRESULT Device9::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** out) {
    IUnknown* made = nullptr;
    if (!out) return Refuse(D3DERR_INVALIDCALL, "CreateVertexShader", "null out pointer");
    HRESULT hr = CreateShaderFromTokens("CreateVertexShader", true, function, nullptr, &made);
    *out = static_cast<VertexShader9*>(made);
    return hr;
}

HRESULT Device9::SetVertexShader(IDirect3DVertexShader9* shader) {
    if (shader && !dynamic_cast<VertexShader9*>(shader))
        return Refuse(D3DERR_INVALIDCALL, "SetVertexShader", "not a shader of this device");
    Rebind(state_.vertexShader, shader);
    dirty_ |= kProgram | kUniforms | kTransform;
    return D3D_OK;
}

HRESULT Device9::GetVertexShader(IDirect3DVertexShader9** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetVertexShader", "null");
    *out = state_.vertexShader;
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device9::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** out) {
    IUnknown* made = nullptr;
    if (!out) return Refuse(D3DERR_INVALIDCALL, "CreatePixelShader", "null out pointer");
    HRESULT hr = CreateShaderFromTokens("CreatePixelShader", false, function, nullptr, &made);
    *out = static_cast<PixelShader9*>(made);
    return hr;
}

HRESULT Device9::SetPixelShader(IDirect3DPixelShader9* shader) {
    if (shader && !dynamic_cast<PixelShader9*>(shader))
        return Refuse(D3DERR_INVALIDCALL, "SetPixelShader", "not a shader of this device");
    Rebind(state_.pixelShader, shader);
    dirty_ |= kProgram | kUniforms | kTransform;
    return D3D_OK;
}

HRESULT Device9::GetPixelShader(IDirect3DPixelShader9** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetPixelShader", "null");
    *out = state_.pixelShader;
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

// Shader constant registers: kept here whichever shader is bound, sent to the
// bound program before a draw.
namespace {

template <class T>
HRESULT CopyConstants(const char* call, T* registers, UINT size, UINT start, const void* data, UINT count,
                      UINT width, bool set) {
    if (!data && count) return Refuse(D3DERR_INVALIDCALL, call, "null data");
    if (start > size || count > size - start)
        return Refuse(D3DERR_INVALIDCALL, call, "registers %u..%u past the %u there are", start, start + count - 1, size);
    if (!count) return D3D_OK;
    if (set)
        std::memcpy(registers + start * width, data, size_t(count) * width * sizeof(T));
    else
        std::memcpy(const_cast<void*>(data), registers + start * width, size_t(count) * width * sizeof(T));
    return D3D_OK;
}

} // namespace


HRESULT Device9::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    HRESULT hr = CopyConstants("SetVertexShaderConstantF", &constF_[0][0][0], kVertexFloats, start, data, count, 4, true);
    if (SUCCEEDED(hr) && count) ++constantVersion_[0];
    return hr;
}
HRESULT Device9::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
    return CopyConstants("GetVertexShaderConstantF", &constF_[0][0][0], kVertexFloats, start, data, count, 4, false);
}
HRESULT Device9::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
    HRESULT hr = CopyConstants("SetVertexShaderConstantI", &constI_[0][0][0], kShaderInts, start, data, count, 4, true);
    if (SUCCEEDED(hr) && count) ++constantVersion_[0];
    return hr;
}
HRESULT Device9::GetVertexShaderConstantI(UINT start, int* data, UINT count) {
    return CopyConstants("GetVertexShaderConstantI", &constI_[0][0][0], kShaderInts, start, data, count, 4, false);
}
HRESULT Device9::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
    HRESULT hr = CopyConstants("SetVertexShaderConstantB", &constB_[0][0], kShaderBools, start, data, count, 1, true);
    if (SUCCEEDED(hr) && count) ++constantVersion_[0];
    return hr;
}
HRESULT Device9::GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) {
    return CopyConstants("GetVertexShaderConstantB", &constB_[0][0], kShaderBools, start, data, count, 1, false);
}
HRESULT Device9::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    HRESULT hr = CopyConstants("SetPixelShaderConstantF", &constF_[1][0][0], kPixelFloats, start, data, count, 4, true);
    if (SUCCEEDED(hr) && count) ++constantVersion_[1];
    return hr;
}
HRESULT Device9::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
    return CopyConstants("GetPixelShaderConstantF", &constF_[1][0][0], kPixelFloats, start, data, count, 4, false);
}
HRESULT Device9::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
    HRESULT hr = CopyConstants("SetPixelShaderConstantI", &constI_[1][0][0], kShaderInts, start, data, count, 4, true);
    if (SUCCEEDED(hr) && count) ++constantVersion_[1];
    return hr;
}
HRESULT Device9::GetPixelShaderConstantI(UINT start, int* data, UINT count) {
    return CopyConstants("GetPixelShaderConstantI", &constI_[1][0][0], kShaderInts, start, data, count, 4, false);
}
HRESULT Device9::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
    HRESULT hr = CopyConstants("SetPixelShaderConstantB", &constB_[1][0], kShaderBools, start, data, count, 1, true);
    if (SUCCEEDED(hr) && count) ++constantVersion_[1];
    return hr;
}
HRESULT Device9::GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) {
    return CopyConstants("GetPixelShaderConstantB", &constB_[1][0], kShaderBools, start, data, count, 1, false);
}

HRESULT Device9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    if (stream >= static_cast<UINT>(kMaxStreams)) return Refuse(D3DERR_INVALIDCALL, "SetStreamSource", "stream %u", stream);
    if (buffer && !dynamic_cast<VertexBuffer9*>(buffer))
        return Refuse(D3DERR_INVALIDCALL, "SetStreamSource", "not a buffer of this device");
    StreamSource& s = state_.streams[stream];
    Rebind(s.buffer, buffer);
    s.offset = offset;
    s.stride = stride;
    dirty_ |= kStream;
    return D3D_OK;
}

HRESULT Device9::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** out, UINT* offset, UINT* stride) {
    if (stream >= static_cast<UINT>(kMaxStreams) || !out || !offset || !stride)
        return Refuse(D3DERR_INVALIDCALL, "GetStreamSource", "stream %u or null", stream);
    const StreamSource& s = state_.streams[stream];
    *out = s.buffer;
    if (*out) (*out)->AddRef();
    *offset = s.offset;
    *stride = s.stride;
    return D3D_OK;
}

HRESULT Device9::SetStreamSourceFreq(UINT stream, UINT setting) {
    if (stream >= static_cast<UINT>(kMaxStreams) || setting != 1)
        return Refuse(D3DERR_INVALIDCALL, "SetStreamSourceFreq", "no instancing");
    return D3D_OK;
}

HRESULT Device9::GetStreamSourceFreq(UINT stream, UINT* setting) {
    if (stream >= static_cast<UINT>(kMaxStreams) || !setting)
        return Refuse(D3DERR_INVALIDCALL, "GetStreamSourceFreq", "stream %u or null", stream);
    *setting = 1;
    return D3D_OK;
}

HRESULT Device9::SetIndices(IDirect3DIndexBuffer9* indices) {
    if (indices && !dynamic_cast<IndexBuffer9*>(indices))
        return Refuse(D3DERR_INVALIDCALL, "SetIndices", "not a buffer of this device");
    Rebind(state_.indices, indices);
    return D3D_OK;
}

HRESULT Device9::GetIndices(IDirect3DIndexBuffer9** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetIndices", "null");
    *out = state_.indices;
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device9::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) {
    return Refuse(D3DERR_NOTAVAILABLE, "DrawRectPatch", "no patches");
}
HRESULT Device9::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) {
    return Refuse(D3DERR_NOTAVAILABLE, "DrawTriPatch", "no patches");
}
HRESULT Device9::DeletePatch(UINT) { return Refuse(D3DERR_INVALIDCALL, "DeletePatch", "no patches"); }

HRESULT Device9::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** out) {
    if (out) *out = nullptr;
    return Refuse(D3DERR_NOTAVAILABLE, "CreateQuery", "query type %d not offered", type);
}

// ---- Resources ----

HRESULT Device9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                    HANDLE* shared) {
    const char* call = "CreateVertexBuffer";
    if (!out) return Refuse(D3DERR_INVALIDCALL, call, "null out pointer");
    *out = nullptr;
    if (shared) return Refuse(D3DERR_INVALIDCALL, call, "shared handles are not offered");
    if (length == 0) return Refuse(D3DERR_INVALIDCALL, call, "zero length");
    if (pool == D3DPOOL_SCRATCH || pool > D3DPOOL_SCRATCH) return Refuse(D3DERR_INVALIDCALL, call, "pool %d", pool);
    if (Vorn::Platform::IsFailing("CreateVertexBuffer")) return Refuse(D3DERR_OUTOFVIDEOMEMORY, call, "failure switch");
    D3DVERTEXBUFFER_DESC desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
    VertexBuffer9* vb = new VertexBuffer9(this, desc);
    HRESULT hr = vb->Store().Create(this, length);
    if (FAILED(hr)) {
        vb->Release();
        return Refuse(hr, call, "no memory for %u bytes", length);
    }
    *out = vb;
    return D3D_OK;
}

HRESULT Device9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DIndexBuffer9** out, HANDLE* shared) {
    const char* call = "CreateIndexBuffer";
    if (!out) return Refuse(D3DERR_INVALIDCALL, call, "null out pointer");
    *out = nullptr;
    if (shared) return Refuse(D3DERR_INVALIDCALL, call, "shared handles are not offered");
    if (length == 0) return Refuse(D3DERR_INVALIDCALL, call, "zero length");
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return Refuse(D3DERR_INVALIDCALL, call, "format %d", format);
    if (pool == D3DPOOL_SCRATCH || pool > D3DPOOL_SCRATCH) return Refuse(D3DERR_INVALIDCALL, call, "pool %d", pool);
    if (Vorn::Platform::IsFailing("CreateIndexBuffer")) return Refuse(D3DERR_OUTOFVIDEOMEMORY, call, "failure switch");
    D3DINDEXBUFFER_DESC desc = {format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
    IndexBuffer9* ib = new IndexBuffer9(this, desc);
    HRESULT hr = ib->Store().Create(this, length);
    if (FAILED(hr)) {
        ib->Release();
        return Refuse(hr, call, "no memory for %u bytes", length);
    }
    *out = ib;
    return D3D_OK;
}

HRESULT Device9::CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9** out,
                                    HANDLE*) {
    if (out) *out = nullptr;
    return Refuse(D3DERR_NOTAVAILABLE, "CreateRenderTarget", "the back buffer is the only render target");
}

HRESULT Device9::CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                           IDirect3DSurface9** out, HANDLE*) {
    if (out) *out = nullptr;
    return Refuse(D3DERR_NOTAVAILABLE, "CreateDepthStencilSurface", "the automatic depth buffer is the only one");
}

HRESULT Device9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                             IDirect3DSurface9** out, HANDLE* shared) {
    const char* call = "CreateOffscreenPlainSurface";
    if (!out) return Refuse(D3DERR_INVALIDCALL, call, "null out pointer");
    *out = nullptr;
    if (shared) return Refuse(D3DERR_INVALIDCALL, call, "shared handles are not offered");
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return Refuse(D3DERR_INVALIDCALL, call, "size %ux%u", width, height);
    if (pool == D3DPOOL_MANAGED || pool > D3DPOOL_SCRATCH) return Refuse(D3DERR_INVALIDCALL, call, "pool %d", pool);
    const FormatInfo* info = GetFormatInfo(format);
    if (!info || !info->texture) return Refuse(D3DERR_INVALIDCALL, call, "format %d", format);
    D3DSURFACE_DESC desc = {format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
    *out = new Surface9(this, desc, Surface9::Storage::Memory);
    return D3D_OK;
}

HRESULT Device9::UpdateSurface(IDirect3DSurface9* src, const RECT* srcRect, IDirect3DSurface9* dst, const POINT* point) {
    const char* call = "UpdateSurface";
    Surface9* s = dynamic_cast<Surface9*>(src);
    Surface9* d = dynamic_cast<Surface9*>(dst);
    if (!s || !d || s->GetStorage() != Surface9::Storage::Memory || d->GetStorage() != Surface9::Storage::Memory)
        return Refuse(D3DERR_INVALIDCALL, call, "two memory surfaces are needed");
    if (s->Desc().Format != d->Desc().Format) return Refuse(D3DERR_INVALIDCALL, call, "formats differ");
    const FormatInfo* info = GetFormatInfo(s->Desc().Format);
    if (!info || info->blockCompressed) return Refuse(D3DERR_INVALIDCALL, call, "format %d", s->Desc().Format);
    RECT r = {0, 0, static_cast<LONG>(s->Desc().Width), static_cast<LONG>(s->Desc().Height)};
    if (srcRect) r = *srcRect;
    POINT p = point ? *point : POINT{r.left, r.top};
    if (!srcRect && !point) p = {0, 0};
    if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(s->Desc().Width) ||
        r.bottom > static_cast<LONG>(s->Desc().Height) || r.left >= r.right || r.top >= r.bottom || p.x < 0 || p.y < 0 ||
        p.x + (r.right - r.left) > static_cast<LONG>(d->Desc().Width) ||
        p.y + (r.bottom - r.top) > static_cast<LONG>(d->Desc().Height))
        return Refuse(D3DERR_INVALIDCALL, call, "rectangle outside a surface");
    D3DLOCKED_RECT from, to;
    RECT dr = {p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
    if (FAILED(s->LockRect(&from, &r, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    if (FAILED(d->LockRect(&to, &dr, 0))) {
        s->UnlockRect();
        return D3DERR_INVALIDCALL;
    }
    const size_t rowBytes = static_cast<size_t>(r.right - r.left) * info->bytesPerPixel;
    for (LONG y = 0; y < r.bottom - r.top; ++y)
        std::memcpy(static_cast<BYTE*>(to.pBits) + y * to.Pitch, static_cast<BYTE*>(from.pBits) + y * from.Pitch,
                    rowBytes);
    s->UnlockRect();
    d->UnlockRect();
    return D3D_OK;
}

HRESULT Device9::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) {
    const char* call = "GetRenderTargetData";
    Surface9* rt = dynamic_cast<Surface9*>(renderTarget);
    Surface9* d = dynamic_cast<Surface9*>(dest);
    if (!rt || rt->GetStorage() != Surface9::Storage::RenderTarget || rt->OwnerDevice() != this)
        return Refuse(D3DERR_INVALIDCALL, call, "the source is not a render target of this device");
    if (!d || d->GetStorage() != Surface9::Storage::Memory || d->Desc().Pool != D3DPOOL_SYSTEMMEM)
        return Refuse(D3DERR_INVALIDCALL, call, "the destination is not a SYSTEMMEM surface");
    const D3DSURFACE_DESC& a = rt->Desc();
    const D3DSURFACE_DESC& b = d->Desc();
    if (a.Width != b.Width || a.Height != b.Height || a.Format != b.Format)
        return Refuse(D3DERR_INVALIDCALL, call, "sizes or formats differ (%ux%u fmt %d, %ux%u fmt %d)", a.Width, a.Height,
                      a.Format, b.Width, b.Height, b.Format);
    if (d->IsLocked()) return Refuse(D3DERR_INVALIDCALL, call, "the destination is locked");
    Enter();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (a.Format == D3DFMT_R5G6B5)
        glReadPixels(0, 0, static_cast<GLsizei>(a.Width), static_cast<GLsizei>(a.Height), GL_RGB,
                     GL_UNSIGNED_SHORT_5_6_5, d->Bits());
    else
        glReadPixels(0, 0, static_cast<GLsizei>(a.Width), static_cast<GLsizei>(a.Height), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, d->Bits());
    return D3D_OK;
}

HRESULT Device9::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* dest) {
    const char* call = "GetFrontBufferData";
    Surface9* d = dynamic_cast<Surface9*>(dest);
    if (iSwapChain != 0) return Refuse(D3DERR_INVALIDCALL, call, "swap chain %u", iSwapChain);
    if (!d || d->GetStorage() != Surface9::Storage::Memory || d->Desc().Format != D3DFMT_A8R8G8B8)
        return Refuse(D3DERR_INVALIDCALL, call, "the destination is not an A8R8G8B8 memory surface");
    if (d->IsLocked()) return Refuse(D3DERR_INVALIDCALL, call, "the destination is locked");
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    Enter();
    glFinish();
    if (!Vorn::Platform::CaptureWindow(window_, rgba, &w, &h))
        return Refuse(D3DERR_INVALIDCALL, call, "the window cannot be read");
    if (d->Desc().Width < static_cast<UINT>(w) || d->Desc().Height < static_cast<UINT>(h))
        return Refuse(D3DERR_INVALIDCALL, call, "the surface is smaller than the window's %dx%d", w, h);
    std::fill(d->Bits(), d->Bits() + static_cast<size_t>(d->Pitch()) * d->Desc().Height, BYTE(0));
    for (int y = 0; y < h; ++y) {
        BYTE* row = d->Bits() + static_cast<size_t>(y) * d->Pitch();
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            row[x * 4 + 0] = p[2];
            row[x * 4 + 1] = p[1];
            row[x * 4 + 2] = p[0];
            row[x * 4 + 3] = 0xFF;
        }
    }
    return D3D_OK;
}

HRESULT Device9::StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*, D3DTEXTUREFILTERTYPE) {
    return Refuse(D3DERR_NOTAVAILABLE, "StretchRect", "one render target, nothing to stretch between");
}

HRESULT Device9::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
    Surface9* s = dynamic_cast<Surface9*>(surface);
    if (!s || s != backBuffer_) return Refuse(D3DERR_INVALIDCALL, "ColorFill", "only the back buffer is filled");
    RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(pp_.BackBufferWidth), static_cast<LONG>(pp_.BackBufferHeight)};
    Enter();
    float c[4];
    ffp::ColorToFloats(color, c);
    glClearColor(c[0], c[1], c[2], pp_.BackBufferFormat == D3DFMT_A8R8G8B8 ? c[3] : 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    glClear(GL_COLOR_BUFFER_BIT);
    dirty_ |= kColorMask | kScissor;
    return D3D_OK;
}

HRESULT Device9::SetRenderTarget(DWORD index, IDirect3DSurface9* target) {
    if (index != 0 || target != backBuffer_)
        return Refuse(D3DERR_INVALIDCALL, "SetRenderTarget", "the back buffer is the only render target");
    return D3D_OK;
}

HRESULT Device9::GetRenderTarget(DWORD index, IDirect3DSurface9** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetRenderTarget", "null out pointer");
    *out = nullptr;
    if (index != 0) return D3DERR_NOTFOUND;
    backBuffer_->AddRef();
    *out = backBuffer_;
    return D3D_OK;
}

HRESULT Device9::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    if (surface && surface != depthSurface_)
        return Refuse(D3DERR_INVALIDCALL, "SetDepthStencilSurface", "the automatic depth buffer is the only one");
    Enter();
    const bool attach = surface != nullptr;
    const bool d16 = pp_.AutoDepthStencilFormat == D3DFMT_D16;
    if (depthRb_)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, d16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  attach ? depthRb_ : 0);
    hasDepth_ = attach && depthRb_;
    hasStencil_ = hasDepth_ && pp_.AutoDepthStencilFormat == D3DFMT_D24S8;
    dirty_ |= kDepth | kStencil;
    return D3D_OK;
}

HRESULT Device9::GetDepthStencilSurface(IDirect3DSurface9** out) {
    if (!out) return Refuse(D3DERR_INVALIDCALL, "GetDepthStencilSurface", "null out pointer");
    *out = nullptr;
    if (!depthSurface_ || !hasDepth_) return D3DERR_NOTFOUND;
    depthSurface_->AddRef();
    *out = depthSurface_;
    return D3D_OK;
}

} // namespace vorn_d3d
