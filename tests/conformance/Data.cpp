// The files the scenes load, made here: one 16 x 16 picture in each of the six
// image formats, a font strip, and two Cg programs.
#include "Scenes.h"

#include <Vorn/Platform.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>

namespace Conformance {

namespace {

constexpr int kSide = 16;

// Top-left quarter in the format's own colour, bottom-right darker, the rest
// light stripes: a flip or a swap of channels shows.
void Picture(int format, std::vector<uint8_t>& rgba)
{
    static const uint8_t colours[6][3] = {{220, 40, 40}, {40, 200, 60},  {50, 80, 230},
                                          {230, 200, 30}, {200, 60, 210}, {30, 200, 210}};
    const uint8_t* c = colours[format];
    rgba.assign(kSide * kSide * 4, 255);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &rgba[(y * kSide + x) * 4];
            if (x < 8 && y < 8) {
                p[0] = c[0], p[1] = c[1], p[2] = c[2];
            } else if (x >= 8 && y >= 8) {
                p[0] = uint8_t(c[0] / 3), p[1] = uint8_t(c[1] / 3), p[2] = uint8_t(c[2] / 3);
            } else {
                uint8_t v = (x / 2 + y / 4) % 2 ? 240 : 160;
                p[0] = p[1] = p[2] = v;
            }
        }
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

bool WriteBMP(const std::string& path, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> b = {'B', 'M'};
    const uint32_t pixels = kSide * kSide * 3;
    Put32(b, 54 + pixels);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, kSide);
    Put32(b, kSide); // bottom-up
    Put16(b, 1);
    Put16(b, 24);
    for (int i = 0; i < 6; ++i)
        Put32(b, i == 1 ? pixels : 0);
    for (int y = kSide - 1; y >= 0; --y)
        for (int x = 0; x < kSide; ++x) {
            const uint8_t* p = &rgba[(y * kSide + x) * 4];
            b.push_back(p[2]), b.push_back(p[1]), b.push_back(p[0]);
        }
    return WriteFile(path, b);
}

bool WriteTGA(const std::string& path, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> b(18, 0);
    b[2] = 2; // uncompressed true colour
    b[12] = kSide, b[14] = kSide, b[16] = 32;
    b[17] = 0x28; // top-left origin, 8 alpha bits
    for (size_t i = 0; i < rgba.size(); i += 4)
        b.push_back(rgba[i + 2]), b.push_back(rgba[i + 1]), b.push_back(rgba[i]),
            b.push_back(rgba[i + 3]);
    return WriteFile(path, b);
}

bool WritePPM(const std::string& path, const std::vector<uint8_t>& rgba)
{
    std::string head = "P6\n16 16\n255\n";
    std::vector<uint8_t> b(head.begin(), head.end());
    for (size_t i = 0; i < rgba.size(); i += 4)
        b.push_back(rgba[i]), b.push_back(rgba[i + 1]), b.push_back(rgba[i + 2]);
    return WriteFile(path, b);
}

// DXT1 with every level down to 1 x 1; each 4 x 4 block is one flat colour,
// the top-left pixel's, so the blocks decode exactly.
bool WriteDDS(const std::string& path, const std::vector<uint8_t>& rgba)
{
    int levels = 0;
    for (int s = kSide; s >= 1; s /= 2)
        ++levels;
    std::vector<uint8_t> b = {'D', 'D', 'S', ' '};
    Put32(b, 124);
    Put32(b, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);
    Put32(b, kSide);
    Put32(b, kSide);
    Put32(b, (kSide / 4) * (kSide / 4) * 8);
    Put32(b, 0);
    Put32(b, uint32_t(levels));
    for (int i = 0; i < 11; ++i)
        Put32(b, 0);
    Put32(b, 32);
    Put32(b, 0x4);
    b.insert(b.end(), {'D', 'X', 'T', '1'});
    for (int i = 0; i < 5; ++i)
        Put32(b, 0);
    Put32(b, 0x1000 | 0x400000 | 0x8);
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);
    for (int side = kSide, step = 1; side >= 1; side /= 2, step *= 2) {
        const int blocks = std::max(1, side / 4);
        for (int by = 0; by < blocks; ++by)
            for (int bx = 0; bx < blocks; ++bx) {
                const int x = std::min(kSide - 1, bx * 4 * step), y = std::min(kSide - 1, by * 4 * step);
                const uint8_t* p = &rgba[(y * kSide + x) * 4];
                const uint16_t c = uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
                Put16(b, c);
                Put16(b, c);
                Put32(b, 0);
            }
    }
    return WriteFile(path, b);
}

bool WriteJPEG(const std::string& path, const std::vector<uint8_t>& rgba)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = kSide;
    cinfo.image_height = kSide;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(kSide * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < kSide; ++x)
            std::memcpy(&row[x * 3], &rgba[(cinfo.next_scanline * kSide + x) * 4], 3);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(f) == 0;
}

