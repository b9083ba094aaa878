// The OpenGL renderer: context, frame, transforms and forwarding.
#include <Vorn/OpenGL/Renderer.h>

#include <VornReports/Reports.h>
#include <VornWin32/win32.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

namespace {

// Before Create and after Delete no context is current, so there is nothing
// to create in: the box names that cause, not a missing extension or a
// failed load. The managers work on the current context, whichever renderer
// made it.
bool HasContext(const char* operation)
{
    if (wglGetCurrentContext())
        return true;
    MessageBoxA(nullptr, Vorn::Reports::NoContext("contexte GL", operation).c_str(), "Erreur GL",
                MB_OK | MB_ICONWARNING);
    return false;
}

} // namespace

OpenGL::OpenGL() = default;
OpenGL::OpenGL(const OpenGL& other) = default;
OpenGL& OpenGL::operator=(const OpenGL& other) = default;
// Members go in reverse order (shaders, text, textures, indexBuffers), each
// reporting its own leaks; the context is left alone: that is Delete's job.
OpenGL::~OpenGL() = default;

long OpenGL::Create(HWND window, int width, int height, int fullScreenFlag, int bits)
{
    sizeX = width;
    sizeY = height;
    fullScreen = fullScreenFlag;
    colorBits = bits;
    hWnd = window;

    hDC = GetDC(window);
    SetupPixelFormat(hDC); // a failure here shows up as no context below
    hRC = wglCreateContext(hDC);
    if (!hRC)
        return E_FAIL;
    wglMakeCurrent(hDC, hRC);

    OpenGL::Reshape(width, height);

    const float k = 1.0f / 255.0f;
    glClearColor(backGroundR * k, backGroundG * k, backGroundB * k, 1.0f);

    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    VertexBufferGL::getVertexBufferGL()->SetHandle(window);
    return 0;
}

long OpenGL::SetupPixelFormat(HDC dc)
{
    PIXELFORMATDESCRIPTOR descriptor;
    std::memset(&descriptor, 0, sizeof descriptor);
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = static_cast<BYTE>(colorBits);
    descriptor.cDepthBits = 24;
    descriptor.cStencilBits = 32;
    descriptor.iLayerType = PFD_MAIN_PLANE;

    int format = ChoosePixelFormat(dc, &descriptor);
    if (format == 0)
        return E_FAIL;
    if (!SetPixelFormat(dc, format, &descriptor))
        return E_FAIL;
    if (fullScreen)
        FullSreen();
    return 0;
}

void OpenGL::FullSreen()
{
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
        MessageBoxA(nullptr, "Impossible de trouver les tailles d'écran.", "Erreur", MB_OK);
        return;
    }
    // Only the size changes: depth and refresh rate stay those of the current mode.
    mode.dmPelsWidth = static_cast<DWORD>(sizeX);
    mode.dmPelsHeight = static_cast<DWORD>(sizeY);
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
        MessageBoxA(nullptr, "Taille d'écran incorrect.", "Erreur", MB_OK);
}

void OpenGL::Reshape(int width, int height)
{
    sizeX = width;
    sizeY = height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, static_cast<double>(sizeX) / sizeY, zNear, zFar);
}

void OpenGL::BeginDraw()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void OpenGL::EndDraw()
{
    SwapBuffers(hDC);
}

void OpenGL::View(void* camera)
{
    if (!camera)
        return; // a camera that failed to come: the view stays as it was
    const float* p = static_cast<const float*>(camera);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
}

void OpenGL::ClearColor(float red, float green, float blue)
{
    backGroundR = static_cast<int>(red * 255.0);
    backGroundG = static_cast<int>(green * 255.0);
    backGroundB = static_cast<int>(blue * 255.0);
    glClearColor(red, green, blue, 1.0f);
}

void OpenGL::PushMatrix() { glPushMatrix(); }
void OpenGL::PopMatrix() { glPopMatrix(); }

void OpenGL::Rotatef(float angle, float x, float y, float z)
{
    glRotatef(static_cast<float>(angle * 180.0 * 0.31830987f), x, y, z);
}

void OpenGL::Translatef(float x, float y, float z) { glTranslatef(x, y, z); }
void OpenGL::Scalef(float x, float y, float z) { glScalef(x, y, z); }

void OpenGL::GetMatrix(float* destination, unsigned long id)
{
    if (!destination)
        return;
    float values[16];
    if (id == 0)
        glGetFloatv(GL_PROJECTION_MATRIX, values);
    else if (id == 1)
        glGetFloatv(GL_MODELVIEW_MATRIX, values);
    else
        return; // no such matrix: the destination is left as it was
    Vorn::matrix<float> m(values);
    m.transpose();
    for (int i = 0; i < 16; ++i)
        destination[i] = m[i];
}

void OpenGL::Delete()
{
    wglMakeCurrent(nullptr, nullptr);
    if (hRC)
        wglDeleteContext(hRC);
    // A second Delete must not reach a context made since at the same address.
    hRC = nullptr;
    ReleaseDC(hWnd, hDC);
    hWnd = nullptr;
}

