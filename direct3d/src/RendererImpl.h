// Device, frame, transforms and forwarding of a Direct3D renderer, for the
// back-end that instantiates it on its face.
// Direct3D's names come with the face's header, which that source includes
// first: the code is the same for both versions.
#pragma once
#include <Vorn/Direct3D/Renderer.h>
#include <VornReports/Reports.h>
#include <VornWin32/win32.h>

#include <cstring>

namespace Vorn {
namespace Direct3D {
namespace detail {

// 16-bit colour comes with a 16-bit depth buffer, which has no stencil.
inline bool DepthHasStencil(int colorBits) { return colorBits != 16; }

// Before Create and after Delete there is nothing to create in: the box
// names that cause, not the failure of a load or of a buffer.
template <class Face>
bool HasDevice(const typename Face::Device* device, const char* operation)
{
    if (device)
        return true;
    MessageBoxA(nullptr, Vorn::Reports::NoContext("device", operation).c_str(), Face::kErrorTitle,
                MB_OK | MB_ICONWARNING);
    return false;
}

template <typename T>
void ReleaseOnce(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace detail

template <class Face>
Renderer<Face>::Renderer()
    : d3d(nullptr),
      device(nullptr),
      matrixStack(nullptr),
      sphereMesh(nullptr),
      torusMesh(nullptr),
      teapotMesh(nullptr),
      boxMesh(nullptr)
{
}

// Members go in reverse order (shaders, text, textures, vertexBuffers,
// indexBuffers), each reporting its own leaks; the device is Delete's job.
template <class Face>
Renderer<Face>::~Renderer() = default;

template <class Face>
long Renderer<Face>::Create(HWND window, int width, int height, int fullScreenFlag, int bits)
{
    sizeX = width;
    sizeY = height;
    hWnd = window;
    fullScreen = fullScreenFlag;
    colorBits = bits;

    D3DXCreateMatrixStack(0, &matrixStack);
    d3d = Face::CreateDirect3D();
    if (!d3d)
        return E_FAIL;

    D3DDISPLAYMODE mode;
    std::memset(&mode, 0, sizeof mode);
    d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);

    D3DPRESENT_PARAMETERS parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.BackBufferWidth = static_cast<UINT>(width);
    parameters.BackBufferHeight = static_cast<UINT>(height);
    if (bits == 32)
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    else if (bits == 16)
        parameters.BackBufferFormat = D3DFMT_R5G6B5;
    else
        parameters.BackBufferFormat = mode.Format;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = fullScreenFlag == 0 ? TRUE : FALSE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = detail::DepthHasStencil(bits) ? D3DFMT_D24S8 : D3DFMT_D16;
    parameters.Flags = 0;
    parameters.FullScreen_RefreshRateInHz = 0;
    Face::SetPresentation(parameters);

    // Without hardware transform and lighting, the reference device does it all.
    typename Face::Caps caps;
    std::memset(&caps, 0, sizeof caps);
    D3DDEVTYPE type = D3DDEVTYPE_REF;
    DWORD behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (SUCCEEDED(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps)) &&
        (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) {
        type = D3DDEVTYPE_HAL;
        behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    }
    device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, type, window, behaviour, &parameters,
                                 &device))) {
        device = nullptr;
        return E_FAIL;
    }

    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);

    Renderer::Reshape(width, height);

    sphereMesh = nullptr;
    torusMesh = nullptr;
    teapotMesh = nullptr;
    boxMesh = nullptr;
    return S_OK;
}

template <class Face>
void Renderer<Face>::Reshape(int width, int height)
{
    sizeX = width;
    sizeY = height;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float fovY = fov * 3.1415927f * 0.0055555557f;
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovRH(&projection, fovY, aspect, zNear, zFar);
    // Before Create only the size is kept; Create comes back here.
    if (device)
        device->SetTransform(D3DTS_PROJECTION, &projection);
}

template <class Face>
void Renderer<Face>::View(void* camera)
{
    if (!device || !camera)
        return; // a camera that failed to come: the view stays as it was
    const float* p = static_cast<const float*>(camera);
    const D3DXVECTOR3 eye(p[0], p[1], p[2]);
    const D3DXVECTOR3 target(p[3], p[4], p[5]);
    const D3DXVECTOR3 up(p[6], p[7], p[8]);
    D3DXMATRIX view;
    D3DXMatrixLookAtRH(&view, &eye, &target, &up);
    device->SetTransform(D3DTS_VIEW, &view);
}

template <class Face>
void Renderer<Face>::ClearColor(float red, float green, float blue)
{
    backGroundR = static_cast<int>(red * 255.0);
    backGroundG = static_cast<int>(green * 255.0);
    backGroundB = static_cast<int>(blue * 255.0);
}

