#pragma once
#include <VornWin32/types.h>

#include <Vorn/OpenGL/ArbBufferProcs.h>

// Vertex buffers of every OpenGL renderer in the process: one manager, made on
// the first getVertexBufferGL() (a renderer's Create, with its context current).
//
// The data lives in ARB buffer objects when the driver has all seven entry
// points, and otherwise in blocks of system memory read through client arrays;
// the choice is made once, at construction. A handle is a heap cell holding
// the buffer object's name or the block's slot number.
//
// Drawing: StreamSource(handle, stride, format), textures (each Bind calls
// SetTexAttribut for its stage), the index manager's Bind for indexed draws,
// Draw or DrawIndexed, then the index manager's UnBind. A draw sets the client
// arrays from the format and disables them again, unbinds the buffer and
// leaves the current colour white.
//
// At most 1000 system-memory buffers per process, live or deleted: slots are
// never reused.
class VertexBufferGL {
public:
    static constexpr unsigned int kSlots = 1000;

    using BindBufferProc = ArbBufferProcs::BindBuffer;
    using GenBuffersProc = ArbBufferProcs::GenBuffers;
    using BufferDataProc = ArbBufferProcs::BufferData;
    using GetBufferParameterivProc = ArbBufferProcs::GetBufferParameteriv;
    using DeleteBuffersProc = ArbBufferProcs::DeleteBuffers;
    using MapBufferProc = ArbBufferProcs::MapBuffer;
    using UnmapBufferProc = ArbBufferProcs::UnmapBuffer;

    static VertexBufferGL* getVertexBufferGL();
    VertexBufferGL& operator=(const VertexBufferGL& other) = default;
    // Frees nothing; warns when buffers are still alive.
    ~VertexBufferGL();

    void SetHandle(HWND window);
    void* Create(void* data, int count, int size, unsigned long format, int dynamic);
    void* Create_noARB(void* data, int count, int size, unsigned long format);
    void Update(void* handle, void* data, int count, int size);
    void StreamSource(void* handle, int stride, unsigned long format);
    // Points the client-active texture unit at set k of the current stream.
    void SetTexAttribut(int set);
    void Draw(int primitiveCount, unsigned long primitive);
    void DrawIndexed(int vertexCount, int primitiveCount, unsigned long primitive);
    void Delete(void* handle);

    int liveCount;
    bool useARB;
    void* blocks[kSlots];
    unsigned int nextSlot;
    int stride;
    unsigned long format;
    unsigned int* current;
    HWND hWnd;
    BindBufferProc glBindBufferARB;
    GenBuffersProc glGenBuffersARB;
    BufferDataProc glBufferDataARB;
    GetBufferParameterivProc glGetBufferParameterivARB;
    DeleteBuffersProc glDeleteBuffersARB;
    MapBufferProc glMapBufferARB;
    UnmapBufferProc glUnmapBufferARB;

private:
    VertexBufferGL();
    void DrawWith(int primitiveCount, unsigned long primitive, bool indexed);
    // Set k's pointer on the client-active unit, when the format has it; the
    // stream is already bound (or base is its block).
    void PointTexCoords(int set, const unsigned char* base);
};
