// Image files for D3DX: read and decoded by the image library, described as
// D3DXIMAGE_INFO; failures come back as D3DX's result codes. Both faces'
// D3DX headers define the types alike: included after either.
#pragma once
#include <Vorn/Image.h>

namespace vorn_d3dx {

// D3DERR_NOTAVAILABLE when the file cannot be read.
HRESULT ReadImageFile(LPCSTR file, Vorn::Image::Buffer& bytes, const char* call);
// D3DXERR_INVALIDDATA for data that is no image this library reads.
HRESULT DecodeImage(LPCVOID data, UINT size, Vorn::Image::Decoded& image, const char* call);
D3DXIMAGE_INFO DescribeImage(const Vorn::Image::Decoded& image);
// Whether a file format keeps an alpha channel.
bool HasAlpha(D3DFORMAT format);
// D3DFMT_DXT1, DXT3, DXT5, or D3DFMT_UNKNOWN for pixels.
D3DFORMAT CompressedFormat(Vorn::Image::Compression compression);

} // namespace vorn_d3dx
