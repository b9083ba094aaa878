/// \file
/// VertexBufferGL, the vertex buffers of every OpenGL renderer in the process.
#pragma once
#include <VornWin32/types.h>

#include <Vorn/OpenGL/ArbBufferProcs.h>

/// Vertex buffers of every OpenGL renderer in the process: one manager, made on
/// the first getVertexBufferGL() (a renderer's Create, with its context current).
///
/// The data lives in ARB buffer objects when the driver has all seven entry
/// points, and otherwise in blocks of system memory read through client arrays;
/// the choice is made once, at construction. A handle is a heap cell holding
/// the buffer object's name or the block's slot number.
///
/// Drawing: StreamSource(handle, stride, format), textures (each Bind calls
/// SetTexAttribut for its stage), the index manager's Bind for indexed draws,
/// Draw or DrawIndexed, then the index manager's UnBind. A draw sets the client
/// arrays from the format and disables them again, unbinds the buffer and
/// leaves the current colour white.
///
/// At most 1000 system-memory buffers per process, live or deleted: slots are
/// never reused.
class VertexBufferGL {
public:
    /// System-memory buffers the process can make, live or deleted.
    static constexpr unsigned int kSlots = 1000;

    ///@{
    /// Type of one ARB entry point, as ArbBufferProcs names it.
    using BindBufferProc = ArbBufferProcs::BindBuffer;
    using GenBuffersProc = ArbBufferProcs::GenBuffers;
    using BufferDataProc = ArbBufferProcs::BufferData;
    using GetBufferParameterivProc = ArbBufferProcs::GetBufferParameteriv;
    using DeleteBuffersProc = ArbBufferProcs::DeleteBuffers;
    using MapBufferProc = ArbBufferProcs::MapBuffer;
    using UnmapBufferProc = ArbBufferProcs::UnmapBuffer;
    ///@}

    /// The process's one manager, made on the first call with a context current.
    static VertexBufferGL* getVertexBufferGL();
    /// Copies every field: both then hold the same buffers.
    VertexBufferGL& operator=(const VertexBufferGL& other) = default;
    /// Frees nothing; warns when buffers are still alive.
    ~VertexBufferGL();

    /// Sets the window whose size pre-transformed (VERTEX_XYZRHW) vertices are placed in.
    void SetHandle(HWND window);
    /// Makes a buffer of count vertices of size bytes, filled from data when
    /// given; dynamic 1 asks for a buffer rewritten often. Null on failure.
    void* Create(void* data, int count, int size, unsigned long format, int dynamic);
    /// Makes a buffer in system memory; null when the slots are used up or the size is negative.
    void* Create_noARB(void* data, int count, int size, unsigned long format);
    /// Writes count * size bytes of data at the buffer's start; a system-memory
    /// block keeps its size and drops the bytes past it. Null handle or data does nothing.
    void Update(void* handle, void* data, int count, int size);
    /// Selects the buffer, stride and VertexFlag word of the next draws.
    void StreamSource(void* handle, int stride, unsigned long format);
    /// Points the client-active texture unit at set k of the current stream.
    void SetTexAttribut(int set);
    /// Draws primitiveCount primitives of a PrimitiveCode from the stream's start.
    void Draw(int primitiveCount, unsigned long primitive);
    /// Draws primitiveCount primitives through the bound indices; vertexCount is not needed here.
    void DrawIndexed(int vertexCount, int primitiveCount, unsigned long primitive);
    /// Frees a buffer and its handle (and the stream, if it was this one); null does nothing.
    void Delete(void* handle);

    int liveCount;         ///< buffers made and not yet deleted
    bool useARB;           ///< ARB buffer objects, or else system memory; chosen at construction
    void* blocks[kSlots];  ///< system-memory blocks by slot; null once deleted
    unsigned int nextSlot; ///< slot the next system-memory buffer takes
    int stride;            ///< bytes from one vertex to the next in the stream
    unsigned long format;  ///< VertexFlag word of the stream
    unsigned int* current; ///< handle of the stream; null when none
    HWND hWnd;             ///< window of SetHandle
    ///@{
    /// ARB entry point fetched at construction; null when the driver lacks it.
    BindBufferProc glBindBufferARB;
    GenBuffersProc glGenBuffersARB;
    BufferDataProc glBufferDataARB;
    GetBufferParameterivProc glGetBufferParameterivARB;
    DeleteBuffersProc glDeleteBuffersARB;
    MapBufferProc glMapBufferARB;
    UnmapBufferProc glUnmapBufferARB;
    ///@}

private:
    VertexBufferGL();
    void DrawWith(int primitiveCount, unsigned long primitive, bool indexed);
    // Set k's pointer on the client-active unit, when the format has it; the
    // stream is already bound (or base is its block).
    void PointTexCoords(int set, const unsigned char* base);
};
