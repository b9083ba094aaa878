#include <Vorn/OpenGL/VertexBufferGL.h>

VertexBufferGL* VertexBufferGL::getVertexBufferGL()
{
    static VertexBufferGL manager;
    return &manager;
}

VertexBufferGL::VertexBufferGL() = default;
VertexBufferGL::~VertexBufferGL() = default;
void VertexBufferGL::SetHandle(HWND window) { hWnd = window; }
void* VertexBufferGL::Create(void*, int, int, unsigned long, int) { return nullptr; }
void* VertexBufferGL::Create_noARB(void*, int, int, unsigned long) { return nullptr; }
void VertexBufferGL::Update(void*, void*, int, int) {}
void VertexBufferGL::StreamSource(void*, int, unsigned long) {}
void VertexBufferGL::SetTexAttribut(int) {}
void VertexBufferGL::Draw(int, unsigned long) {}
void VertexBufferGL::DrawIndexed(int, int, unsigned long) {}
void VertexBufferGL::Delete(void*) {}
