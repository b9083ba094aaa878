// D3DX 9 texture loading: BMP, TGA, PNG, JPEG, PPM and DDS files into
// IDirect3DTexture9 objects, and their description as D3DXIMAGE_INFO.
//
// Sizes: D3DX_DEFAULT (or 0) takes the file's size rounded up to a power of
// two; D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE keep it. Levels: D3DX_DEFAULT
// (or 0) makes the full chain down to 1x1, box-filtered; D3DX_FROM_FILE keeps
// a DDS file's own levels. A DXT1, DXT3 or DXT5 file asked for in its own
// format (D3DFMT_UNKNOWN or D3DFMT_FROM_FILE) keeps its blocks and its own
// levels. Other images become A8R8G8B8 (X8R8G8B8 for files without alpha
// when no colour key is given), or the format asked for when it is one of
// A8R8G8B8, X8R8G8B8, A8B8G8R8, X8B8G8R8, R5G6B5, X1R5G5B5, A1R5G5B5,
// A4R4G4B4, X4R4G4B4, A8L8, A8 or L8; scaled with a box filter when the
// texture size differs from the file's (D3DX_FILTER_NONE: copied to the
// top-left corner; D3DX_FILTER_POINT: nearest texel). A colour key (ARGB, 0
// for none) turns every texel of that colour into transparent black. Sizes
// past the device's largest texture are refused.
//
// A missing file gives D3DERR_NOTAVAILABLE, a malformed or unknown one
// D3DXERR_INVALIDDATA; nothing is created then.
#pragma once
#include "d3dx9core.h"

#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
#define D3DX_FILTER_MIRROR (7 << 16)
#define D3DX_FILTER_DITHER (1 << 19)
#define D3DX_FILTER_DITHER_DIFFUSION (2 << 19)
#define D3DX_FILTER_SRGB_IN (1 << 21)
#define D3DX_FILTER_SRGB_OUT (2 << 21)
#define D3DX_FILTER_SRGB (3 << 21)

#define D3DX_SKIP_DDS_MIP_LEVELS_MASK 0x1F
#define D3DX_SKIP_DDS_MIP_LEVELS_SHIFT 26

enum D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
    D3DXIFF_FORCE_DWORD = 0x7fffffff
};

// What the file holds, not what a texture made from it holds.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};
typedef D3DXIMAGE_INFO* LPD3DXIMAGE_INFO;

extern "C" {

HRESULT D3DXGetImageInfoFromFileA(LPCSTR file, D3DXIMAGE_INFO* info);
HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info);

// The file's size (rounded up to powers of two), format and full mip chain,
// in D3DPOOL_MANAGED.
HRESULT D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR file, LPDIRECT3DTEXTURE9* texture);

// palette: not written; paletted files come expanded to true colour.
HRESULT D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR file, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* palette, LPDIRECT3DTEXTURE9* texture);

HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size,
                                          LPDIRECT3DTEXTURE9* texture);
HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            LPDIRECT3DTEXTURE9* texture);

} // extern "C"

#define D3DXGetImageInfoFromFile D3DXGetImageInfoFromFileA
#define D3DXCreateTextureFromFile D3DXCreateTextureFromFileA
#define D3DXCreateTextureFromFileEx D3DXCreateTextureFromFileExA
