// Reading a flexible vertex format: what D3DX 9 and 8 both need for a
// vertex's size, and D3DX 9 for its declaration.
#pragma once
#include <d3dx9mesh.h>

namespace vorn_d3dx {

// Components of the position part, beside x, y, z: rhw or w, and blend weights.
inline bool PositionLayout(DWORD fvf, BYTE& type, BYTE& usage, UINT& weights)
{
    weights = 0;
    usage = D3DDECLUSAGE_POSITION;
    type = D3DDECLTYPE_FLOAT3;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: return true;
    case D3DFVF_XYZRHW: type = D3DDECLTYPE_FLOAT4; usage = D3DDECLUSAGE_POSITIONT; return true;
    case D3DFVF_XYZW: type = D3DDECLTYPE_FLOAT4; return true;
    case D3DFVF_XYZB1: weights = 1; return true;
    case D3DFVF_XYZB1 + 2: weights = 2; return true;
    case D3DFVF_XYZB1 + 4: weights = 3; return true;
    case D3DFVF_XYZB1 + 6: weights = 4; return true;
    case D3DFVF_XYZB1 + 8: weights = 5; return true;
    default: return false;
    }
}

inline UINT TexCoordCount(DWORD fvf, UINT set)
{
    switch ((fvf >> (set * 2 + 16)) & 3) {
    case D3DFVF_TEXTUREFORMAT1: return 1;
    case D3DFVF_TEXTUREFORMAT3: return 3;
    case D3DFVF_TEXTUREFORMAT4: return 4;
    default: return 2;
    }
}

inline UINT TexCoordSets(DWORD fvf) { return (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT; }

} // namespace vorn_d3dx
