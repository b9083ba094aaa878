// Each scene draws two frames of one group of operations. Colours go through
// the renderer's own ColorRGBA, as a portable application does; the scenes
// that show a difference by design say so in the table at the end.
#include "Scenes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Conformance {

namespace {

using Vorn::Engine3D;

float gCamera[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};

// Position and colour word (format 0x00A, 16 bytes).
struct V {
    float x, y, z;
    uint32_t c;
};
constexpr unsigned long kColored = Vorn::VERTEX_XYZ | Vorn::VERTEX_DIFFUSE;

// Position, colour word and one texture set (0x01A, 24 bytes).
struct VT {
    float x, y, z;
    uint32_t c;
    float u, v;
};
constexpr unsigned long kColoredTextured = kColored | Vorn::VERTEX_TEX0;

// Position and normal (0x006, 24 bytes).
struct VN {
    float x, y, z, nx, ny, nz;
};

uint32_t Color(Engine3D& r, float red, float green, float blue, float alpha = 1)
{
    return uint32_t(r.ColorRGBA(red, green, blue, alpha));
}

// Two counter-clockwise triangles: the faces Create's culling keeps.
void Quad(std::vector<V>& out, float x0, float y0, float x1, float y1, float z, uint32_t c)
{
    out.insert(out.end(), {{x0, y0, z, c}, {x1, y0, z, c}, {x1, y1, z, c},
                           {x0, y0, z, c}, {x1, y1, z, c}, {x0, y1, z, c}});
}

void QuadT(std::vector<VT>& out, float x0, float y0, float x1, float y1, uint32_t c, float uv = 1)
{
    // v grows downward in the picture: the top edge takes v = 0.
    out.insert(out.end(), {{x0, y0, 0, c, 0, uv}, {x1, y0, 0, c, uv, uv}, {x1, y1, 0, c, uv, 0},
                           {x0, y0, 0, c, 0, uv}, {x1, y1, 0, c, uv, 0}, {x0, y1, 0, c, 0, 0}});
}

template <typename T>
void* Buffer(Engine3D& r, std::vector<T>& v, unsigned long format, int dynamic = 0)
{
    return r.CreateVertexBuffer(v.data(), int(v.size()), int(sizeof(T)), format, dynamic);
}

// A sphere of triangles with normals, indexed.
void SphereMesh(std::vector<VN>& v, std::vector<unsigned int>& idx, float radius, int slices, int stacks)
{
    const float pi = 3.14159265f;
    for (int i = 0; i <= stacks; ++i) {
        const float phi = pi * float(i) / float(stacks);
        for (int j = 0; j <= slices; ++j) {
            const float theta = 2 * pi * float(j) / float(slices);
            const float nx = std::sin(phi) * std::cos(theta), ny = std::cos(phi),
                        nz = std::sin(phi) * std::sin(theta);
            v.push_back({radius * nx, radius * ny, radius * nz, nx, ny, nz});
        }
    }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const unsigned a = unsigned(i * (slices + 1) + j), b = a + unsigned(slices + 1);
            idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
}

void Frame(Engine3D& r) // the start of every frame
{
    r.BeginDraw();
    r.View(gCamera);
}

// ---------------------------------------------------------------- transforms

void Transforms(Engine3D& r, const Data&)
{
    std::vector<V> v = {{-0.6f, -0.5f, 0, Color(r, 1, 0.2f, 0.2f)},
                        {0.6f, -0.5f, 0, Color(r, 0.2f, 1, 0.2f)},
                        {0, 0.7f, 0, Color(r, 0.3f, 0.4f, 1)}};
    void* vb = Buffer(r, v, kColored);
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.StreamSource(vb, sizeof(V), kColored);
        r.PushMatrix();
        r.Translatef(-2, 0.9f, 0);
        r.Rotatef(0.6f, 0, 0, 1);
        r.DrawVertexBuffer(1, Vorn::PRIM_TRIANGLES);
        r.PushMatrix();
        r.Translatef(1.6f, 0, 0);
        r.Scalef(0.5f, 1.5f, 1);
        r.DrawVertexBuffer(1, Vorn::PRIM_TRIANGLES);
        r.PopMatrix();
        r.Translatef(0, -1.8f, 0);
        r.Rotatef(0.5f, 1, 0, 0);
        r.DrawVertexBuffer(1, Vorn::PRIM_TRIANGLES);
        r.PopMatrix();
        r.PushMatrix();
        r.Translatef(1.8f, -0.3f, -2);
        r.Rotatef(0.7f, 0, 1, 0);
        r.Scalef(1.8f, 1.8f, 1.8f);
        r.DrawVertexBuffer(1, Vorn::PRIM_TRIANGLES);
        r.PopMatrix();
        r.EndDraw();
    }
    r.DeleteVertexBuffer(vb);
}

// ---------------------------------------------------------------- lights

struct Ball {
    void* vb;
    void* ib;
    int vertices, triangles;
};

Ball MakeBall(Engine3D& r)
{
    std::vector<VN> v;
    std::vector<unsigned int> idx;
    SphereMesh(v, idx, 1.1f, 24, 16);
    Ball b{Buffer(r, v, Vorn::VERTEX_XYZ | Vorn::VERTEX_NORMAL),
           r.CreateIndexBuffer(idx.data(), int(idx.size())), int(v.size()), int(idx.size() / 3)};
    return b;
}

void DrawBall(Engine3D& r, const Ball& b, float x, float y)
{
    r.PushMatrix();
    r.Translatef(x, y, 0);
    r.StreamSource(b.vb, sizeof(VN), Vorn::VERTEX_XYZ | Vorn::VERTEX_NORMAL);
    r.BindIndexBuffer(b.ib);
    r.DrawIndexedVertexBuffer(b.vertices, b.triangles, Vorn::PRIM_TRIANGLES);
    r.UnBindIndexBuffer();
    r.PopMatrix();
}

void FreeBall(Engine3D& r, const Ball& b)
{
    r.DeleteIndexBuffer(b.ib);
    r.DeleteVertexBuffer(b.vb);
}

