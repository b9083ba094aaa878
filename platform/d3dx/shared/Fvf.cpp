// Flexible vertex formats: their size and their vertex declaration.
#include <d3dx9mesh.h>

namespace {

// Components of the position part, beside x, y, z: rhw or w, and blend weights.
bool PositionLayout(DWORD fvf, BYTE& type, BYTE& usage, UINT& weights)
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

UINT TexCoordCount(DWORD fvf, UINT set)
{
    switch ((fvf >> (set * 2 + 16)) & 3) {
    case D3DFVF_TEXTUREFORMAT1: return 1;
    case D3DFVF_TEXTUREFORMAT3: return 3;
    case D3DFVF_TEXTUREFORMAT4: return 4;
    default: return 2;
    }
}

UINT TexCoordSets(DWORD fvf) { return (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT; }

} // namespace

UINT D3DXGetFVFVertexSize(DWORD fvf)
{
    BYTE type, usage;
    UINT weights;
    if (!PositionLayout(fvf, type, usage, weights))
        return 0;
    UINT size = type == D3DDECLTYPE_FLOAT4 ? 16 : 12;
    size += weights * 4;
    if (fvf & D3DFVF_NORMAL)
        size += 12;
    if (fvf & D3DFVF_PSIZE)
        size += 4;
    if (fvf & D3DFVF_DIFFUSE)
        size += 4;
    if (fvf & D3DFVF_SPECULAR)
        size += 4;
    UINT sets = TexCoordSets(fvf);
    for (UINT set = 0; set < sets && set < 8; ++set)
        size += TexCoordCount(fvf, set) * 4;
    return size;
}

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
    add(type, usage, 0, type == D3DDECLTYPE_FLOAT4 ? 16 : 12);
    if (weights > 0) {
        // With an index byte group last, the final "weight" holds the indices.
        bool indices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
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
        UINT n = TexCoordCount(fvf, set);
        add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + n - 1), D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(set),
            static_cast<WORD>(n * 4));
    }
    declaration[count] = D3DVERTEXELEMENT9 D3DDECL_END();
    return D3D_OK;
}
