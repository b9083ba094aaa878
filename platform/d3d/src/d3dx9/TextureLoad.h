// D3DXCreateTextureFromFile[InMemory][Ex]: textures made and filled from decoded
// images through the device's public interface.
#include <d3dx9.h>

#include <Vorn/Image.h>
#include <Vorn/Platform.h>

#include "Debug.h"
#include "ImageFile.h"
#include "ImageOps.h"

#include <algorithm>
#include <new>

namespace {

using vorn_d3d::Refuse;
using vorn_d3dx9::Picture;
using vorn_d3dx9::CompressedFormat;
using vorn_d3dx9::DecodeImage;
using vorn_d3dx9::DescribeImage;
using vorn_d3dx9::ReadImageFile;
namespace Image = Vorn::Image;

// Returns the smallest power of two not below size, stopping at 2^31 so the shift cannot overflow:
// 300 gives 512, 256 stays 256, and 0 gives 1.
UINT PowerOfTwo(UINT size)
{
    UINT p = 1;
    while (p < size && p < 0x80000000u)
        p <<= 1;
    return p;
}

// For a 300-texel side, 0 or D3DX_DEFAULT gives 512, D3DX_DEFAULT_NONPOW2 or D3DX_FROM_FILE keeps
// 300, and any other value is used as asked.
UINT TextureSide(UINT asked, UINT fileSide)
{
    if (asked == 0 || asked == D3DX_DEFAULT)
        return PowerOfTwo(fileSide);
    if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE)
        return fileSide;
    return asked;
}

// The texture format for an uncompressed picture: the one asked for when it
// can be written, else 32 bits with alpha when the file has some or a colour
// key will make some, else without.
D3DFORMAT PixelFormat(D3DFORMAT asked, const Image::Decoded& image, D3DCOLOR colourKey)
{
    // A requested format is used only when PixelBytes gives it a nonzero size. A file without
    // alpha plus a nonzero colour key still gets A8R8G8B8.
    if (asked != D3DFMT_UNKNOWN && asked != D3DFMT_FROM_FILE && vorn_d3dx9::PixelBytes(asked) != 0)
        return asked;
    bool alpha = vorn_d3dx9::HasAlpha(DescribeImage(image).Format);
    return alpha || colourKey != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// Writes one level through LockRect: rows of pixels, or block rows.
HRESULT FillLevel(IDirect3DTexture9* texture, UINT level, D3DFORMAT format, const Picture* picture,
                  const uint8_t* blocks, UINT width, UINT height)
{
    D3DLOCKED_RECT locked;
    HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr))
        return hr;
    uint8_t* out = static_cast<uint8_t*>(locked.pBits);
    // Each pixel row is written at a multiple of the lock pitch, which may exceed width times the
    // texel size. Compressed levels are copied in 4x4 blocks: a 10x6 level has 3 blocks across and
    // 2 block rows.
    if (picture) {
        for (UINT y = 0; y < height; ++y)
            vorn_d3dx9::WriteRow(format, &picture->argb[size_t(y) * width], width, out + size_t(y) * locked.Pitch);
    } else {
        size_t rowBytes = size_t((width + 3) / 4) * vorn_d3dx9::BlockBytes(format);
        for (UINT row = 0; row < (height + 3) / 4; ++row)
            std::copy_n(blocks + row * rowBytes, rowBytes, out + size_t(row) * locked.Pitch);
    }
    return texture->UnlockRect(level);
}

// A non-null blocks pointer selects the compressed path in Fill, and pictures is used otherwise.
// The format, size and level count drive both the creation and the fill.
struct Content {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0, height = 0, levels = 0;
    std::vector<Picture> pictures;           // uncompressed: one per level
    const Image::Decoded* blocks = nullptr;  // compressed: the file's levels
};

HRESULT Fill(IDirect3DTexture9* texture, const Content& content)
{
    for (UINT level = 0; level < content.levels; ++level) {
        // Each level halves with a floor of 1: at level 3, 300x200 gives 37x25, and 256x1 gives
        // 32x1.
        UINT w = std::max(1u, content.width >> level), h = std::max(1u, content.height >> level);
        HRESULT hr;
        if (content.blocks) {
            // content.levels never exceeds the file's level count on this path, because
            // CreateFromImage takes the smaller of the two.
            const Image::Level& l = content.blocks->levels[level];
            hr = FillLevel(texture, level, content.format, nullptr, content.blocks->data.data() + l.offset, w, h);
        } else {
            hr = FillLevel(texture, level, content.format, &content.pictures[level], nullptr, w, h);
        }
        if (FAILED(hr))
            return hr;
    }
    return D3D_OK;
}