// Two lights and two materials. ambientOnPoint puts the scene's ambient on
// the attenuated point light: Direct3D attenuates a light's ambient, OpenGL
// makes it the unattenuated global ambient.
void TwoLights(Engine3D& r, bool ambientOnPoint)
{
    Ball ball = MakeBall(r);
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        float noAmbient[4] = {0, 0, 0, 1}, ambient[4] = {0.15f, 0.15f, 0.15f, 1};
        Vorn::Light lamp(1, 0);
        float blue[4] = {0.3f, 0.5f, 1, 1}, at[3] = {2.5f, -1.5f, 2};
        lamp.Diffuse(blue);
        lamp.Position(at);
        lamp.Ambient(ambientOnPoint ? ambient : noAmbient);
        lamp.Get()->attenuation[1] = 0.1f;
        Vorn::Light sun(0, 1);
        float warm[4] = {1, 0.85f, 0.6f, 1}, from[3] = {-1, 1, 1};
        sun.Ambient(ambientOnPoint ? noAmbient : ambient);
        sun.Diffuse(warm);
        sun.Position(from);
        // OpenGL keeps the ambient of the last call only: the one that has it.
        r.Light(ambientOnPoint ? sun.Get() : lamp.Get());
        r.Light(ambientOnPoint ? lamp.Get() : sun.Get());
        Vorn::Materiel plain;
        float clay[4] = {0.9f, 0.7f, 0.5f, 1};
        plain.Diffuse(clay);
        r.Materiel(plain.Set());
        DrawBall(r, ball, -1.5f, 0);
        Vorn::Materiel glowing;
        float green[4] = {0.3f, 0.9f, 0.4f, 1}, glow[4] = {0.2f, 0.05f, 0.05f, 1}, dim[4] = {0.5f, 0.5f, 0.5f, 1};
        glowing.Diffuse(green);
        glowing.Emissive(glow);
        glowing.Ambient(dim);
        r.Materiel(glowing.Set());
        DrawBall(r, ball, 1.5f, 0);
        r.Disable(Vorn::STATE_LIGHTING);
        r.EndDraw();
    }
    FreeBall(r, ball);
}

void Lights(Engine3D& r, const Data&) { TwoLights(r, false); }
void LightAmbient(Engine3D& r, const Data&) { TwoLights(r, true); }

void SpotLight(Engine3D& r, const Data&)
{
    Ball ball = MakeBall(r);
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        Vorn::Light spot(0, 2);
        float at[3] = {0, 0, 3}, none[4] = {0, 0, 0, 1};
        spot.Position(at);
        spot.Ambient(none);
        r.Light(spot.Get());
        Vorn::Materiel m;
        r.Materiel(m.Set());
        DrawBall(r, ball, -1.5f, 0);
        DrawBall(r, ball, 1.5f, 0);
        r.Disable(Vorn::STATE_LIGHTING);
        r.EndDraw();
    }
    FreeBall(r, ball);
}

// ---------------------------------------------------------------- render states

// Draws have no start offset: each piece is its own buffer.
void* QuadBuffer(Engine3D& r, float x0, float y0, float x1, float y1, float z, uint32_t c)
{
    std::vector<V> v;
    Quad(v, x0, y0, x1, y1, z, c);
    return Buffer(r, v, kColored);
}

void DrawQuad(Engine3D& r, void* vb)
{
    r.StreamSource(vb, sizeof(V), kColored);
    r.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLES);
}

void DepthCulling(Engine3D& r, const Data&)
{
    void* blue = QuadBuffer(r, -3.5f, 0.2f, -1.0f, 2.2f, -1, Color(r, 0.2f, 0.3f, 0.9f));
    void* red = QuadBuffer(r, -2.8f, -0.4f, -0.4f, 1.4f, 0, Color(r, 0.9f, 0.2f, 0.2f));
    void* green = QuadBuffer(r, 0.2f, 0.2f, 2.2f, 2.2f, 0, Color(r, 0.2f, 0.8f, 0.3f));
    void* yellow = QuadBuffer(r, 0.8f, -0.4f, 3.4f, 1.4f, -1, Color(r, 0.9f, 0.8f, 0.2f));
    void* white = QuadBuffer(r, -1.6f, 1.0f, 0.6f, 1.8f, -2, Color(r, 0.9f, 0.9f, 0.9f));
    const uint32_t c = Color(r, 0.8f, 0.4f, 0.9f), d = Color(r, 0.3f, 0.9f, 0.9f);
    std::vector<V> cw = {{-0.5f, -0.5f, 0, c}, {0, 0.5f, 0, c}, {0.5f, -0.5f, 0, c}};
    std::vector<V> ccw = {{-0.5f, -0.5f, 0, d}, {0.5f, -0.5f, 0, d}, {0, 0.5f, 0, d}};
    void* cwTriangle = Buffer(r, cw, kColored);
    void* ccwTriangle = Buffer(r, ccw, kColored);
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        DrawQuad(r, blue);
        DrawQuad(r, red); // in front of blue
        r.Disable(Vorn::STATE_DEPTH_WRITE);
        DrawQuad(r, green); // leaves no depth...
        r.Enable(Vorn::STATE_DEPTH_WRITE);
        DrawQuad(r, yellow); // ...so the far yellow covers it
        r.Disable(Vorn::STATE_DEPTH_TEST);
        DrawQuad(r, white); // far, but over red and blue without the test
        r.Enable(Vorn::STATE_DEPTH_TEST);
        const unsigned long modes[3] = {Vorn::CULL_NONE, Vorn::CULL_CCW, Vorn::CULL_CW};
        for (int m = 0; m < 3; ++m) {
            r.CullingMode(modes[m]);
            for (int twin = 0; twin < 2; ++twin) {
                r.PushMatrix();
                r.Translatef(-2.6f + 2.4f * float(m) + 0.9f * float(twin), -1.7f, 0.5f);
                r.StreamSource(twin ? ccwTriangle : cwTriangle, sizeof(V), kColored);
                r.DrawVertexBuffer(1, Vorn::PRIM_TRIANGLES);
                r.PopMatrix();
            }
        }
        r.CullingMode(Vorn::CULL_CW);
        r.EndDraw();
    }
    for (void* vb : {blue, red, green, yellow, white, cwTriangle, ccwTriangle})
        r.DeleteVertexBuffer(vb);
}

