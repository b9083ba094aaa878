/// \file
/// IndexBufferGL, the OpenGL renderer's index buffers.
#pragma once
#include <Vorn/OpenGL/ArbBufferProcs.h>

/// Index buffers of one OpenGL renderer: 32-bit indices in an ARB element
/// buffer, or in a block of system memory once the extension was found missing
/// (that fall-back is for good: later creations never go back to ARB).
///
/// Bind hands the indices to GL through the colour-index array, which in RGBA
/// rendering does nothing else: the vertex manager's DrawIndexed reads its
/// pointer back. UnBind after the draw.
///
/// The fall-back waits until no buffer object is alive: until then a Create
/// that finds the extension gone returns null.
///
/// At most 1000 system-memory index buffers per manager, live or deleted.
class IndexBufferGL {
public:
    /// System-memory buffers one manager can make, live or deleted.
    static constexpr unsigned int kSlots = 1000;

    ///@{
    /// Type of one ARB entry point, as ArbBufferProcs names it.
    using BindBufferProc = ArbBufferProcs::BindBuffer;
    using GenBuffersProc = ArbBufferProcs::GenBuffers;
    using BufferDataProc = ArbBufferProcs::BufferData;
    using GetBufferParameterivProc = ArbBufferProcs::GetBufferParameteriv;
    using DeleteBuffersProc = ArbBufferProcs::DeleteBuffers;
    ///@}

    /// No buffers; ARB until a Create finds it missing.
    IndexBufferGL();
    /// Frees nothing; warns when buffers are still alive.
    ~IndexBufferGL();
    /// Copies every field: both then hold the same buffers.
    IndexBufferGL& operator=(const IndexBufferGL& other) = default;

    /// Makes an index buffer of count indices, checking the extension first
    /// (the current context's); a handle, or null on failure.
    void* Create(unsigned int* indices, int count);
    /// Makes an index buffer in system memory; null when the slots are used up
    /// or count is negative.
    void* Create_noARB(unsigned int* indices, int count);
    /// Hands the buffer's indices to the next indexed draw; null does nothing.
    void Bind(void* handle);
    /// Lets go of the indices after the draw.
    void UnBind();
    /// Frees a buffer and its handle; null does nothing.
    void Delete(void* handle);

    int liveCount;         ///< buffers made and not yet deleted
    bool useARB;           ///< true while buffers are ARB buffer objects
    void* blocks[kSlots];  ///< system-memory blocks by slot; null once deleted
    unsigned int nextSlot; ///< slot the next system-memory buffer takes
    ///@{
    /// ARB entry point fetched by Create; null before the first.
    BindBufferProc glBindBufferARB;
    GenBuffersProc glGenBuffersARB;
    BufferDataProc glBufferDataARB;
    GetBufferParameterivProc glGetBufferParameterivARB;
    DeleteBuffersProc glDeleteBuffersARB;
    ///@}

private:
    struct EntryPoints {
        BindBufferProc bind;
        GenBuffersProc gen;
        BufferDataProc data;
        GetBufferParameterivProc getParameter;
        DeleteBuffersProc remove;
    };
    void RestoreEntryPoints(const EntryPoints& from);
};
