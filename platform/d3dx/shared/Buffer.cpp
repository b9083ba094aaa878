// ID3DXBuffer: a block of bytes.
#include <d3dx9core.h>

#include "Unknown.h"

#include <new>
#include <vector>

namespace {

// Owns its bytes in a vector that starts zero-filled, so a fresh buffer never exposes old memory.
class Buffer final : public vorn_d3dx::Unknown<ID3DXBuffer> {
public:
    explicit Buffer(DWORD size) : bytes_(size, 0) {}

    HRESULT QueryInterface(REFIID iid, void** object) override { return QueryAs(iid, IID_ID3DXBuffer, object); }
    // An empty buffer (size 0) reports a null pointer rather than whatever an empty vector's
    // data() returns.
    LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    std::vector<unsigned char> bytes_;
};

} // namespace

HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    try {
        *buffer = new Buffer(numBytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
