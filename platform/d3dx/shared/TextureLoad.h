// Texture loading on either face: textures made and filled from decoded
// images through the device's public interface. Included after a face's
// traits (D3DXFace9.h or D3DXFace8.h).
#pragma once
#include <Vorn/Image.h>
#include <Vorn/Platform.h>

#include "Debug.h"
#include "ImageFile.h"
#include "ImageOps.h"

#include <algorithm>
#include <new>

namespace vorn_d3dx {

using vorn_d3d::Refuse;

// D3DX 9's D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE and D3DFMT_FROM_FILE, which
// D3DX 8 has no names for but takes alike.
constexpr UINT kNonPowerOfTwo = UINT(-2);
constexpr UINT kFromFile = UINT(-3);
constexpr D3DFORMAT kFormatFromFile = D3DFORMAT(-3);

inline UINT PowerOfTwo(UINT size)
{
    UINT p = 1;
    while (p < size && p < 0x80000000u)
        p <<= 1;
    return p;
}

inline UINT TextureSide(UINT asked, UINT fileSide)
{
    if (asked == 0 || asked == D3DX_DEFAULT)
        return PowerOfTwo(fileSide);
    if (asked == kNonPowerOfTwo || asked == kFromFile)
        return fileSide;
    return asked;
}

// The texture format for an uncompressed picture: the one asked for when it
// can be written, else 32 bits with alpha when the file has some or a colour
// key will make some, else without.
inline D3DFORMAT PixelFormat(D3DFORMAT asked, const Vorn::Image::Decoded& image, D3DCOLOR colourKey)
{
    if (asked != D3DFMT_UNKNOWN && asked != kFormatFromFile && PixelBytes(asked) != 0)
        return asked;
    bool alpha = HasAlpha(DescribeImage(image).Format);
    return alpha || colourKey != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// Writes one level through LockRect: rows of pixels, or block rows.
template <class Texture>
HRESULT FillLevel(Texture* texture, UINT level, D3DFORMAT format, const Picture* picture,
                  const uint8_t* blocks, UINT width, UINT height)
{
    D3DLOCKED_RECT locked;
    HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr))
        return hr;
    uint8_t* out = static_cast<uint8_t*>(locked.pBits);
    if (picture) {
        for (UINT y = 0; y < height; ++y)
            WriteRow(format, &picture->argb[size_t(y) * width], width, out + size_t(y) * locked.Pitch);
    } else {
        size_t rowBytes = size_t((width + 3) / 4) * BlockBytes(format);
        for (UINT row = 0; row < (height + 3) / 4; ++row)
            std::copy_n(blocks + row * rowBytes, rowBytes, out + size_t(row) * locked.Pitch);
    }
    return texture->UnlockRect(level);
}

struct Content {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0, height = 0, levels = 0;
    std::vector<Picture> pictures;                  // uncompressed: one per level
    const Vorn::Image::Decoded* blocks = nullptr;  // compressed: the file's levels
};

template <class Texture>
HRESULT Fill(Texture* texture, const Content& content)
{
    for (UINT level = 0; level < content.levels; ++level) {
        UINT w = std::max(1u, content.width >> level), h = std::max(1u, content.height >> level);
        HRESULT hr;
        if (content.blocks) {
            const Vorn::Image::Level& l = content.blocks->levels[level];
            hr = FillLevel(texture, level, content.format, nullptr, content.blocks->data.data() + l.offset, w, h);
        } else {
            hr = FillLevel(texture, level, content.format, &content.pictures[level], nullptr, w, h);
        }
        if (FAILED(hr))
            return hr;
    }
    return D3D_OK;
}