// 96 cells of 8 x 12 from code 32; each glyph is a frame with its code's bits
// inside, so every character looks different.
bool WriteFont(const std::string& path)
{
    const int cells = 96, w = 8, h = 12;
    std::vector<uint8_t> rgba(size_t(cells * w * h * 4), 0);
    for (int k = 0; k < cells; ++k) {
        const int code = 32 + k;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool on = false;
                if (code != ' ' && x >= 1 && x <= 6 && y >= 2 && y <= 10) {
                    const bool frame = x == 1 || x == 6 || y == 2 || y == 10;
                    const int bit = (y - 3) * 4 + (x - 2);
                    on = frame || (bit >= 0 && bit < 28 && (code * 2654435761u >> (bit % 28)) & 1);
                }
                uint8_t* p = &rgba[size_t((y * cells * w + k * w + x) * 4)];
                p[0] = p[1] = p[2] = 255;
                p[3] = on ? 255 : 0;
            }
    }
    return Vorn::Platform::SavePNG(path.c_str(), rgba.data(), cells * w, h);
}

const char* kVertexProgram = R"(// Clip position, and the vertex colour passed on.
struct VertexOut {
    float4 position : POSITION;
    float4 color : COLOR0;
};

VertexOut main(float4 position : POSITION,
               float4 color : COLOR0,
               uniform float4x4 ModelViewProj,
               uniform float wave)
{
    VertexOut o;
    float4 p = position;
    p.y = p.y + wave * p.x * p.x;
    o.position = mul(ModelViewProj, p);
    o.color = color;
    return o;
}
)";

const char* kPixelProgram = R"(// The colour tinted, with bands across the screen.
float4 main(float4 color : COLOR0,
            uniform float4 tint,
            uniform float3 bands) : COLOR
{
    float3 c = color.rgb * tint.rgb;
    float luma = dot(c, bands);
    return float4(luma > 0.45 ? c : c * 0.5, 1);
}
)";

// Position and texture coordinates, and no colour: what the fixed pixel
// stages read for it is the device's default.
const char* kUvVertexProgram = R"(// Clip position and texture coordinates only.
struct VertexOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

VertexOut main(float4 position : POSITION,
               float2 uv : TEXCOORD0,
               uniform float4x4 ModelViewProj)
{
    VertexOut o;
    o.position = mul(ModelViewProj, position);
    o.uv = uv;
    return o;
}
)";

const char* kColourVertexProgram = R"(// Clip position, texture coordinates and the vertex colour.
struct VertexOut {
    float4 position : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

VertexOut main(float4 position : POSITION,
               float4 color : COLOR0,
               float2 uv : TEXCOORD0,
               uniform float4x4 ModelViewProj)
{
    VertexOut o;
    o.position = mul(ModelViewProj, position);
    o.color = color;
    o.uv = uv;
    return o;
}
)";

const char* kTexturePixelProgram = R"(// The texture times the colour, its green halved.
float4 main(float4 color : COLOR0,
            float2 uv : TEXCOORD0,
            uniform sampler2D picture) : COLOR
{
    return tex2D(picture, uv) * color * float4(1, 0.5, 1, 1);
}
)";

bool WriteText(const std::string& path, const char* text)
{
    return WriteFile(path, std::vector<uint8_t>(text, text + std::strlen(text)));
}

} // namespace

bool MakeData(const std::string& folder, Data& data)
{
    std::filesystem::create_directories(folder);
    data.folder = folder;
    const char* names[6] = {"picture.bmp", "picture.tga", "picture.ppm",
                            "picture.dds", "picture.jpg", "picture.png"};
    bool ok = true;
    for (int i = 0; i < 6; ++i) {
        std::vector<uint8_t> rgba;
        Picture(i, rgba);
        data.textures[i] = folder + "/" + names[i];
        switch (i) {
        case 0: ok = WriteBMP(data.textures[i], rgba) && ok; break;
        case 1: ok = WriteTGA(data.textures[i], rgba) && ok; break;
        case 2: ok = WritePPM(data.textures[i], rgba) && ok; break;
        case 3: ok = WriteDDS(data.textures[i], rgba) && ok; break;
        case 4: ok = WriteJPEG(data.textures[i], rgba) && ok; break;
        default:
            ok = Vorn::Platform::SavePNG(data.textures[i].c_str(), rgba.data(), kSide, kSide) && ok;
        }
    }
    data.font = folder + "/font.png";
    ok = WriteFont(data.font) && ok;
    data.vertexProgram = folder + "/wave_vs.cg";
    data.pixelProgram = folder + "/tint_ps.cg";
    data.uvVertexProgram = folder + "/uv_vs.cg";
    data.colourVertexProgram = folder + "/colour_vs.cg";
    data.texturePixelProgram = folder + "/texture_ps.cg";
    ok = WriteText(data.vertexProgram, kVertexProgram) && ok;
    ok = WriteText(data.pixelProgram, kPixelProgram) && ok;
    ok = WriteText(data.uvVertexProgram, kUvVertexProgram) && ok;
    ok = WriteText(data.colourVertexProgram, kColourVertexProgram) && ok;
    ok = WriteText(data.texturePixelProgram, kTexturePixelProgram) && ok;
    return ok;
}

} // namespace Conformance