// Fills the new texture directly. If any level fails, the whole chain is filled into a
// system-memory copy and uploaded with UpdateTexture. On failure the texture is released; *texture
// is written only on success.
HRESULT MakeTexture(IDirect3DDevice9* device, const Content& content, DWORD usage, D3DPOOL pool,
                    IDirect3DTexture9** texture)
{
    IDirect3DTexture9* made = nullptr;
    HRESULT hr = device->CreateTexture(content.width, content.height, content.levels, usage, content.format, pool,
                                       &made, nullptr);
    if (FAILED(hr))
        return hr;
    hr = Fill(made, content);
    if (FAILED(hr)) {
        // A texture that cannot be locked (default pool) is filled from a
        // system-memory copy.
        IDirect3DTexture9* staging = nullptr;
        hr = device->CreateTexture(content.width, content.height, content.levels, 0, content.format,
                                   D3DPOOL_SYSTEMMEM, &staging, nullptr);
        if (SUCCEEDED(hr)) {
            hr = Fill(staging, content);
            if (SUCCEEDED(hr))
                hr = device->UpdateTexture(staging, made);
            staging->Release();
        }
    }
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    *texture = made;
    return D3D_OK;
}

HRESULT CreateFromImage(IDirect3DDevice9* device, const Image::Decoded& image, UINT width, UINT height,
                        UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                        DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info, IDirect3DTexture9** texture,
                        const char* call)
{
    (void)mipFilter; // every chain is box-filtered
    Content content;
    content.width = TextureSide(width, UINT(image.width));
    content.height = TextureSide(height, UINT(image.height));
    D3DCAPS9 caps;
    // The 4096 limits are used when the caps cannot be read or report zero.
    UINT maxWidth = 4096, maxHeight = 4096;
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth && caps.MaxTextureHeight) {
        maxWidth = caps.MaxTextureWidth;
        maxHeight = caps.MaxTextureHeight;
    }
    // The check follows the rounding: a 5000-wide image at D3DX_DEFAULT becomes 8192 and is
    // refused by a device that takes 4096.
    if (content.width == 0 || content.height == 0 || content.width > maxWidth || content.height > maxHeight)
        return Refuse(D3DERR_INVALIDCALL, call, "a texture of %u x %u, the device takes at most %u x %u",
                      content.width, content.height, maxWidth, maxHeight);
    UINT fullChain = vorn_d3dx9::FullChainLength(content.width, content.height);

    D3DFORMAT fileFormat = CompressedFormat(image.compression);
    // Compressed blocks are kept only when nothing has to change: the same format, the file's own
    // size and no colour key. A 300x200 block file at D3DX_DEFAULT becomes 512 wide, so it goes
    // through pixels instead.
    bool keepBlocks = fileFormat != D3DFMT_UNKNOWN && !image.levels.empty() &&
                      (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE || format == fileFormat) &&
                      content.width == UINT(image.width) && content.height == UINT(image.height) && colourKey == 0;
    if (keepBlocks) {
        UINT fileLevels = UINT(image.levels.size());
        content.format = fileFormat;
        content.blocks = &image;
        // A 9-level file gives 9 levels at the defaults, 4 when 4 are asked for, and 9 when 12 are
        // asked for.
        content.levels = mipLevels == 0 || mipLevels == D3DX_DEFAULT || mipLevels == D3DX_FROM_FILE
                             ? fileLevels
                             : std::min(mipLevels, fileLevels);
        if (SUCCEEDED(MakeTexture(device, content, usage, pool, texture))) {
            if (info)
                *info = DescribeImage(image);
            return D3D_OK;
        }
        // The device would not take the blocks: fall back to pixels.
        content.blocks = nullptr;
    }

    Picture source;
    // Only level 0 of a compressed file is decoded; the lower levels are rebuilt by NextLevel. An
    // uncompressed file is read from its channel count and row order.
    bool decoded = fileFormat != D3DFMT_UNKNOWN
                       ? !image.levels.empty() &&
                             vorn_d3dx9::PictureFromBlocks(fileFormat, image.data.data() + image.levels[0].offset,
                                                           image.levels[0].size, UINT(image.width),
                                                           UINT(image.height), source)
                       : vorn_d3dx9::PictureFromPixels(image.data.data(), image.data.size(), UINT(image.width),
                                                       UINT(image.height), image.channels, image.bottomUp, source);
    if (!decoded)
        return Refuse(D3DXERR_INVALIDDATA, call, "pixels that do not fill the image");
    // The key is applied once, to the source at file size, before any resampling.
    if (colourKey != 0)
        vorn_d3dx9::ApplyColourKey(source, colourKey);

    content.format = PixelFormat(format, image, colourKey);
    // D3DX_FROM_FILE keeps the file's level count, capped by the full chain, for a compressed
    // file, and a single level otherwise. An explicit count is capped by the full chain.
    if (mipLevels == 0 || mipLevels == D3DX_DEFAULT)
        content.levels = fullChain;
    else if (mipLevels == D3DX_FROM_FILE)
        content.levels = fileFormat != D3DFMT_UNKNOWN ? std::min<UINT>(UINT(image.levels.size()), fullChain) : 1;
    else
        content.levels = std::min(mipLevels, fullChain);
    try {
        content.pictures.reserve(content.levels);
        // Level 0 is resampled to the texture size, with D3DX_DEFAULT meaning a box filter. Each
        // further level is made from the one before it.
        content.pictures.push_back(vorn_d3dx9::Resample(source, content.width, content.height,
                                                        filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter));
        for (UINT level = 1; level < content.levels; ++level)
            content.pictures.push_back(vorn_d3dx9::NextLevel(content.pictures.back()));
    } catch (const std::bad_alloc&) {
        return Refuse(E_OUTOFMEMORY, call, "no memory for %u x %u texels", content.width, content.height);
    }
    HRESULT hr = MakeTexture(device, content, usage, pool, texture);
    // When the device refuses the chosen format, one more attempt is made with A8R8G8B8.
    if (FAILED(hr) && content.format != D3DFMT_A8R8G8B8) {
        content.format = D3DFMT_A8R8G8B8;
        hr = MakeTexture(device, content, usage, pool, texture);
    }
    if (FAILED(hr))
        return Refuse(hr, call, "the device made no %u x %u texture of %u levels", content.width, content.height,
                      content.levels);
    if (info)
        *info = DescribeImage(image);
    return D3D_OK;
}