template <class Face>
HRESULT MakeTexture(typename Face::Device* device, const Content& content, DWORD usage, D3DPOOL pool,
                    typename Face::Texture** texture)
{
    typename Face::Texture* made = nullptr;
    HRESULT hr = Face::CreateTexture(device, content.width, content.height, content.levels, usage, content.format,
                                     pool, &made);
    if (FAILED(hr))
        return hr;
    hr = Fill(made, content);
    if (FAILED(hr)) {
        // A texture that cannot be locked (default pool) is filled from a
        // system-memory copy.
        typename Face::Texture* staging = nullptr;
        hr = Face::CreateTexture(device, content.width, content.height, content.levels, 0, content.format,
                                 D3DPOOL_SYSTEMMEM, &staging);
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

template <class Face>
HRESULT CreateFromImage(typename Face::Device* device, const Vorn::Image::Decoded& image, UINT width, UINT height,
                        UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                        DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info,
                        typename Face::Texture** texture, const char* call)
{
    (void)mipFilter; // every chain is box-filtered
    Content content;
    content.width = TextureSide(width, UINT(image.width));
    content.height = TextureSide(height, UINT(image.height));
    typename Face::Caps caps;
    UINT maxWidth = 4096, maxHeight = 4096;
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth && caps.MaxTextureHeight) {
        maxWidth = caps.MaxTextureWidth;
        maxHeight = caps.MaxTextureHeight;
    }
    if (content.width == 0 || content.height == 0 || content.width > maxWidth || content.height > maxHeight)
        return Refuse(D3DERR_INVALIDCALL, call, "a texture of %u x %u, the device takes at most %u x %u",
                      content.width, content.height, maxWidth, maxHeight);
    UINT fullChain = FullChainLength(content.width, content.height);

    D3DFORMAT fileFormat = CompressedFormat(image.compression);
    bool keepBlocks = fileFormat != D3DFMT_UNKNOWN && !image.levels.empty() &&
                      (format == D3DFMT_UNKNOWN || format == kFormatFromFile || format == fileFormat) &&
                      content.width == UINT(image.width) && content.height == UINT(image.height) && colourKey == 0;
    if (keepBlocks) {
        UINT fileLevels = UINT(image.levels.size());
        content.format = fileFormat;
        content.blocks = &image;
        content.levels = mipLevels == 0 || mipLevels == D3DX_DEFAULT || mipLevels == kFromFile
                             ? fileLevels
                             : std::min(mipLevels, fileLevels);
        if (SUCCEEDED(MakeTexture<Face>(device, content, usage, pool, texture))) {
            if (info)
                *info = DescribeImage(image);
            return D3D_OK;
        }
        // The device would not take the blocks: fall back to pixels.
        content.blocks = nullptr;
    }

    Picture source;
    bool decoded = fileFormat != D3DFMT_UNKNOWN
                       ? !image.levels.empty() &&
                             PictureFromBlocks(fileFormat, image.data.data() + image.levels[0].offset,
                                                           image.levels[0].size, UINT(image.width),
                                                           UINT(image.height), source)
                       : PictureFromPixels(image.data.data(), image.data.size(), UINT(image.width),
                                                       UINT(image.height), image.channels, image.bottomUp, source);
    if (!decoded)
        return Refuse(D3DXERR_INVALIDDATA, call, "pixels that do not fill the image");
    if (colourKey != 0)
        ApplyColourKey(source, colourKey);

    content.format = PixelFormat(format, image, colourKey);
    if (mipLevels == 0 || mipLevels == D3DX_DEFAULT)
        content.levels = fullChain;
    else if (mipLevels == kFromFile)
        content.levels = fileFormat != D3DFMT_UNKNOWN ? std::min<UINT>(UINT(image.levels.size()), fullChain) : 1;
    else
        content.levels = std::min(mipLevels, fullChain);
    try {
        content.pictures.reserve(content.levels);
        content.pictures.push_back(Resample(source, content.width, content.height,
                                                        filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter));
        for (UINT level = 1; level < content.levels; ++level)
            content.pictures.push_back(NextLevel(content.pictures.back()));
    } catch (const std::bad_alloc&) {
        return Refuse(E_OUTOFMEMORY, call, "no memory for %u x %u texels", content.width, content.height);
    }
    HRESULT hr = MakeTexture<Face>(device, content, usage, pool, texture);
    if (FAILED(hr) && content.format != D3DFMT_A8R8G8B8) {
        content.format = D3DFMT_A8R8G8B8;
        hr = MakeTexture<Face>(device, content, usage, pool, texture);
    }
    if (FAILED(hr))
        return Refuse(hr, call, "the device made no %u x %u texture of %u levels", content.width, content.height,
                      content.levels);
    if (info)
        *info = DescribeImage(image);
    return D3D_OK;
}

template <class Face>
HRESULT CreateFromMemory(typename Face::Device* device, LPCVOID data, UINT size, UINT width, UINT height,
                         UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                         DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info,
                         typename Face::Texture** texture, const char* call)
{
    Vorn::Image::Decoded image;
    HRESULT hr = DecodeImage(data, size, image, call);
    if (FAILED(hr))
        return hr;
    try {
        return CreateFromImage<Face>(device, image, width, height, mipLevels, usage, format, pool, filter, mipFilter,
                               colourKey, info, texture, call);
    } catch (const std::bad_alloc&) {
        return Refuse(E_OUTOFMEMORY, call, "out of memory");
    }
}

template <class Face>
HRESULT CreateFromFile(typename Face::Device* device, LPCSTR file, UINT width, UINT height, UINT mipLevels,
                       DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                       D3DCOLOR colourKey, D3DXIMAGE_INFO* info, typename Face::Texture** texture,
                       const char* call)
{
    Vorn::Image::Buffer bytes;
    HRESULT hr = ReadImageFile(file, bytes, call);
    if (FAILED(hr))
        return hr;
    return CreateFromMemory<Face>(device, bytes.data(), UINT(bytes.size()), width, height, mipLevels, usage, format,
                            pool, filter, mipFilter, colourKey, info, texture, call);
}

template <class Device, class Texture>
bool Ready(Device* device, Texture** texture, const char* call, HRESULT& hr)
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

// D3DXCreateTextureFromFileA on either face: the file's size rounded up to
// powers of two, its format and its full chain, managed.
template <class Face>
HRESULT CreateTextureFromFile(typename Face::Device* device, LPCSTR file, typename Face::Texture** texture)
{
    const char* call = "D3DXCreateTextureFromFileA";
    HRESULT hr;
    if (!Ready(device, texture, call, hr))
        return hr;
    if (Vorn::Platform::IsFailing(call))
        return Refuse(E_OUTOFMEMORY, call, "made to fail by the test switch");
    return CreateFromFile<Face>(device, file, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, texture, call);
}

// D3DXCreateTextureFromFileExA on either face; the palette is not written.
template <class Face>
HRESULT CreateTextureFromFileEx(typename Face::Device* device, LPCSTR file, UINT width, UINT height, UINT mipLevels,
                                DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                D3DCOLOR colourKey, D3DXIMAGE_INFO* info, typename Face::Texture** texture)
{
    const char* call = "D3DXCreateTextureFromFileExA";
    HRESULT hr;
    if (!Ready(device, texture, call, hr))
        return hr;
    if (Vorn::Platform::IsFailing(call))
        return Refuse(E_OUTOFMEMORY, call, "made to fail by the test switch");
    return CreateFromFile<Face>(device, file, width, height, mipLevels, usage, format, pool, filter, mipFilter,
                                colourKey, info, texture, call);
}

} // namespace vorn_d3dx
