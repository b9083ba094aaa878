// Textures from the OpenGL back-end's own loaders, in a row of four panels:
// a run-length TGA with trilinear filtering; the same bricks lit by a BMP
// light map in a second combiner stage; a DXT1 DDS with its mipmap chain,
// tilted away so the smaller levels show; a PPM drawn with nearest filtering.
#include "Demo.h"

#include <cstdint>
#include <string>

namespace {

constexpr unsigned long kFormat =
    Vorn::VERTEX_XYZ | Vorn::VERTEX_DIFFUSE | Vorn::VERTEX_TEX0 | Vorn::VERTEX_TEX1;

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u0, v0; // stage 0
    float u1, v1; // stage 1 (the light map)
    float unused[2]; // Direct3D declares a third set for these two flags
};

void* bricks = nullptr; // bricks.tga
void* light = nullptr;  // light.bmp
void* rings = nullptr;  // rings.dds
void* pixels = nullptr; // pixels.ppm
void* panel = nullptr;   // t = 0 at the bottom (TGA rows come bottom row first)
void* panelTop = nullptr; // t = 0 at the top (BMP, DDS, PPM)

constexpr float kRowY = -1.0f;
constexpr float kHalf = 0.7f;

void* Quad(Vorn::Engine3D& renderer, bool topRowFirst)
{
    const uint32_t white = static_cast<uint32_t>(Vorn::ColorWordGL(1, 1, 1, 1));
    const float bottom = topRowFirst ? 1.0f : 0.0f, top = 1.0f - bottom;
    // The light map's rows come top first; the bricks' bottom first.
    Vertex v[4] = {
        {-kHalf, -kHalf, 0, white, 0, bottom, 0, 1, {0, 0}},
        {kHalf, -kHalf, 0, white, 1, bottom, 1, 1, {0, 0}},
        {-kHalf, kHalf, 0, white, 0, top, 0, 0, {0, 0}},
        {kHalf, kHalf, 0, white, 1, top, 1, 0, {0, 0}},
    };
    return renderer.CreateVertexBuffer(v, 4, sizeof(Vertex), kFormat, 0);
}

std::string Path(const Demo::Context& context, const char* name)
{
    return context.dataDir + "/" + name;
}

void* Load(Vorn::Engine3D& renderer, const Demo::Context& context, const char* name)
{
    std::string path = Path(context, name);
    return renderer.CreateTexture(&path[0]);
}

void Setup(Vorn::Engine3D& renderer, Demo::Context& context)
{
    bricks = Load(renderer, context, "bricks.tga");
    light = Load(renderer, context, "light.bmp");
    rings = Load(renderer, context, "rings.dds");
    pixels = Load(renderer, context, "pixels.ppm");
    panel = Quad(renderer, false);
    panelTop = Quad(renderer, true);
    context.Need(bricks, "the texture bricks.tga");
    context.Need(light, "the texture light.bmp");
    context.Need(rings, "the texture rings.dds");
    context.Need(pixels, "the texture pixels.ppm");
    context.Need(panel, "a panel's vertex buffer");
    context.Need(panelTop, "a panel's vertex buffer");
    auto loaded = [](void* t) { return t ? "" : " (not loaded)"; };
    context.report.push_back(std::string("textures: bricks.tga") + loaded(bricks) +
                             " trilinear, times light.bmp" + loaded(light) +
                             " in a second stage, rings.dds" + loaded(rings) +
                             " DXT1 with 7 levels, pixels.ppm" + loaded(pixels) + " nearest");
}

void Panel(Vorn::Engine3D& renderer, Demo::Context& context, float x, float tilt, void* buffer, int frame)
{
    renderer.PushMatrix();
    renderer.Translatef(x, kRowY, 0.5f);
    Demo::ExpectDrawn(renderer, context);
    renderer.Rotatef(tilt, 1.0f, 0.0f, 0.0f);
    renderer.Rotatef(0.02f * frame, 0.0f, 1.0f, 0.0f);
    renderer.StreamSource(buffer, sizeof(Vertex), kFormat);
    renderer.DrawVertexBuffer(2, 4); // triangle strip
    renderer.PopMatrix();
}

void Single(Vorn::Engine3D& renderer, Demo::Context& context, void* texture, int filter, float x, float tilt, void* buffer,
            int frame)
{
    if (!texture)
        return;
    renderer.StreamSource(buffer, sizeof(Vertex), kFormat);
    renderer.BindTexture(texture, 0);
    renderer.ParamTex(Vorn::TEX_MAG_FILTER, filter);
    renderer.ParamTex(Vorn::TEX_MIN_FILTER, filter);
    Panel(renderer, context, x, tilt, buffer, frame);
    renderer.UnBindTexture();
}

void Draw(Vorn::Engine3D& renderer, Demo::Context& context, int frame)
{
    renderer.Disable(Vorn::STATE_LIGHTING);
    renderer.Disable(Vorn::STATE_FOG);

    Single(renderer, context, bricks, Vorn::TEX_LINEAR, -3.3f, 0.0f, panel, frame);

    // Stage 0: the bricks as they are; stage 1: times the light map.
    if (bricks && light) {
        renderer.StreamSource(panel, sizeof(Vertex), kFormat);
        renderer.BindTexture(bricks, 0);
        renderer.ParamTex(Vorn::TEX_MIN_FILTER, Vorn::TEX_LINEAR);
        renderer.BindTexture(light, 1);
        renderer.ParamTex(Vorn::TEX_MIN_FILTER, Vorn::TEX_LINEAR);
        renderer.TextureStageState(Vorn::STAGE_COLOR_OP, Vorn::STAGE_MODULATE);
        renderer.TextureStageState(Vorn::STAGE_COLOR_ARG1, Vorn::STAGE_TEXTURE);
        renderer.TextureStageState(Vorn::STAGE_COLOR_ARG2, Vorn::STAGE_CURRENT);
        renderer.TextureStageState(Vorn::STAGE_ALPHA_OP, Vorn::STAGE_SELECT_ARG1);
        renderer.TextureStageState(Vorn::STAGE_ALPHA_ARG1, Vorn::STAGE_CURRENT);
        Panel(renderer, context, -1.1f, 0.0f, panel, frame);
        renderer.UnBindTexture(); // unit 1
        renderer.UnBindTexture(); // unit 0
    }

    Single(renderer, context, rings, Vorn::TEX_LINEAR, 1.1f, -1.05f, panelTop, frame);
    Single(renderer, context, pixels, Vorn::TEX_NEAREST, 3.3f, 0.0f, panelTop, frame);
}

void Teardown(Vorn::Engine3D& renderer, Demo::Context&)
{
    for (void** t : {&bricks, &light, &rings, &pixels}) {
        renderer.DeleteTexture(*t);
        *t = nullptr;
    }
    renderer.DeleteVertexBuffer(panel);
    renderer.DeleteVertexBuffer(panelTop);
    panel = panelTop = nullptr;
}

Demo::Register piece({"textures", 70, Setup, Draw, Teardown, nullptr});

} // namespace