void Blending(Engine3D& r, const Data&)
{
    void* bars[4] = {
        QuadBuffer(r, -3.6f, -2.4f, -1.8f, 2.4f, -0.5f, Color(r, 0.9f, 0.9f, 0.9f)),
        QuadBuffer(r, -1.8f, -2.4f, 0.0f, 2.4f, -0.5f, Color(r, 0.8f, 0.2f, 0.2f)),
        QuadBuffer(r, 0.0f, -2.4f, 1.8f, 2.4f, -0.5f, Color(r, 0.2f, 0.7f, 0.3f)),
        QuadBuffer(r, 1.8f, -2.4f, 3.6f, 2.4f, -0.5f, Color(r, 0.2f, 0.3f, 0.8f))};
    void* band = QuadBuffer(r, -3.4f, -0.3f, 3.4f, 0.3f, 0, Color(r, 0.9f, 0.6f, 0.1f, 0.4f));
    // Factors that read no destination alpha: the back buffers need not have one.
    const unsigned long factors[5][2] = {
        {Vorn::BLEND_SRC_ALPHA, Vorn::BLEND_INV_SRC_ALPHA}, {Vorn::BLEND_ONE, Vorn::BLEND_ONE},
        {Vorn::BLEND_DEST_COLOR, Vorn::BLEND_ZERO},          {Vorn::BLEND_ZERO, Vorn::BLEND_SRC_COLOR},
        {Vorn::BLEND_INV_DEST_COLOR, Vorn::BLEND_INV_SRC_COLOR}};
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        for (void* bar : bars)
            DrawQuad(r, bar);
        r.Enable(Vorn::STATE_BLEND);
        for (int k = 0; k < 5; ++k) {
            r.BlendingFunc(factors[k][0], factors[k][1]);
            r.PushMatrix();
            r.Translatef(0, 1.9f - 0.95f * float(k), 0);
            DrawQuad(r, band);
            r.PopMatrix();
        }
        r.Disable(Vorn::STATE_BLEND);
        r.EndDraw();
    }
    for (void* bar : bars)
        r.DeleteVertexBuffer(bar);
    r.DeleteVertexBuffer(band);
}

void AlphaTest(Engine3D& r, const Data&)
{
    // Alpha falls from 1 at the left edge to 0 at the right.
    const uint32_t opaque = Color(r, 0.9f, 0.9f, 0.3f, 1), clear = Color(r, 0.9f, 0.9f, 0.3f, 0);
    std::vector<V> v = {{-3.4f, -0.8f, 0, opaque}, {3.4f, -0.8f, 0, clear}, {3.4f, 0.8f, 0, clear},
                        {-3.4f, -0.8f, 0, opaque}, {3.4f, 0.8f, 0, clear},  {-3.4f, 0.8f, 0, opaque}};
    void* ramp = Buffer(r, v, kColored);
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.Enable(Vorn::STATE_ALPHA_TEST);
        r.AlphaFunc(Vorn::CMP_GREATER, 0.5f); // a fraction, as OpenGL reads it
        DrawQuad(r, ramp);
        r.Disable(Vorn::STATE_ALPHA_TEST);
        r.EndDraw();
    }
    r.DeleteVertexBuffer(ramp);
}

void Fog(Engine3D& r, const Data&)
{
    std::vector<void*> quads;
    for (int k = 0; k < 6; ++k) {
        const float z = 1.5f - 3.0f * float(k), x = -3.0f + 1.2f * float(k);
        quads.push_back(QuadBuffer(r, x, -1.2f, x + 1.0f, 1.2f, z, Color(r, 0.9f, 0.3f, 0.2f)));
    }
    float grey[4] = {0.6f, 0.65f, 0.7f, 1};
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.Enable(Vorn::STATE_FOG);
        r.FogFunc(Vorn::FOG_COLOR, grey);
        r.FogFunc(Vorn::FOG_MODE, int(Vorn::FOG_LINEAR));
        r.FogFunc(Vorn::FOG_START, 3.0f);
        r.FogFunc(Vorn::FOG_END, 20.0f);
        for (void* q : quads)
            DrawQuad(r, q);
        r.Disable(Vorn::STATE_FOG);
        r.EndDraw();
    }
    for (void* q : quads)
        r.DeleteVertexBuffer(q);
}

