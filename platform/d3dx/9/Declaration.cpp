// The vertex declaration of a flexible vertex format: D3DX 9's alone, as
// Direct3D 8 declares vertices with shader tokens.
#include "Fvf.h"

using vorn_d3dx::PositionLayout;
using vorn_d3dx::TexCoordCount;
using vorn_d3dx::TexCoordSets;

// The elements go to stream 0, packed in FVF order: position, blend weights, blend indices,
// normal, point size, diffuse, specular and texture sets, then the end marker. The array needs
// room for MAX_FVF_DECL_SIZE entries, and a format PositionLayout rejects, or one with more than 8
// texture sets, gives D3DERR_INVALIDCALL.
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE])
{
    if (!declaration)
        return D3DERR_INVALIDCALL;
    BYTE type, usage;
    UINT weights;
    UINT sets = TexCoordSets(fvf);
    if (!PositionLayout(fvf, type, usage, weights) || sets > 8)
        return D3DERR_INVALIDCALL;
    UINT count = 0;
    WORD offset = 0;
    auto add = [&](BYTE elementType, BYTE elementUsage, BYTE index, WORD size) {
        declaration[count++] = D3DVERTEXELEMENT9{0, offset, elementType, D3DDECLMETHOD_DEFAULT, elementUsage, index};
        offset = static_cast<WORD>(offset + size);
    };
    // A FLOAT4 position takes 16 bytes and any other position type takes 12, so every later offset
    // starts from that value.
    add(type, usage, 0, type == D3DDECLTYPE_FLOAT4 ? 16 : 12);
    if (weights > 0) {
        // With an index byte group last, the final "weight" holds the indices.
        bool indices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
        // Example: 3 weights with D3DFVF_LASTBETA_UBYTE4 give FLOAT2 blend weights at offset 12, 8
        // bytes long, and UBYTE4 indices at offset 20.
        UINT realWeights = indices ? weights - 1 : weights;
        if (realWeights > 0)
            add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + realWeights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0,
                static_cast<WORD>(realWeights * 4));
        if (indices)
            add((fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR,
                D3DDECLUSAGE_BLENDINDICES, 0, 4);
    }
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_PSIZE)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    for (UINT set = 0; set < sets; ++set) {
        // A set of n floats maps to FLOAT1 through FLOAT4 and takes 4·n bytes; a two-float set
        // becomes FLOAT2, 8 bytes, and its usage index is the set number.
        UINT n = TexCoordCount(fvf, set);
        add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + n - 1), D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(set),
            static_cast<WORD>(n * 4));
    }
    // The end marker goes right after the last element written, so the unused entries after it are
    // never read.
    declaration[count] = D3DVERTEXELEMENT9 D3DDECL_END();
    return D3D_OK;
}
