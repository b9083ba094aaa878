// D3DX 8 core: the buffer object and the Direct3D 8 sprite.
#pragma once
#include <cfloat>

#include <d3d8.h>
#include "d3dx8math.h"

#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_DEFAULT_FLOAT FLT_MAX

#define _FACDD 0x876
#define MAKE_DDHRESULT(code) MAKE_HRESULT(1, _FACDD, code)
#define D3DXERR_CANNOTMODIFYINDEXBUFFER MAKE_DDHRESULT(2900)
#define D3DXERR_INVALIDMESH MAKE_DDHRESULT(2901)
#define D3DXERR_CANNOTATTRSORT MAKE_DDHRESULT(2902)
#define D3DXERR_SKINNINGNOTSUPPORTED MAKE_DDHRESULT(2903)
#define D3DXERR_TOOMANYINFLUENCES MAKE_DDHRESULT(2904)
#define D3DXERR_INVALIDDATA MAKE_DDHRESULT(2905)
#define D3DXERR_LOADEDMESHASNODATA MAKE_DDHRESULT(2906)

VORN_DEFINE_GUID(IID_ID3DXBuffer, 0x8ba5fb08, 0x5195, 0x40e2, 0xac, 0x58, 0x0d, 0x98, 0x9c, 0x3a, 0x01, 0x02);

// The same buffer object as D3DX 9's.
class ID3DXBuffer : public IUnknown {
public:
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

extern "C" HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer);

// Textured rectangles in screen pixels. Begin takes no flags and always
// blends with the texture's alpha; Draw scales the source rectangle, turns
// it by rotation radians around the rotation centre (relative to its
// top-left corner, after scaling) and moves it by translation. Null vectors
// mean no scaling, centre (0, 0) and no translation.
class ID3DXSprite8 : public IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
    virtual HRESULT Begin() = 0;
    virtual HRESULT Draw(IDirect3DTexture8* texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                         const D3DXVECTOR2* rotationCenter, FLOAT rotation, const D3DXVECTOR2* translation,
                         D3DCOLOR color) = 0;
    virtual HRESULT DrawTransform(IDirect3DTexture8* texture, const RECT* sourceRect, const D3DXMATRIX* transform,
                                  D3DCOLOR color) = 0;
    virtual HRESULT End() = 0;
};

typedef ID3DXSprite8 ID3DXSprite;
typedef ID3DXSprite8* LPD3DXSPRITE;

extern "C" HRESULT D3DXCreateSprite(IDirect3DDevice8* device, ID3DXSprite8** sprite);