void Stencil(Engine3D& r, const Data&)
{
    void* writer = QuadBuffer(r, -2.0f, -1.2f, 0.5f, 1.6f, 0, Color(r, 0.3f, 0.3f, 0.35f));
    void* inverter = QuadBuffer(r, -0.5f, -2.2f, 2.8f, 0.2f, 0, Color(r, 0.2f, 0.6f, 0.9f));
    void* bar = QuadBuffer(r, -3.6f, -0.6f, 3.6f, 0.6f, 0, Color(r, 0.9f, 0.5f, 0.1f));
    void* other = QuadBuffer(r, -3.6f, -2.0f, 3.6f, -1.4f, 0, Color(r, 0.5f, 0.9f, 0.2f));
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.Enable(Vorn::STATE_STENCIL_TEST);
        r.Disable(Vorn::STATE_DEPTH_TEST);
        r.StencilMask(0xFF);
        r.StencilFunc(Vorn::CMP_ALWAYS, 1, 0xFF);
        r.StencilOp(Vorn::STENCILOP_KEEP, Vorn::STENCILOP_KEEP, Vorn::STENCILOP_REPLACE);
        DrawQuad(r, writer); // 1 inside
        r.StencilMask(0x02);
        r.StencilOp(Vorn::STENCILOP_KEEP, Vorn::STENCILOP_KEEP, Vorn::STENCILOP_INVERT);
        DrawQuad(r, inverter); // bit 1 flipped: 1 -> 3, 0 -> 2
        r.StencilMask(0xFF);
        r.StencilOp(Vorn::STENCILOP_KEEP, Vorn::STENCILOP_KEEP, Vorn::STENCILOP_KEEP);
        r.StencilFunc(Vorn::CMP_EQUAL, 1, 0xFF);
        DrawQuad(r, bar); // where only the writer went
        r.StencilFunc(Vorn::CMP_EQUAL, 2, 0x02);
        DrawQuad(r, other); // where the inverter went, whatever bit 0 says
        r.StencilFunc(Vorn::CMP_LESS, 2, 0xFF);
        r.StencilOp(Vorn::STENCILOP_ZERO, Vorn::STENCILOP_KEEP, Vorn::STENCILOP_INCR);
        DrawQuad(r, inverter); // 2 < 3 passes (-> 4), 2 < 2 fails (-> 0)
        r.Disable(Vorn::STATE_STENCIL_TEST);
        r.Enable(Vorn::STATE_DEPTH_TEST);
        r.EndDraw();
    }
    for (void* vb : {writer, inverter, bar, other})
        r.DeleteVertexBuffer(vb);
}

void StencilWrap(Engine3D& r, const Data&)
{
    void* left = QuadBuffer(r, -3.0f, -1.5f, 1.0f, 1.5f, 0, Color(r, 0.3f, 0.3f, 0.35f));
    void* mark = QuadBuffer(r, -3.4f, -0.6f, 3.4f, 0.6f, 0, Color(r, 0.9f, 0.5f, 0.1f));
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.Enable(Vorn::STATE_STENCIL_TEST);
        r.StencilFunc(Vorn::CMP_ALWAYS, 0, 0xFF);
        r.StencilOp(Vorn::STENCILOP_KEEP, Vorn::STENCILOP_KEEP, Vorn::STENCILOP_DECR);
        DrawQuad(r, left); // 0 - 1: stays 0 on OpenGL, wraps to 255 on Direct3D
        r.StencilFunc(Vorn::CMP_EQUAL, 0, 0xFF);
        r.StencilOp(Vorn::STENCILOP_KEEP, Vorn::STENCILOP_KEEP, Vorn::STENCILOP_KEEP);
        r.Disable(Vorn::STATE_DEPTH_TEST);
        DrawQuad(r, mark);
        r.Enable(Vorn::STATE_DEPTH_TEST);
        r.Disable(Vorn::STATE_STENCIL_TEST);
        r.EndDraw();
    }
    r.DeleteVertexBuffer(left);
    r.DeleteVertexBuffer(mark);
}

void FillModes(Engine3D& r, const Data&)
{
    std::vector<V> v;
    const uint32_t c = Color(r, 0.9f, 0.9f, 0.5f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            Quad(v, -1.0f + 0.5f * float(i), -0.75f + 0.5f * float(j), -0.5f + 0.5f * float(i),
                 -0.25f + 0.5f * float(j), 0, c);
    void* grid = Buffer(r, v, kColored);
    const unsigned long modes[3] = {Vorn::FILL_POINT, Vorn::FILL_WIREFRAME, Vorn::FILL_SOLID};
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.StreamSource(grid, sizeof(V), kColored);
        for (int m = 0; m < 3; ++m) {
            r.FillMode(modes[m]);
            r.PushMatrix();
            r.Translatef(-2.4f + 2.4f * float(m), 0, 0);
            r.Rotatef(0.3f, 0, 0, 1);
            r.DrawVertexBuffer(int(v.size() / 3), Vorn::PRIM_TRIANGLES);
            r.PopMatrix();
        }
        r.FillMode(Vorn::FILL_SOLID);
        r.EndDraw();
    }
    r.DeleteVertexBuffer(grid);
}

// ---------------------------------------------------------------- buffers

void Buffers(Engine3D& r, const Data&)
{
    // One ring of 12 vertices drawn by index as every primitive type.
    std::vector<V> ring;
    for (int k = 0; k < 12; ++k) {
        const float a = 6.2831853f * float(k) / 12.0f;
        ring.push_back({0.8f * std::cos(a), 0.8f * std::sin(a), 0,
                        Color(r, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a), 0.6f)});
    }
    void* vb = Buffer(r, ring, kColored, 1);
    unsigned int fan[12], list[12] = {0, 2, 4, 4, 6, 8, 8, 10, 0, 1, 5, 9};
    unsigned int strip[12] = {0, 11, 1, 10, 2, 9, 3, 8, 4, 7, 5, 6};
    for (unsigned int k = 0; k < 12; ++k)
        fan[k] = k;
    void* fanIb = r.CreateIndexBuffer(fan, 12);
    void* listIb = r.CreateIndexBuffer(list, 12);
    void* stripIb = r.CreateIndexBuffer(strip, 12);
    struct Use {
        void* ib;
        int count;
        unsigned long type;
        float x, y;
    };
    const Use uses[6] = {{fanIb, 10, Vorn::PRIM_TRIANGLE_FAN, -2.4f, 1.1f},
                         {listIb, 4, Vorn::PRIM_TRIANGLES, 0, 1.1f},
                         {stripIb, 10, Vorn::PRIM_TRIANGLE_STRIP, 2.4f, 1.1f},
                         {fanIb, 6, Vorn::PRIM_LINES, -2.4f, -1.1f},
                         {stripIb, 11, Vorn::PRIM_LINE_STRIP, 0, -1.1f},
                         {fanIb, 12, Vorn::PRIM_POINTS, 2.4f, -1.1f}};
    for (int frame = 0; frame < 2; ++frame) {
        // The buffer is rewritten between frames: the second frame turns the ring.
        for (auto& p : ring) {
            const float x = p.x, y = p.y;
            p.x = x * 0.96f - y * 0.28f;
            p.y = x * 0.28f + y * 0.96f;
        }
        r.UpdateVertexBuffer(vb, ring.data(), int(ring.size()), int(sizeof(V)));
        Frame(r);
        r.CullingMode(Vorn::CULL_NONE);
        r.StreamSource(vb, sizeof(V), kColored);
        for (const Use& u : uses) {
            r.BindIndexBuffer(u.ib);
            r.PushMatrix();
            r.Translatef(u.x, u.y, 0);
            r.DrawIndexedVertexBuffer(12, u.count, u.type);
            r.PopMatrix();
        }
        r.UnBindIndexBuffer();
        r.PushMatrix();
        r.Scalef(0.4f, 0.4f, 0.4f);
        r.DrawVertexBuffer(4, Vorn::PRIM_TRIANGLES); // not indexed: vertices 0 to 11
        r.PopMatrix();
        r.CullingMode(Vorn::CULL_CW);
        r.EndDraw();
    }
    r.DeleteIndexBuffer(fanIb);
    r.DeleteIndexBuffer(listIb);
    r.DeleteIndexBuffer(stripIb);
    r.DeleteVertexBuffer(vb);
}

