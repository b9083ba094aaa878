// D3DXGetImageInfoFromFile: what each file format holds, and what is refused.
#include <d3dx9.h>

#include "image_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using image_files::Bytes;
using image_files::Picture;

Picture Checker(int width, int height)
{
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.argb.push_back(((x + y) & 1) ? 0xFF2040C0u : 0x80FFFFFFu);
    return p;
}

TEST(D3DXImageInfo, DescribesEachFormatAsTheFileHoldsIt)
{
    Picture p = Checker(6, 3);
    Bytes dxt1Blocks(8 * 2 * 1 + 8, 0); // 8 x 4 top level, then 4 x 2
    struct Case {
        std::string path;
        D3DFORMAT format;
        UINT width, height, levels;
        D3DXIMAGE_FILEFORMAT fileFormat;
    } cases[] = {
        {image_files::Write("info.bmp", image_files::Bmp(p)), D3DFMT_R8G8B8, 6, 3, 1, D3DXIFF_BMP},
        {image_files::Write("info24.tga", image_files::Tga(p, false)), D3DFMT_R8G8B8, 6, 3, 1, D3DXIFF_TGA},
        {image_files::Write("info32.tga", image_files::Tga(p, true)), D3DFMT_A8R8G8B8, 6, 3, 1, D3DXIFF_TGA},
        {image_files::Write("info.ppm", image_files::Ppm(p)), D3DFMT_R8G8B8, 6, 3, 1, D3DXIFF_PPM},
        {image_files::Png("info.png", p), D3DFMT_A8R8G8B8, 6, 3, 1, D3DXIFF_PNG},
        {image_files::Jpeg("info.jpg", p), D3DFMT_R8G8B8, 6, 3, 1, D3DXIFF_JPG},
        {image_files::Write("info.dds", image_files::Dds("DXT1", 8, 4, 2, dxt1Blocks)), D3DFMT_DXT1, 8, 4, 2,
         D3DXIFF_DDS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        D3DXIMAGE_INFO info;
        std::memset(&info, 0xCD, sizeof info);
        ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileA(c.path.c_str(), &info));
        EXPECT_EQ(c.width, info.Width);
        EXPECT_EQ(c.height, info.Height);
        EXPECT_EQ(1u, info.Depth);
        EXPECT_EQ(c.levels, info.MipLevels);
        EXPECT_EQ(c.format, info.Format);
        EXPECT_EQ(D3DRTYPE_TEXTURE, info.ResourceType);
        EXPECT_EQ(c.fileFormat, info.ImageFileFormat);
        std::remove(c.path.c_str());
    }
}

TEST(D3DXImageInfo, RefusesMissingAndMalformedFiles)
{
    D3DXIMAGE_INFO info;
    EXPECT_EQ(D3DERR_NOTAVAILABLE, D3DXGetImageInfoFromFileA("/nonexistent/picture.png", &info));

    Bytes tga = image_files::Tga(Checker(8, 8), true);
    Bytes bmp = image_files::Bmp(Checker(8, 8));
    Bytes dds = image_files::Dds("DXT5", 8, 8, 1, Bytes(64, 0));
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"short.tga", Bytes(tga.begin(), tga.begin() + 40)},
        {"short.bmp", Bytes(bmp.begin(), bmp.begin() + 70)},
        {"short.dds", Bytes(dds.begin(), dds.begin() + 100)},
        {"noise.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3}},
        {"text.txt", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"empty.bmp", Bytes{}},
    };
    for (const Case& c : cases) {
        std::string path = image_files::Write(c.name, c.bytes);
        EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXGetImageInfoFromFileA(path.c_str(), &info)) << c.name;
        std::remove(path.c_str());
    }
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXGetImageInfoFromFileA(nullptr, &info));
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXGetImageInfoFromFileA(image_files::TempPath("none").c_str(), nullptr));

    // The same from memory.
    EXPECT_EQ(D3D_OK, D3DXGetImageInfoFromFileInMemory(tga.data(), UINT(tga.size()), &info));
    EXPECT_EQ(8u, info.Width);
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXGetImageInfoFromFileInMemory(tga.data(), 30, &info));
}

} // namespace
