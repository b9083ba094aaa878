// D3DX 9 core: the buffer object and the sprite.
#pragma once
#include <cfloat>

#include <d3d9.h>

#include "d3dx9math.h"

#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_DEFAULT_NONPOW2 ((UINT)-2)
#define D3DX_DEFAULT_FLOAT FLT_MAX
#define D3DX_FROM_FILE ((UINT)-3)
#define D3DFMT_FROM_FILE ((D3DFORMAT)-3)

#define _FACDD 0x876
#define MAKE_DDHRESULT(code) MAKE_HRESULT(1, _FACDD, code)
#define D3DXERR_CANNOTMODIFYINDEXBUFFER MAKE_DDHRESULT(2900)
#define D3DXERR_INVALIDMESH MAKE_DDHRESULT(2901)
#define D3DXERR_CANNOTATTRSORT MAKE_DDHRESULT(2902)
#define D3DXERR_SKINNINGNOTSUPPORTED MAKE_DDHRESULT(2903)
#define D3DXERR_TOOMANYINFLUENCES MAKE_DDHRESULT(2904)
#define D3DXERR_INVALIDDATA MAKE_DDHRESULT(2905)
#define D3DXERR_LOADEDMESHASNODATA MAKE_DDHRESULT(2906)
#define D3DXERR_DUPLICATENAMEDFRAGMENT MAKE_DDHRESULT(2907)
#define D3DXERR_CANNOTREMOVELASTITEM MAKE_DDHRESULT(2908)

#define D3DX_VERSION 0x0902
#define D3DX_SDK_VERSION 22

VORN_DEFINE_GUID(IID_ID3DXBuffer, 0x8ba5fb08, 0x5195, 0x40e2, 0xac, 0x58, 0x0d, 0x98, 0x9c, 0x3a, 0x01, 0x02);
VORN_DEFINE_GUID(IID_ID3DXSprite, 0xba0b762d, 0x7d28, 0x43ec, 0xb9, 0xdc, 0x2f, 0x84, 0x44, 0x3b, 0x06, 0x14);

// A block of bytes handed out by D3DX (adjacency, materials...).
class ID3DXBuffer : public IUnknown {
public:
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// A zero-filled buffer of the given size.
extern "C" HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer);

#define D3DXSPRITE_DONOTSAVESTATE (1 << 0)
#define D3DXSPRITE_DONOTMODIFY_RENDERSTATE (1 << 1)
#define D3DXSPRITE_OBJECTSPACE (1 << 2)
#define D3DXSPRITE_BILLBOARD (1 << 3)
#define D3DXSPRITE_ALPHABLEND (1 << 4)
#define D3DXSPRITE_SORT_TEXTURE (1 << 5)
#define D3DXSPRITE_SORT_DEPTH_FRONTTOBACK (1 << 6)
#define D3DXSPRITE_SORT_DEPTH_BACKTOFRONT (1 << 7)
#define D3DXSPRITE_DO_NOT_ADDREF_TEXTURE (1 << 8)

// Textured rectangles in screen pixels.
//
//   sprite->Begin(D3DXSPRITE_ALPHABLEND);
//   sprite->Draw(texture, &sourceRect, nullptr, &position, 0xFFFFFFFF);
//   sprite->End();
//
// Draw queues a rectangle of the source rectangle's size (the whole texture
// when null) with its top-left texel at position minus centre, transformed by
// the sprite transform; texels land one to one on pixels. The colour
// modulates the texels. Flush and End draw what is queued, in order.
// Begin saves the device state and End restores it, unless
// D3DXSPRITE_DONOTSAVESTATE. Begin sets the sprite's own render, stage and
// sampler states (alpha test, no lighting, no culling, no depth test,
// modulate, clamp, and blending with D3DXSPRITE_ALPHABLEND) unless
// D3DXSPRITE_DONOTMODIFY_RENDERSTATE, in which case the device's current
// states apply as they are. D3DXSPRITE_OBJECTSPACE, BILLBOARD and the sort
// flags are accepted and ignored: rectangles are drawn in screen space in
// the order given.
class ID3DXSprite : public IUnknown {
public:
    virtual HRESULT GetDevice(LPDIRECT3DDEVICE9* device) = 0;
    virtual HRESULT GetTransform(D3DXMATRIX* transform) = 0;
    virtual HRESULT SetTransform(const D3DXMATRIX* transform) = 0;
    virtual HRESULT SetWorldViewRH(const D3DXMATRIX* world, const D3DXMATRIX* view) = 0;
    virtual HRESULT SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view) = 0;
    virtual HRESULT Begin(DWORD flags) = 0;
    virtual HRESULT Draw(LPDIRECT3DTEXTURE9 texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                         const D3DXVECTOR3* position, D3DCOLOR color) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};
typedef ID3DXSprite* LPD3DXSPRITE;

extern "C" HRESULT D3DXCreateSprite(LPDIRECT3DDEVICE9 device, LPD3DXSPRITE* sprite);
