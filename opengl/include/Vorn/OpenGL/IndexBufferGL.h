#pragma once
#include <cstddef>

// Index buffers of one OpenGL renderer: 32-bit indices in an ARB element
// buffer, or in a block of system memory once the extension was found missing
// (that fall-back is for good: later creations never go back to ARB).
//
// Bind hands the indices to GL through the colour-index array, which in RGBA
// rendering does nothing else: the vertex manager's DrawIndexed reads its
// pointer back. UnBind after the draw.
//
// At most 1000 system-memory index buffers per manager, live or deleted.
class IndexBufferGL {
public:
    static constexpr unsigned int kSlots = 1000;

    using BindBufferProc = void (*)(unsigned int target, unsigned int buffer);
    using GenBuffersProc = void (*)(int count, unsigned int* buffers);
    using BufferDataProc = void (*)(unsigned int target, std::ptrdiff_t size, const void* data,
                                    unsigned int usage);
    using GetBufferParameterivProc = void (*)(unsigned int target, unsigned int pname, int* value);
    using DeleteBuffersProc = void (*)(int count, const unsigned int* buffers);

    IndexBufferGL();
    // Frees nothing; warns when buffers are still alive.
    ~IndexBufferGL();
    IndexBufferGL& operator=(const IndexBufferGL& other) = default;

    void* Create(unsigned int* indices, int count);
    void* Create_noARB(unsigned int* indices, int count);
    void Bind(void* handle);
    void UnBind();
    void Delete(void* handle);

    int liveCount;
    bool useARB;
    void* blocks[kSlots];
    unsigned int nextSlot;
    BindBufferProc glBindBufferARB;
    GenBuffersProc glGenBuffersARB;
    BufferDataProc glBufferDataARB;
    GetBufferParameterivProc glGetBufferParameterivARB;
    DeleteBuffersProc glDeleteBuffersARB;
};
