// Vertex and index buffers of the Direct3D 8 renderer.
#include "ThisBackend.h"

#include <VornWin32/win32.h>

VertexBufferDX8::VertexBufferDX8() : liveCount(0) {}

VertexBufferDX8::~VertexBufferDX8()
{
    if (liveCount > 0)
        MessageBoxA(nullptr, "Les vertexbuffer n'ont pas tous été supprimés. DX", "Erreur",
                    MB_ICONWARNING);
}

IndexBufferDX8::IndexBufferDX8() : liveCount(0) {}

IndexBufferDX8::~IndexBufferDX8()
{
    if (liveCount > 0)
        MessageBoxA(nullptr, "Les indexbuffer n'ont pas tous été supprimés. DX", "Erreur",
                    MB_ICONWARNING);
}

#include "Buffers.inc"