// Screen positions in pixels, with a padded stride.
struct VP {
    float x, y, z, rhw;
    uint32_t c;
    float pad;
};

void PreTransformed(Engine3D& r, const Data&)
{
    const unsigned long format = Vorn::VERTEX_XYZRHW | Vorn::VERTEX_DIFFUSE;
    const uint32_t a = Color(r, 0.9f, 0.2f, 0.3f), b = Color(r, 0.2f, 0.9f, 0.3f),
                   c = Color(r, 0.2f, 0.3f, 0.9f), d = Color(r, 0.9f, 0.9f, 0.9f);
    // Clockwise on screen with y down is counter-clockwise as seen: kept.
    std::vector<VP> v = {{20, 100, 0.5f, 1, a, 0}, {140, 100, 0.5f, 1, b, 0}, {140, 20, 0.5f, 1, c, 0},
                         {20, 100, 0.5f, 1, a, 0}, {140, 20, 0.5f, 1, c, 0},  {20, 20, 0.5f, 1, d, 0},
                         {40, 60, 0.2f, 1, d, 0},  {80, 60, 0.2f, 1, d, 0},   {60, 30, 0.2f, 1, d, 0}};
    void* vb = Buffer(r, v, format);
    void* model = QuadBuffer(r, -0.5f, -0.5f, 0.5f, 0.5f, 0, Color(r, 0.9f, 0.6f, 0.1f));
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.CullingMode(Vorn::CULL_NONE);
        r.StreamSource(vb, sizeof(VP), format);
        r.DrawVertexBuffer(3, Vorn::PRIM_TRIANGLES);
        r.CullingMode(Vorn::CULL_CW);
        // The model-space path afterwards is untouched by the screen path.
        r.PushMatrix();
        r.Translatef(2.5f, 1.5f, 0);
        DrawQuad(r, model);
        r.PopMatrix();
        r.EndDraw();
    }
    r.DeleteVertexBuffer(vb);
    r.DeleteVertexBuffer(model);
}

void IndexWidth(Engine3D& r, const Data&)
{
    // Vertex 65536 is a triangle on the right; vertex 0 sits on the left.
    std::vector<V> v(65537, V{-3, -1, 0, Color(r, 0.9f, 0.3f, 0.2f)});
    v[1] = {-1, 1, 0, v[0].c};
    v[2] = {-1, -1, 0, v[0].c};
    v[65536] = {3, 1, 0, v[0].c};
    void* vb = Buffer(r, v, kColored);
    unsigned int indices[3] = {2, 65536, 1};
    void* ib = r.CreateIndexBuffer(indices, 3);
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.CullingMode(Vorn::CULL_NONE);
        r.StreamSource(vb, sizeof(V), kColored);
        r.BindIndexBuffer(ib);
        r.DrawIndexedVertexBuffer(65537, 1, Vorn::PRIM_TRIANGLES);
        r.UnBindIndexBuffer();
        r.CullingMode(Vorn::CULL_CW);
        r.EndDraw();
    }
    r.DeleteIndexBuffer(ib);
    r.DeleteVertexBuffer(vb);
}

void ColourWords(Engine3D& r, const Data&)
{
    // Words packed by hand, red in the low byte: OpenGL's order only.
    std::vector<V> v;
    Quad(v, -2.5f, -1.5f, 2.5f, 1.5f, 0, 0xFF2020E0u);
    void* vb = Buffer(r, v, kColored);
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        DrawQuad(r, vb);
        r.EndDraw();
    }
    r.DeleteVertexBuffer(vb);
}

// ---------------------------------------------------------------- textures

void Textures(Engine3D& r, const Data& data)
{
    std::vector<void*> textures, quads;
    std::vector<std::string> names(std::begin(data.textures), std::end(data.textures));
    for (auto& name : names)
        textures.push_back(r.CreateTexture(&name[0]));
    const uint32_t white = Color(r, 1, 1, 1);
    for (int k = 0; k < 6; ++k) {
        std::vector<VT> v;
        const float x = -3.4f + 2.3f * float(k % 3), y = k < 3 ? 0.15f : -2.2f;
        // The last two repeat the picture twice across.
        QuadT(v, x, y, x + 2.0f, y + 2.0f, white, k >= 4 ? 2.0f : 1.0f);
        quads.push_back(Buffer(r, v, kColoredTextured));
    }
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        for (int k = 0; k < 6; ++k) {
            r.BindTexture(textures[size_t(k)], 0);
            r.ParamTex(Vorn::TEX_MAG_FILTER, Vorn::TEX_NEAREST);
            r.ParamTex(Vorn::TEX_MIN_FILTER, Vorn::TEX_NEAREST);
            const int wrap = k == 5 ? Vorn::TEX_CLAMP : Vorn::TEX_REPEAT;
            r.ParamTex(Vorn::TEX_WRAP_U, wrap);
            r.ParamTex(Vorn::TEX_WRAP_V, wrap);
            r.StreamSource(quads[size_t(k)], sizeof(VT), kColoredTextured);
            r.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLES);
            r.UnBindTexture();
        }
        r.EndDraw();
    }
    for (void* t : textures)
        r.DeleteTexture(t);
    for (void* q : quads)
        r.DeleteVertexBuffer(q);
}

