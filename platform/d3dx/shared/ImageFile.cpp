// Image files for D3DX: read and decoded by the image library, described as
// D3DXIMAGE_INFO.
#include <d3dx9.h>

#include "ImageFile.h"

#include "Debug.h"

#include <algorithm>
#include <string>

namespace Image = Vorn::Image;

namespace vorn_d3dx {

using vorn_d3d::Refuse;

namespace {

// Any library result other than Ok, CannotRead and OutOfMemory is reported as invalid data.
HRESULT FromResult(Image::Result result)
{
    switch (result) {
    case Image::Result::Ok: return D3D_OK;
    case Image::Result::CannotRead: return D3DERR_NOTAVAILABLE;
    case Image::Result::OutOfMemory: return E_OUTOFMEMORY;
    default: return D3DXERR_INVALIDDATA;
    }
}

// Formats without a case of their own, BMP among them, are reported as D3DXIFF_BMP.
D3DXIMAGE_FILEFORMAT FileFormat(Image::Format format)
{
    switch (format) {
    case Image::Format::JPEG: return D3DXIFF_JPG;
    case Image::Format::TGA: return D3DXIFF_TGA;
    case Image::Format::PNG: return D3DXIFF_PNG;
    case Image::Format::DDS: return D3DXIFF_DDS;
    case Image::Format::PPM: return D3DXIFF_PPM;
    default: return D3DXIFF_BMP;
    }
}

} // namespace

D3DFORMAT CompressedFormat(Image::Compression compression)
{
    switch (compression) {
    case Image::Compression::DXT1: return D3DFMT_DXT1;
    case Image::Compression::DXT3: return D3DFMT_DXT3;
    case Image::Compression::DXT5: return D3DFMT_DXT5;
    default: return D3DFMT_UNKNOWN;
    }
}

// Describes the file as one 2D texture of depth 1.
D3DXIMAGE_INFO DescribeImage(const Image::Decoded& image)
{
    D3DXIMAGE_INFO info = {};
    info.Width = UINT(image.width);
    info.Height = UINT(image.height);
    info.Depth = 1;
    info.ResourceType = D3DRTYPE_TEXTURE;
    info.ImageFileFormat = FileFormat(image.format);
    // A block-compressed file reports its block format and the levels it holds, at least 1 even
    // when the decoder found none.
    if (image.compression != Image::Compression::None) {
        info.Format = CompressedFormat(image.compression);
        info.MipLevels = UINT(std::max<size_t>(1, image.levels.size()));
        return info;
    }
    // Uncompressed files always report a single level, whatever mipmaps a texture made from them
    // gets.
    info.MipLevels = 1;
    // The pixels come expanded; the format says what the file stores.
    switch (image.format) {
    case Image::Format::BMP:
        // BMP by bit depth: 32 has no alpha in this mapping, 16 is X1R5G5B5, 8 or less is
        // paletted, and anything else (such as 24) is R8G8B8.
        info.Format = image.bitDepth == 32 ? D3DFMT_X8R8G8B8
                      : image.bitDepth == 16 ? D3DFMT_X1R5G5B5
                      : image.bitDepth <= 8  ? D3DFMT_P8
                                             : D3DFMT_R8G8B8;
        break;
    case Image::Format::TGA:
        // TGA maps like BMP, except that 32 and 16 bits keep an alpha channel.
        info.Format = image.bitDepth == 32 ? D3DFMT_A8R8G8B8
                      : image.bitDepth == 16 ? D3DFMT_A1R5G5B5
                      : image.bitDepth <= 8  ? D3DFMT_P8
                                             : D3DFMT_R8G8B8;
        break;
    case Image::Format::PNG:
        // PNG by channel count: four channels at 16 bits are A16B16G16R16, and three channels give
        // R8G8B8 at any depth.
        info.Format = image.channels == 4   ? (image.bitDepth == 16 ? D3DFMT_A16B16G16R16 : D3DFMT_A8R8G8B8)
                      : image.channels == 2 ? D3DFMT_A8L8
                      : image.channels == 1 ? D3DFMT_L8
                                            : D3DFMT_R8G8B8;
        break;
    default:
        // JPEG, PPM and any other format report plain 24-bit RGB.
        info.Format = D3DFMT_R8G8B8;
        break;
    }
    return info;
}

bool HasAlpha(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A8L8:
    case D3DFMT_A16B16G16R16:
    // DXT1 counts because its blocks can mark a texel fully transparent.
    case D3DFMT_DXT1:
    case D3DFMT_DXT3:
    case D3DFMT_DXT5: return true;
    default: return false;
    }
}

HRESULT DecodeImage(LPCVOID data, UINT size, Image::Decoded& image, const char* call)
{
    // Null data is a call error only with a nonzero size. A null pointer with size 0 falls through
    // to the next check and is reported as data with no bytes.
    if (!data && size != 0)
        return Refuse(D3DERR_INVALIDCALL, call, "no data");
    if (size == 0)
        return Refuse(D3DXERR_INVALIDDATA, call, "no bytes");
    Image::Result result = Image::Decode(data, size, image);
    // The library's own reason is preferred; without one, the generic text for the result code is
    // logged.
    if (result != Image::Result::Ok)
        return Refuse(FromResult(result), call, "%s", image.reason.empty() ? Image::Describe(result)
                                                                           : image.reason.c_str());
    return D3D_OK;
}

HRESULT ReadImageFile(LPCSTR file, Image::Buffer& bytes, const char* call)
{
    if (!file)
        return Refuse(D3DERR_INVALIDCALL, call, "no file name");
    std::string reason;
    // The library fills reason, which is logged beside the file name; a file it cannot read maps
    // to D3DERR_NOTAVAILABLE.
    Image::Result result = Image::ReadFile(file, bytes, reason);
    if (result != Image::Result::Ok)
        return Refuse(FromResult(result), call, "%s: %s", file, reason.c_str());
    return D3D_OK;
}

} // namespace vorn_d3dx

using vorn_d3dx::DecodeImage;
using vorn_d3dx::DescribeImage;
using vorn_d3dx::ReadImageFile;
using vorn_d3d::Refuse;

HRESULT D3DXGetImageInfoFromFileA(LPCSTR file, D3DXIMAGE_INFO* info)
{
    const char* call = "D3DXGetImageInfoFromFileA";
    // Checked before the file is read, so a missing destination fails without touching the disk.
    if (!info)
        return Refuse(D3DERR_INVALIDCALL, call, "no place for the description");
    Image::Buffer bytes;
    HRESULT hr = ReadImageFile(file, bytes, call);
    if (FAILED(hr))
        return hr;
    Image::Decoded image;
    hr = DecodeImage(bytes.data(), UINT(bytes.size()), image, call);
    // The description is written only on success; on failure *info is left untouched.
    if (SUCCEEDED(hr))
        *info = DescribeImage(image);
    return hr;
}