// Vertex buffers: the one process-wide manager, fetched on every call.
void* OpenGL::CreateVertexBuffer(void* data, int count, int size, unsigned long format, int dynamic)
{
    if (!HasContext("CreateVertexBuffer"))
        return nullptr;
    return VertexBufferGL::getVertexBufferGL()->Create(data, count, size, format, dynamic);
}
void OpenGL::UpdateVertexBuffer(void* buffer, void* data, int count, int size)
{
    VertexBufferGL::getVertexBufferGL()->Update(buffer, data, count, size);
}
void OpenGL::StreamSource(void* buffer, int stride, unsigned long format)
{
    VertexBufferGL::getVertexBufferGL()->StreamSource(buffer, stride, format);
}
void OpenGL::DrawIndexedVertexBuffer(int vertexCount, int primitiveCount, unsigned long type)
{
    VertexBufferGL::getVertexBufferGL()->DrawIndexed(vertexCount, primitiveCount, type);
}
void OpenGL::DrawVertexBuffer(int primitiveCount, unsigned long type)
{
    VertexBufferGL::getVertexBufferGL()->Draw(primitiveCount, type);
}
void OpenGL::DeleteVertexBuffer(void* buffer)
{
    VertexBufferGL::getVertexBufferGL()->Delete(buffer);
}

void* OpenGL::CreateIndexBuffer(unsigned int* indices, int count)
{
    if (!HasContext("CreateIndexBuffer"))
        return nullptr;
    return indexBuffers.Create(indices, count);
}
void OpenGL::BindIndexBuffer(void* buffer) { indexBuffers.Bind(buffer); }
void OpenGL::UnBindIndexBuffer() { indexBuffers.UnBind(); }
void OpenGL::DeleteIndexBuffer(void* buffer) { indexBuffers.Delete(buffer); }

void* OpenGL::CreateTexture(char* fileName)
{
    return HasContext("CreateTexture") ? textures.Create(fileName) : nullptr;
}
void OpenGL::BindTexture(void* texture, int stage) { textures.Bind(texture, stage); }
void OpenGL::ParamTex(int parameter, int value) { textures.ParamTex(parameter, value); }
void OpenGL::TextureStageState(unsigned long parameter, unsigned long value)
{
    textures.TextureStageState(parameter, value);
}
void OpenGL::UnBindTexture() { textures.UnBind(); }
void OpenGL::DeleteTexture(void* texture) { textures.Delete(texture); }

void OpenGL::CreateText(char* fontFile, int glyphCount, int firstChar)
{
    if (HasContext("CreateText"))
        text.CreateText(fontFile, glyphCount, firstChar);
}
void OpenGL::Write(const char* string, float x, float y) { text.Write(string, x, y, hWnd); }
void OpenGL::DeleteText() { text.Release(); }

void OpenGL::ShaderCreateContext()
{
    if (HasContext("ShaderCreateContext"))
        shaders.CreateContext();
}
void OpenGL::ShaderDeleteContext() { shaders.DeleteContext(); }
void* OpenGL::ShaderCreateVSFromFile(char* fileName)
{
    return HasContext("ShaderCreateVSFromFile") ? shaders.CreateVSFromFile(fileName) : nullptr;
}
void* OpenGL::ShaderCreatePSFromFile(char* fileName)
{
    return HasContext("ShaderCreatePSFromFile") ? shaders.CreatePSFromFile(fileName) : nullptr;
}
void OpenGL::ShaderLoadProgram(void* program) { shaders.LoadProgram(program); }
void* OpenGL::ShaderCreateParam(void* program, char* name) { return shaders.CreateParam(program, name); }
void OpenGL::ShaderDeleteParam(void* parameter) { shaders.DeleteParam(parameter); }
void OpenGL::ShaderSetTextureParameter(void* parameter, void* texture)
{
    shaders.SetTextureParameter(parameter, texture);
}
void OpenGL::ShaderSetStateMatrixParameter(void* parameter, unsigned long matrix,
                                           unsigned long transform)
{
    shaders.SetStateMatrixParameter(parameter, matrix, transform);
}
void OpenGL::ShaderSetParameter1fv(void* parameter, const float* values)
{
    shaders.SetParameter1fv(parameter, values);
}
void OpenGL::ShaderSetParameter2fv(void* parameter, const float* values)
{
    shaders.SetParameter2fv(parameter, values);
}
void OpenGL::ShaderSetParameter3fv(void* parameter, const float* values)
{
    shaders.SetParameter3fv(parameter, values);
}
void OpenGL::ShaderSetParameter4fv(void* parameter, const float* values)
{
    shaders.SetParameter4fv(parameter, values);
}
void OpenGL::ShaderBindVS(void* program) { shaders.BindVS(program); }
void OpenGL::ShaderUnBindVS() { shaders.UnBindVS(); }
void OpenGL::ShaderBindPS(void* program) { shaders.BindPS(program); }
void OpenGL::ShaderUnBindPS() { shaders.UnBindPS(); }
void OpenGL::ShaderDestroyProgram(void* program) { shaders.DestroyProgram(program); }
