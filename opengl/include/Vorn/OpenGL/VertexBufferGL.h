#pragma once
#include <VornWin32/types.h>

// Vertex buffers of every OpenGL renderer in the process: one manager, made on
// the first getVertexBufferGL() (a renderer's Create, with its context current).
class VertexBufferGL {
public:
    static VertexBufferGL* getVertexBufferGL();
    VertexBufferGL& operator=(const VertexBufferGL& other) = default;
    ~VertexBufferGL();

    void SetHandle(HWND window);
    void* Create(void* data, int count, int size, unsigned long format, int dynamic);
    void* Create_noARB(void* data, int count, int size, unsigned long format);
    void Update(void* handle, void* data, int count, int size);
    void StreamSource(void* handle, int stride, unsigned long format);
    void SetTexAttribut(int set);
    void Draw(int primitiveCount, unsigned long primitive);
    void DrawIndexed(int vertexCount, int primitiveCount, unsigned long primitive);
    void Delete(void* handle);

    HWND hWnd = nullptr;

private:
    VertexBufferGL();
};