void Filtering(Engine3D& r, const Data& data)
{
    std::string name = data.textures[5];
    void* texture = r.CreateTexture(&name[0]);
    std::vector<VT> big, small;
    const uint32_t white = Color(r, 1, 1, 1);
    QuadT(big, -3.6f, -2.0f, 0.2f, 2.0f, white);
    QuadT(small, 0.8f, -0.5f, 1.6f, 0.3f, white, 4.0f); // many texels a pixel
    void* bigQuad = Buffer(r, big, kColoredTextured);
    void* smallQuad = Buffer(r, small, kColoredTextured);
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.BindTexture(texture, 0);
        r.ParamTex(Vorn::TEX_MAG_FILTER, Vorn::TEX_LINEAR);
        r.ParamTex(Vorn::TEX_MIN_FILTER, Vorn::TEX_LINEAR);
        r.ParamTex(Vorn::TEX_WRAP_U, Vorn::TEX_CLAMP);
        r.ParamTex(Vorn::TEX_WRAP_V, Vorn::TEX_CLAMP);
        r.StreamSource(bigQuad, sizeof(VT), kColoredTextured);
        r.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLES);
        r.ParamTex(Vorn::TEX_WRAP_U, Vorn::TEX_REPEAT);
        r.ParamTex(Vorn::TEX_WRAP_V, Vorn::TEX_REPEAT);
        r.StreamSource(smallQuad, sizeof(VT), kColoredTextured);
        r.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLES);
        r.UnBindTexture();
        r.EndDraw();
    }
    r.DeleteTexture(texture);
    r.DeleteVertexBuffer(bigQuad);
    r.DeleteVertexBuffer(smallQuad);
}

void TextureStages(Engine3D& r, const Data& data)
{
    std::string name = data.textures[1];
    void* texture = r.CreateTexture(&name[0]);
    std::vector<void*> quads;
    for (int k = 0; k < 6; ++k) {
        std::vector<VT> v;
        const float x = -3.4f + 2.3f * float(k % 3), y = k < 3 ? 0.15f : -2.2f;
        QuadT(v, x, y, x + 2.0f, y + 2.0f, Color(r, 0.3f + 0.1f * float(k), 0.5f, 0.8f - 0.1f * float(k)));
        quads.push_back(Buffer(r, v, kColoredTextured));
    }
    // Operation, first and second argument of each quad's colour.
    const unsigned long stages[6][3] = {
        {Vorn::STAGE_MODULATE, Vorn::STAGE_TEXTURE, Vorn::STAGE_DIFFUSE},
        {Vorn::STAGE_ADD, Vorn::STAGE_TEXTURE, Vorn::STAGE_DIFFUSE},
        {Vorn::STAGE_SUBTRACT, Vorn::STAGE_TEXTURE, Vorn::STAGE_DIFFUSE},
        {Vorn::STAGE_ADD_SIGNED, Vorn::STAGE_TEXTURE, Vorn::STAGE_DIFFUSE},
        {Vorn::STAGE_SELECT_ARG1, Vorn::STAGE_TEXTURE, Vorn::STAGE_DIFFUSE},
        {Vorn::STAGE_SELECT_ARG1, Vorn::STAGE_DIFFUSE, Vorn::STAGE_TEXTURE}};
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        for (int k = 0; k < 6; ++k) {
            r.BindTexture(texture, 0);
            r.ParamTex(Vorn::TEX_MAG_FILTER, Vorn::TEX_NEAREST);
            r.TextureStageState(Vorn::STAGE_COLOR_OP, stages[k][0]);
            r.TextureStageState(Vorn::STAGE_COLOR_ARG1, stages[k][1]);
            r.TextureStageState(Vorn::STAGE_COLOR_ARG2, stages[k][2]);
            r.StreamSource(quads[size_t(k)], sizeof(VT), kColoredTextured);
            r.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLES);
            r.UnBindTexture(); // back to texture x previous
        }
        r.EndDraw();
    }
    r.DeleteTexture(texture);
    for (void* q : quads)
        r.DeleteVertexBuffer(q);
}

// ---------------------------------------------------------------- text, Cg, shapes

// The Direct3D sprite draws with the device's states, culling included, and
// its glyph quads are clockwise on screen: text wants culling off.
void WriteText(Engine3D& r, const Data& data, bool cullingOff)
{
    std::string font = data.font;
    r.CreateText(&font[0], 96, 32);
    void* bar = QuadBuffer(r, -3.6f, -0.4f, 3.6f, 0.4f, -1, Color(r, 0.2f, 0.5f, 0.3f));
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        DrawQuad(r, bar);
        r.Disable(Vorn::STATE_DEPTH_TEST);
        r.Enable(Vorn::STATE_BLEND);
        r.BlendingFunc(Vorn::BLEND_SRC_ALPHA, Vorn::BLEND_INV_SRC_ALPHA);
        if (cullingOff)
            r.CullingMode(Vorn::CULL_NONE);
        r.Write("Vorn 3D", 8, 8);
        r.Write("frame 2\nnext line", 40, 52);
        r.Write("!#$%&()*+,-./0123", 4, 100);
        r.CullingMode(Vorn::CULL_CW);
        r.Disable(Vorn::STATE_BLEND);
        r.Enable(Vorn::STATE_DEPTH_TEST);
        r.EndDraw();
    }
    r.DeleteVertexBuffer(bar);
    r.DeleteText();
}

void Text(Engine3D& r, const Data& data) { WriteText(r, data, true); }
void TextCulled(Engine3D& r, const Data& data) { WriteText(r, data, false); }

