// Vertex and index buffers of a Direct3D renderer, for the back-end that
// instantiates them on its face.
// Direct3D's names come with the face's header, which that source includes
// first: the code is the same for both versions.
#pragma once
#include "DeleteHandle.h"

#include <Vorn/Direct3D/IndexBuffers.h>
#include <Vorn/Direct3D/VertexBuffers.h>

#include <Vorn/Core/VertexFormat.h>
#include <VornWin32/win32.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace Vorn {
namespace Direct3D {
namespace detail {

// Fills the first bytes of a buffer: the application's data, or zeros when
// it gives none (an empty buffer to fill later).
template <class Face, class Buffer>
bool Fill(Buffer* buffer, const void* data, UINT bytes)
{
    typename Face::LockBytes target = nullptr;
    if (FAILED(buffer->Lock(0, bytes, &target, 0)))
        return false;
    if (data)
        std::memcpy(target, data, bytes);
    else
        std::memset(target, 0, bytes);
    buffer->Unlock();
    return true;
}

} // namespace detail

template <class Face>
VertexBuffers<Face>::VertexBuffers() : liveCount(0)
{
}

template <class Face>
VertexBuffers<Face>::~VertexBuffers()
{
    if (liveCount > 0)
        MessageBoxA(nullptr, "Les vertexbuffer n'ont pas tous été supprimés. DX", "Erreur",
                    MB_ICONWARNING);
}

template <class Face>
IndexBuffers<Face>::IndexBuffers() : liveCount(0)
{
}

template <class Face>
IndexBuffers<Face>::~IndexBuffers()
{
    if (liveCount > 0)
        MessageBoxA(nullptr, "Les indexbuffer n'ont pas tous été supprimés. DX", "Erreur",
                    MB_ICONWARNING);
}

template <class Face>
unsigned long VertexBuffers<Face>::GetFVF(unsigned long format) { return Vorn::FormatToFVF(format); }

template <class Face>
typename Face::VertexBuffer* VertexBuffers<Face>::Create(void* data, int count, int size,
                                                         unsigned long format, int dynamic,
                                                         typename Face::Device* device)
{
    const long long bytes = static_cast<long long>(count) * size;
    const DWORD usage = Vorn::IsDynamicUsage(dynamic) ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : 0;
    typename Face::VertexBuffer* buffer = nullptr;
    // No device, or a negative or oversized product: refused like a failed creation.
    if (!device || bytes < 0 || bytes > UINT_MAX ||
        FAILED(Face::CreateVertexBuffer(device, static_cast<UINT>(bytes), usage,
                                        static_cast<DWORD>(GetFVF(format)), D3DPOOL_DEFAULT,
                                        &buffer))) {
        MessageBoxA(nullptr, "Erreur à la création du VertexBuffer.", "Error", MB_ICONWARNING);
        if (buffer)
            buffer->Release();
        return nullptr;
    }
    if (!detail::Fill<Face>(buffer, data, static_cast<UINT>(bytes))) {
        MessageBoxA(nullptr, "Erreur remplissage de la mémoire vidéo.", "Error", MB_ICONWARNING);
        buffer->Release();
        return nullptr;
    }
    ++liveCount;
    return buffer;
}

// A failed lock leaves the buffer as it was: still valid, still to be deleted.
// Without data there is nothing to write.
template <class Face>
void VertexBuffers<Face>::Update(void* handle, void* data, int count, int size, typename Face::Device*)
{
    if (!handle || !data)
        return;
    auto* buffer = static_cast<typename Face::VertexBuffer*>(handle);
    const long long bytes = static_cast<long long>(count) * size;
    if (bytes < 0 || bytes > UINT_MAX || !detail::Fill<Face>(buffer, data, static_cast<UINT>(bytes)))
        MessageBoxA(nullptr, "Erreur remplissage de la mémoire vidéo. Update", "Error",
                    MB_ICONWARNING);
}

template <class Face>
void VertexBuffers<Face>::StreamSource(void* handle, int stride, unsigned long format,
                                       typename Face::Device* device)
{
    if (!device)
        return;
    auto* buffer = static_cast<typename Face::VertexBuffer*>(handle);
    // Stream first: where the format is a vertex shader handle, it then
    // selects the fixed-function format for that stream.
    Face::SetStream(device, buffer, 0, static_cast<UINT>(stride));
    Face::SetVertexFormat(device, static_cast<DWORD>(GetFVF(format)));
}

template <class Face>
void VertexBuffers<Face>::DrawIndexed(int vertexCount, int primitiveCount, unsigned long primitive,
                                      typename Face::Device* device)
{
    const unsigned long type = Vorn::PrimitiveToD3D(primitive);
    if (type == 0 || !device)
        return;
    Face::DrawIndexed(device, static_cast<D3DPRIMITIVETYPE>(type), 0,
                      static_cast<UINT>(vertexCount), 0, static_cast<UINT>(primitiveCount));
}

template <class Face>
void VertexBuffers<Face>::Draw(int primitiveCount, unsigned long primitive, typename Face::Device* device)
{
    const unsigned long type = Vorn::PrimitiveToD3D(primitive);
    if (type == 0 || !device)
        return;
    device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(type), 0, static_cast<UINT>(primitiveCount));
}

