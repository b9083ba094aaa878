// The size of a flexible vertex format's vertex.
#include "Fvf.h"

using vorn_d3dx::PositionLayout;
using vorn_d3dx::TexCoordCount;
using vorn_d3dx::TexCoordSets;

UINT D3DXGetFVFVertexSize(DWORD fvf)
{
    BYTE type, usage;
    UINT weights;
    // Position bits outside PositionLayout's cases make the whole FVF unusable, so the size is 0.
    if (!PositionLayout(fvf, type, usage, weights))
        return 0;
    // XYZRHW and XYZW carry four floats (16 bytes); every other position carries three. Each blend
    // weight adds one float.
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
    // At most eight sets are counted, whatever the count field says. Each coordinate is a 4-byte
    // float, so a two-coordinate set adds 8.
    for (UINT set = 0; set < sets && set < 8; ++set)
        size += TexCoordCount(fvf, set) * 4;
    return size;
}