void Cg(Engine3D& r, const Data& data)
{
    std::string vsName = data.vertexProgram, psName = data.pixelProgram;
    r.ShaderCreateContext();
    void* vs = r.ShaderCreateVSFromFile(&vsName[0]);
    void* ps = r.ShaderCreatePSFromFile(&psName[0]);
    r.ShaderLoadProgram(vs);
    r.ShaderLoadProgram(ps);
    char mvp[] = "ModelViewProj", wave[] = "wave", tint[] = "tint", bands[] = "bands";
    void* mvpParam = r.ShaderCreateParam(vs, mvp);
    void* waveParam = r.ShaderCreateParam(vs, wave);
    void* tintParam = r.ShaderCreateParam(ps, tint);
    void* bandsParam = r.ShaderCreateParam(ps, bands);
    std::vector<V> v;
    for (int i = 0; i < 8; ++i)
        Quad(v, -3.2f + 0.8f * float(i), -1.5f, -2.5f + 0.8f * float(i), 1.5f, 0,
             Color(r, 0.2f + 0.1f * float(i), 0.9f - 0.1f * float(i), 0.5f));
    void* vb = Buffer(r, v, kColored);
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.PushMatrix();
        r.Rotatef(0.2f, 0, 0, 1);
        r.ShaderSetStateMatrixParameter(mvpParam, Vorn::SHADER_MATRIX_MODELVIEW_PROJECTION,
                                        Vorn::SHADER_TRANSFORM_IDENTITY);
        // Pixel program constants stay within -1..1: Direct3D 8's pixel shaders clamp them there.
        const float w[1] = {0.08f}, t[4] = {1.0f, 0.8f, 0.9f, 1}, b[3] = {0.3f, 0.59f, 0.11f};
        r.ShaderSetParameter1fv(waveParam, w);
        r.ShaderSetParameter4fv(tintParam, t);
        r.ShaderSetParameter3fv(bandsParam, b);
        r.ShaderBindVS(vs);
        r.ShaderBindPS(ps);
        r.StreamSource(vb, sizeof(V), kColored);
        r.DrawVertexBuffer(int(v.size() / 3), Vorn::PRIM_TRIANGLES);
        r.ShaderUnBindVS();
        r.ShaderUnBindPS();
        r.PopMatrix();
        r.EndDraw();
    }
    for (void* p : {mvpParam, waveParam, tintParam, bandsParam})
        r.ShaderDeleteParam(p);
    r.ShaderDestroyProgram(vs);
    r.ShaderDestroyProgram(ps);
    r.ShaderDeleteContext();
    r.DeleteVertexBuffer(vb);
}

// One textured quad in a pinkish vertex colour, drawn with a vertex program
// alone, a pixel program alone, or neither.
void ProgramAlone(Engine3D& r, const std::string& vertexFile, const std::string& pixelFile,
                  const Data& data)
{
    std::string texture = data.textures[5], vsName = vertexFile, psName = pixelFile;
    void* picture = r.CreateTexture(&texture[0]);
    r.ShaderCreateContext();
    void* vs = vsName.empty() ? nullptr : r.ShaderCreateVSFromFile(&vsName[0]);
    void* ps = psName.empty() ? nullptr : r.ShaderCreatePSFromFile(&psName[0]);
    r.ShaderLoadProgram(vs);
    r.ShaderLoadProgram(ps);
    char mvp[] = "ModelViewProj", sampler[] = "picture";
    void* mvpParam = r.ShaderCreateParam(vs, mvp);
    void* samplerParam = r.ShaderCreateParam(ps, sampler);
    std::vector<VT> v;
    QuadT(v, -2.0f, -1.5f, 2.0f, 1.5f, Color(r, 1, 0.6f, 0.8f));
    void* vb = Buffer(r, v, kColoredTextured);
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.ShaderSetStateMatrixParameter(mvpParam, Vorn::SHADER_MATRIX_MODELVIEW_PROJECTION,
                                        Vorn::SHADER_TRANSFORM_IDENTITY);
        r.ShaderSetTextureParameter(samplerParam, picture);
        if (vs)
            r.ShaderBindVS(vs);
        if (ps)
            r.ShaderBindPS(ps);
        r.BindTexture(picture, 0);
        r.ParamTex(Vorn::TEX_MAG_FILTER, Vorn::TEX_NEAREST);
        r.ParamTex(Vorn::TEX_MIN_FILTER, Vorn::TEX_NEAREST);
        r.StreamSource(vb, sizeof(VT), kColoredTextured);
        r.DrawVertexBuffer(2, Vorn::PRIM_TRIANGLES);
        r.UnBindTexture();
        r.ShaderUnBindVS();
        r.ShaderUnBindPS();
        r.EndDraw();
    }
    r.ShaderDeleteParam(mvpParam);
    r.ShaderDeleteParam(samplerParam);
    r.ShaderDestroyProgram(vs);
    r.ShaderDestroyProgram(ps);
    r.ShaderDeleteContext();
    r.DeleteVertexBuffer(vb);
    r.DeleteTexture(picture);
}

void VertexProgramWithoutColour(Engine3D& r, const Data& data)
{
    ProgramAlone(r, data.uvVertexProgram, "", data);
}
void VertexProgramAlone(Engine3D& r, const Data& data)
{
    ProgramAlone(r, data.colourVertexProgram, "", data);
}
void PixelProgramAlone(Engine3D& r, const Data& data)
{
    ProgramAlone(r, "", data.texturePixelProgram, data);
}

void Shapes(Engine3D& r, const Data&)
{
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        Vorn::Light sun(0, 1);
        float from[3] = {-1, 1, 2};
        sun.Position(from);
        r.Light(sun.Get());
        Vorn::Materiel m;
        float blue[4] = {0.4f, 0.6f, 1, 1};
        m.Diffuse(blue);
        r.Materiel(m.Set());
        const float at[4][2] = {{-2.2f, 1.1f}, {0.0f, 1.1f}, {2.2f, 1.1f}, {0.0f, -1.2f}};
        for (int k = 0; k < 4; ++k) {
            r.PushMatrix();
            r.Translatef(at[k][0], at[k][1], 0);
            r.Rotatef(0.5f, 1, 1, 0);
            if (k == 0)
                r.Cube(1.2f);
            else if (k == 1)
                r.Sphere(0.7f, 16, 12);
            else if (k == 2)
                r.Torus(0.2f, 0.6f, 12, 16);
            else
                r.Teapot(0.8f);
            r.PopMatrix();
        }
        r.Disable(Vorn::STATE_LIGHTING);
        r.EndDraw();
    }
}