template <class Face>
void VertexBuffers<Face>::Delete(void* handle)
{
    detail::DeleteHandle(liveCount, static_cast<typename Face::VertexBuffer*>(handle));
}

template <class Face>
typename Face::IndexBuffer* IndexBuffers<Face>::Create(unsigned int* indices, int count, typename Face::Device* device)
{
    static const char kRefused[] = "Erreur de création du IndexBuffer";
    // A negative count has no array to make: refused like a failed creation.
    if (count < 0 || !device) {
        MessageBoxA(nullptr, kRefused, "Erreur", MB_ICONWARNING);
        return nullptr;
    }
    // The 16-bit copy first, so that a failed allocation leaves no buffer
    // behind; an index above 65535 wraps around. No indices: zeros.
    std::unique_ptr<uint16_t[]> shortIndices(new (std::nothrow) uint16_t[static_cast<size_t>(count)]);
    if (!shortIndices) {
        MessageBoxA(nullptr, kRefused, "Erreur", MB_ICONWARNING);
        return nullptr;
    }
    for (int i = 0; i < count; ++i)
        shortIndices[i] = indices ? static_cast<uint16_t>(indices[i]) : 0;

    const UINT bytes = 2u * static_cast<UINT>(count);
    typename Face::IndexBuffer* buffer = nullptr;
    if (FAILED(Face::CreateIndexBuffer(device, bytes, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                       &buffer))) {
        MessageBoxA(nullptr, kRefused, "Erreur", MB_ICONWARNING);
        if (buffer)
            buffer->Release();
        return nullptr;
    }
    if (!detail::Fill<Face>(buffer, shortIndices.get(), bytes)) {
        MessageBoxA(nullptr, "Erreur de la re-copie de l'IndexBuffer", "Erreur", MB_ICONWARNING);
        buffer->Release();
        return nullptr;
    }
    ++liveCount;
    return buffer;
}

template <class Face>
void IndexBuffers<Face>::Bind(void* handle, typename Face::Device* device)
{
    if (!handle) {
        MessageBoxA(nullptr, "ElementBufferID est NULL DX", "ERROR", MB_ICONWARNING);
        return;
    }
    if (!device)
        return;
    Face::SetIndices(device, static_cast<typename Face::IndexBuffer*>(handle));
}

template <class Face>
void IndexBuffers<Face>::UnBind(typename Face::Device* device)
{
    if (!device)
        return;
    Face::SetIndices(device, nullptr);
}

template <class Face>
void IndexBuffers<Face>::Delete(void* handle)
{
    detail::DeleteHandle(liveCount, static_cast<typename Face::IndexBuffer*>(handle));
}

} // namespace Direct3D
} // namespace Vorn