template <class Face>
void Renderer<Face>::BeginDraw()
{
    if (!device)
        return;
    // Alpha 255, then the low byte of each background field.
    const D3DCOLOR colour = 0xFF000000u | (static_cast<DWORD>(backGroundR) & 0xFF) << 16 |
                            (static_cast<DWORD>(backGroundG) & 0xFF) << 8 |
                            (static_cast<DWORD>(backGroundB) & 0xFF);
    // Asking to clear a stencil the depth buffer lacks refuses the whole clear.
    DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    if (detail::DepthHasStencil(colorBits))
        flags |= D3DCLEAR_STENCIL;
    device->Clear(0, nullptr, flags, colour, 1.0f, 0);
    device->BeginScene();
}

template <class Face>
void Renderer<Face>::EndDraw()
{
    if (!device)
        return;
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

template <class Face>
void Renderer<Face>::SetWorldFromStack()
{
    if (!device)
        return;
    device->SetTransform(D3DTS_WORLD, matrixStack->GetTop());
}

// The model operations compose in the object's frame ("Local"): each new
// transform goes before the top, so later calls act inside earlier ones.
// The stack comes with Create and goes with Delete.
template <class Face>
void Renderer<Face>::PushMatrix()
{
    if (matrixStack)
        matrixStack->Push();
}

template <class Face>
void Renderer<Face>::PopMatrix()
{
    if (!matrixStack)
        return;
    matrixStack->Pop();
    SetWorldFromStack();
}

template <class Face>
void Renderer<Face>::Rotatef(float angle, float x, float y, float z)
{
    if (!matrixStack)
        return;
    D3DXVECTOR3 axis(x, y, z);
    matrixStack->RotateAxisLocal(&axis, angle);
    SetWorldFromStack();
}

template <class Face>
void Renderer<Face>::Translatef(float x, float y, float z)
{
    if (!matrixStack)
        return;
    matrixStack->TranslateLocal(x, y, z);
    SetWorldFromStack();
}

template <class Face>
void Renderer<Face>::Scalef(float x, float y, float z)
{
    if (!matrixStack)
        return;
    matrixStack->ScaleLocal(x, y, z);
    SetWorldFromStack();
}

template <class Face>
void Renderer<Face>::GetMatrix(float* destination, unsigned long id)
{
    if (!device || !destination)
        return;
    D3DXMATRIX m;
    if (id == Vorn::MATRIX_PROJECTION) {
        device->GetTransform(D3DTS_PROJECTION, &m);
    } else if (id == Vorn::MATRIX_MODELVIEW) {
        D3DXMATRIX world, view;
        device->GetTransform(D3DTS_WORLD, &world);
        device->GetTransform(D3DTS_VIEW, &view);
        D3DXMatrixMultiply(&m, &world, &view);
    } else {
        return; // no such matrix: the destination is left as it was
    }
    // Transposed: the translation comes out in elements 3, 7 and 11, as on OpenGL.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            destination[4 * i + j] = m.m[j][i];
}

template <class Face>
void Renderer<Face>::Delete()
{
    detail::ReleaseOnce(sphereMesh);
    detail::ReleaseOnce(torusMesh);
    detail::ReleaseOnce(teapotMesh);
    detail::ReleaseOnce(boxMesh);
    detail::ReleaseOnce(matrixStack);
    detail::ReleaseOnce(device);
    detail::ReleaseOnce(d3d);
}

template <class Face>
void* Renderer<Face>::CreateVertexBuffer(void* data, int count, int size, unsigned long format,
                                         int dynamic)
{
    if (!detail::HasDevice<Face>(device, "CreateVertexBuffer"))
        return nullptr;
    return vertexBuffers.Create(data, count, size, format, dynamic, device);
}
template <class Face>
void Renderer<Face>::UpdateVertexBuffer(void* buffer, void* data, int count, int size)
{
    vertexBuffers.Update(buffer, data, count, size, device);
}
template <class Face>
void Renderer<Face>::StreamSource(void* buffer, int stride, unsigned long format)
{
    vertexBuffers.StreamSource(buffer, stride, format, device);
    // The format just set took a bound vertex program's place.
    if constexpr (Face::kFormatTakesVertexShader)
        shaders.RebindVertexProgram(static_cast<DWORD>(vertexBuffers.GetFVF(format)));
}
template <class Face>
void Renderer<Face>::DrawIndexedVertexBuffer(int vertexCount, int primitiveCount, unsigned long type)
{
    vertexBuffers.DrawIndexed(vertexCount, primitiveCount, type, device);
}
template <class Face>
void Renderer<Face>::DrawVertexBuffer(int primitiveCount, unsigned long type)
{
    vertexBuffers.Draw(primitiveCount, type, device);
}
template <class Face>
void Renderer<Face>::DeleteVertexBuffer(void* buffer) { vertexBuffers.Delete(buffer); }

template <class Face>
void* Renderer<Face>::CreateIndexBuffer(unsigned int* indices, int count)
{
    if (!detail::HasDevice<Face>(device, "CreateIndexBuffer"))
        return nullptr;
    return indexBuffers.Create(indices, count, device);
}
template <class Face>
void Renderer<Face>::BindIndexBuffer(void* buffer) { indexBuffers.Bind(buffer, device); }
template <class Face>
void Renderer<Face>::UnBindIndexBuffer() { indexBuffers.UnBind(device); }
template <class Face>
void Renderer<Face>::DeleteIndexBuffer(void* buffer) { indexBuffers.Delete(buffer); }

template <class Face>
void* Renderer<Face>::CreateTexture(char* fileName)
{
    if (!detail::HasDevice<Face>(device, "CreateTexture"))
        return nullptr;
    return textures.Create(fileName, device);
}
template <class Face>
void Renderer<Face>::BindTexture(void* texture, int stage) { textures.Bind(texture, stage, device); }
template <class Face>
void Renderer<Face>::ParamTex(int parameter, int value) { textures.ParamTex(parameter, value, device); }
template <class Face>
void Renderer<Face>::TextureStageState(unsigned long parameter, unsigned long value)
{
    textures.TextureStageState(parameter, value, device);
}
template <class Face>
void Renderer<Face>::UnBindTexture() { textures.UnBind(device); }
template <class Face>
void Renderer<Face>::DeleteTexture(void* texture) { textures.Delete(texture); }

template <class Face>
void Renderer<Face>::CreateText(char* fontFile, int glyphCount, int firstChar)
{
    if (detail::HasDevice<Face>(device, "CreateText"))
        text.CreateText(fontFile, glyphCount, firstChar, device);
}
template <class Face>
void Renderer<Face>::Write(const char* string, float x, float y) { text.Write(string, x, y, device); }
template <class Face>
void Renderer<Face>::DeleteText() { text.Release(); }

template <class Face>
void Renderer<Face>::ShaderCreateContext()
{
    if (detail::HasDevice<Face>(device, "ShaderCreateContext"))
        shaders.CreateContext(device);
}
template <class Face>
void Renderer<Face>::ShaderDeleteContext() { shaders.DeleteContext(); }
template <class Face>
void* Renderer<Face>::ShaderCreateVSFromFile(char* fileName)
{
    return detail::HasDevice<Face>(device, "ShaderCreateVSFromFile") ? shaders.CreateVSFromFile(fileName) : nullptr;
}
template <class Face>
void* Renderer<Face>::ShaderCreatePSFromFile(char* fileName)
{
    return detail::HasDevice<Face>(device, "ShaderCreatePSFromFile") ? shaders.CreatePSFromFile(fileName) : nullptr;
}
template <class Face>
void Renderer<Face>::ShaderLoadProgram(void* program) { shaders.LoadProgram(program); }
template <class Face>
void* Renderer<Face>::ShaderCreateParam(void* program, char* name)
{
    return shaders.CreateParam(program, name);
}
template <class Face>
void Renderer<Face>::ShaderDeleteParam(void* parameter) { shaders.DeleteParam(parameter); }
template <class Face>
void Renderer<Face>::ShaderSetTextureParameter(void* parameter, void* texture)
{
    shaders.SetTextureParameter(parameter, texture);
}
template <class Face>
void Renderer<Face>::ShaderSetStateMatrixParameter(void* parameter, unsigned long matrix,
                                                   unsigned long transform)
{
    shaders.SetStateMatrixParameter(parameter, matrix, transform);
}
// The Cg layer takes as many floats as the parameter holds: one body for all four.
template <class Face>
void Renderer<Face>::ShaderSetParameter1fv(void* parameter, const float* values)
{
    shaders.SetParameterfv(parameter, values);
}
template <class Face>
void Renderer<Face>::ShaderSetParameter2fv(void* parameter, const float* values)
{
    Renderer::ShaderSetParameter1fv(parameter, values);
}
template <class Face>
void Renderer<Face>::ShaderSetParameter3fv(void* parameter, const float* values)
{
    Renderer::ShaderSetParameter1fv(parameter, values);
}
template <class Face>
void Renderer<Face>::ShaderSetParameter4fv(void* parameter, const float* values)
{
    Renderer::ShaderSetParameter1fv(parameter, values);
}
// The program's profile decides whether it becomes the vertex or the pixel shader.
template <class Face>
void Renderer<Face>::ShaderBindVS(void* program) { shaders.BindVS(program); }
template <class Face>
void Renderer<Face>::ShaderBindPS(void* program) { Renderer::ShaderBindVS(program); }
template <class Face>
void Renderer<Face>::ShaderUnBindVS() { shaders.UnBindVS(); }
template <class Face>
void Renderer<Face>::ShaderUnBindPS() { shaders.UnBindPS(); }
template <class Face>
void Renderer<Face>::ShaderDestroyProgram(void* program) { shaders.DestroyProgram(program); }

} // namespace Direct3D
} // namespace Vorn