// ---------------------------------------------------------------- frames and fields

void ViewAndModel(Engine3D& r, const Data&)
{
    void* vb = QuadBuffer(r, -1, -1, 1, 1, 0, Color(r, 0.9f, 0.6f, 0.2f));
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        r.Translatef(1.5f, 0, 0); // OpenGL: lost by the next View; Direct3D: kept
        r.View(gCamera);
        DrawQuad(r, vb);
        r.Translatef(-1.5f, 0, 0);
        r.EndDraw();
    }
    r.DeleteVertexBuffer(vb);
}

void BackgroundAfterCreate(Engine3D& r, const Data&)
{
    void* vb = QuadBuffer(r, -1, -1, 1, 1, 0, Color(r, 0.9f, 0.9f, 0.9f));
    r.SetBackGroundRBG(200, 60, 40); // after Create
    for (int frame = 0; frame < 2; ++frame) {
        Frame(r);
        DrawQuad(r, vb);
        r.EndDraw();
    }
    r.DeleteVertexBuffer(vb);
}

} // namespace

bool HalfPixelApart(const std::string& a, const std::string& b)
{
    return (a == "OpenGL") != (b == "OpenGL");
}

void Prepare(Engine3D& r)
{
    r.SetBackGroundRBG(32, 40, 56);
    r.SetProjection(60.0f, 0.5f, 50.0f);
}

const std::vector<Scene>& Scenes()
{
    using V = Verdict;
    static const std::vector<Scene> scenes = {
        {"transforms", "matrix stack: push, pop, rotate, translate, scale", V::Same, "", Transforms},
        {"lights", "directional and point lights, materials with emission", V::Same, "", Lights},
        {"light-ambient", "the ambient colour on an attenuated point light", V::DifferentByDesign,
         "OpenGL makes a light's ambient the scene's, unattenuated; Direct3D keeps it on the light "
         "and attenuates it",
         LightAmbient},
        {"spot-light", "a spot light", V::DifferentByDesign,
         "OpenGL takes the record as a point light; Direct3D makes a spot with zero cone angles", SpotLight},
        {"depth-culling", "depth test and write, the three culling modes", V::Same, "", DepthCulling},
        {"blending", "blend factors", V::Same, "", Blending},
        {"alpha-test", "alpha test with reference 0.5", V::DifferentByDesign,
         "OpenGL reads the reference as a fraction, Direct3D truncates it to 0 of 255", AlphaTest},
        {"fog", "linear fog: colour, mode, start, end", V::Same, "", Fog},
        {"stencil", "stencil function, reference, masks, operations", V::Same, "", Stencil},
        {"stencil-wrap", "stencil decrement below 0", V::DifferentByDesign,
         "OpenGL stops at 0, Direct3D wraps to 255", StencilWrap},
        {"fill-modes", "point, wire-frame and solid filling", V::Same, "", FillModes},
        {"buffers", "indexed and plain draws of every primitive type, a rewritten buffer", V::Same,
         "", Buffers},
        {"pre-transformed", "screen-space vertices beside model-space ones", V::Same, "",
         PreTransformed},
        {"index-width", "index 65536", V::DifferentByDesign,
         "Direct3D keeps the low 16 bits of each index", IndexWidth},
        {"colour-words", "vertex colours packed by hand", V::DifferentByDesign,
         "the two families pack the colour word in different orders", ColourWords},
        {"textures", "BMP, TGA, PPM, DDS, JPEG and PNG textures; repeat and clamp", V::Same, "",
         Textures},
        {"filtering", "linear magnification and minification", V::Same, "", Filtering},
        {"texture-stages", "colour operations and arguments of a stage", V::Same, "",
         TextureStages},
        {"text", "bitmap-font text with line feeds, culling off", V::DifferentByDesign,
         "OpenGL draws each glyph (image width + 20) / count pixels wide and 2 pixels taller, "
         "filtered; the Direct3D sprite draws the cells as they are",
         Text},
        {"text-culled", "text with the culling Create sets", V::DifferentByDesign,
         "the Direct3D sprite draws with the device's culling, and its glyphs are clockwise",
         TextCulled},
        {"cg", "Cg vertex and pixel programs with parameters", V::Same, "", Cg},
        {"vertex-program-without-colour", "vertex program without colour", V::Same, "",
         VertexProgramWithoutColour},
        {"vertex-program-alone", "vertex program alone", V::Same, "", VertexProgramAlone},
        {"pixel-program-alone", "pixel program alone", V::SameOnOurDirect3D,
         "Direct3D 9's pixel profile is ps_3_0, which Direct3D pairs only with a vs_3_0 vertex "
         "shader: with the fixed vertex stages a system's device may read other inputs (Wine's reads "
         "one constant colour)",
         PixelProgramAlone},
        {"shapes", "cube, sphere, torus, teapot", V::DifferentByDesign,
         "GLUT draws each call with its sizes; the Direct3D back-ends draw nothing on a shape's "
         "first call and then their D3DX mesh of that call's sizes", Shapes},
        {"view-and-model", "a model transform made before View", V::DifferentByDesign,
         "View resets the model transform on OpenGL and leaves the world matrix on Direct3D", ViewAndModel},
        {"background-after-create", "SetBackGroundRBG after Create", V::DifferentByDesign,
         "OpenGL hands the background to GL only in Create and ClearColor; Direct3D clears "
         "with it at every BeginDraw", BackgroundAfterCreate},
    };
    return scenes;
}

} // namespace Conformance
