// Vertex and index buffers of the Direct3D 9 renderer.
#include "ThisBackend.h"

#include <VornWin32/win32.h>

VertexBufferDX9::VertexBufferDX9() : liveCount(0) {}

VertexBufferDX9::~VertexBufferDX9()
{
    if (liveCount > 0)
        MessageBoxA(nullptr, "Les vertexbuffer n'ont pas tous été supprimés. DX", "Erreur",
                    MB_ICONWARNING);
}

IndexBufferDX9::IndexBufferDX9() : liveCount(0) {}

IndexBufferDX9::~IndexBufferDX9()
{
    if (liveCount > 0)
        MessageBoxA(nullptr, "Les indexbuffer n'ont pas tous été supprimés. DX", "Erreur",
                    MB_ICONWARNING);
}

#include "Buffers.inc"