// image must outlive CreateFromImage, because content.blocks points into it. A bad_alloc escaping
// CreateFromImage becomes E_OUTOFMEMORY.
HRESULT CreateFromMemory(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size, UINT width, UINT height,
                         UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                         DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info, LPDIRECT3DTEXTURE9* texture,
                         const char* call)
{
    Image::Decoded image;
    HRESULT hr = DecodeImage(data, size, image, call);
    if (FAILED(hr))
        return hr;
    try {
        return CreateFromImage(device, image, width, height, mipLevels, usage, format, pool, filter, mipFilter,
                               colourKey, info, texture, call);
    } catch (const std::bad_alloc&) {
        return Refuse(E_OUTOFMEMORY, call, "out of memory");
    }
}

HRESULT CreateFromFile(LPDIRECT3DDEVICE9 device, LPCSTR file, UINT width, UINT height, UINT mipLevels,
                       DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                       D3DCOLOR colourKey, D3DXIMAGE_INFO* info, LPDIRECT3DTEXTURE9* texture, const char* call)
{
    Image::Buffer bytes;
    HRESULT hr = ReadImageFile(file, bytes, call);
    if (FAILED(hr))
        return hr;
    return CreateFromMemory(device, bytes.data(), UINT(bytes.size()), width, height, mipLevels, usage, format,
                            pool, filter, mipFilter, colourKey, info, texture, call);
}

// Clears *texture once it is known to be writable. On false, hr holds the result the caller must
// return.
bool Ready(LPDIRECT3DDEVICE9 device, LPDIRECT3DTEXTURE9* texture, const char* call, HRESULT& hr)
{
    if (!texture) {
        hr = Refuse(D3DERR_INVALIDCALL, call, "no place for the texture");
        return false;
    }
    *texture = nullptr;
    if (!device) {
        hr = Refuse(D3DERR_INVALIDCALL, call, "no device");
        return false;
    }
    return true;
}

} // namespace

// Uses the defaults: power-of-two sides, a full mip chain, the managed pool, a format chosen from
// the image, a box filter and no colour key.
HRESULT D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR file, LPDIRECT3DTEXTURE9* texture)
{
    const char* call = "D3DXCreateTextureFromFileA";
    HRESULT hr;
    if (!Ready(device, texture, call, hr))
        return hr;
    if (Vorn::Platform::IsFailing(call))
        return Refuse(E_OUTOFMEMORY, call, "made to fail by the test switch");
    return CreateFromFile(device, file, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, texture, call);
}

// The palette argument is never read or written.
HRESULT D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR file, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* /*palette*/, LPDIRECT3DTEXTURE9* texture)
{
    const char* call = "D3DXCreateTextureFromFileExA";
    HRESULT hr;
    if (!Ready(device, texture, call, hr))
        return hr;
    if (Vorn::Platform::IsFailing(call))
        return Refuse(E_OUTOFMEMORY, call, "made to fail by the test switch");
    return CreateFromFile(device, file, width, height, mipLevels, usage, format, pool, filter, mipFilter, colorKey,
                          srcInfo, texture, call);
}

// Unlike the file variants, the in-memory ones do not check the IsFailing test switch.
HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size,
                                          LPDIRECT3DTEXTURE9* texture)
{
    const char* call = "D3DXCreateTextureFromFileInMemory";
    HRESULT hr;
    if (!Ready(device, texture, call, hr))
        return hr;
    return CreateFromMemory(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, texture, call);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* /*palette*/,
                                            LPDIRECT3DTEXTURE9* texture)
{
    const char* call = "D3DXCreateTextureFromFileInMemoryEx";
    HRESULT hr;
    if (!Ready(device, texture, call, hr))
        return hr;
    return CreateFromMemory(device, data, size, width, height, mipLevels, usage, format, pool, filter, mipFilter,
                            colorKey, srcInfo, texture, call);
}
