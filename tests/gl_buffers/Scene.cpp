/*
 * Draws one fixed scene through the renderer so that the buffer-object and system-memory paths can
 * be compared pixel for pixel. The first frame draws a dynamic triangle, and the buffer is then
 * rewritten. The second frame draws ring-shaped primitives of each code, an indexed quad, a
 * textured strip read through the second coordinate set, a pre-transformed overlay and the
 * rewritten triangle. Each part calls StreamSource before its draw, so a draw always reads the
 * most recently streamed buffer. Every vertex handle goes into one list that is deleted at the
 * end, along with the index buffer and texture.
 */
#include "BufferTest.h"

#include <cmath>

namespace BufferTest {

namespace {

// n vertices on a circle of the given centre and radius, coloured in turn.
std::vector<PosColor> Ring(float cx, float cy, float radius, int n)
{
    // Six colours cycled by index, so with n = 8 the vertices 6 and 7 repeat red and green.
    static const uint32_t palette[] = {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255),
                                       Color(255, 255, 0), Color(0, 255, 255), Color(255, 0, 255)};
    std::vector<PosColor> ring;
    for (int i = 0; i < n; ++i) {
        // Angle 2π·i/n: for n = 6 the vertices sit 60 degrees apart, starting on the +x side of
        // the centre.
        const float a = 6.2831853f * i / n;
        ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), 0.0f, palette[i % 6]});
    }
    return ring;
}

template <typename Vertex>
void* Make(OpenGL& gl, std::vector<Vertex>& data, int dynamic = 0)
{
    // Passes format 0 and, unlike Fixture::Vertices, records nothing; DrawScene keeps each handle
    // in made itself so it can delete them.
    return gl.CreateVertexBuffer(data.data(), static_cast<int>(data.size()), sizeof(Vertex), 0,
                                 dynamic);
}

} // namespace

void DrawScene(OpenGL& gl, int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    gl.ClearColor(0.1f, 0.1f, 0.1f);
    const unsigned long kPosColor = 0x002 | 0x008;

    // Frame 1: a dynamic triangle that the second frame replaces.
    std::vector<PosColor> before = {{-0.9f, 0.1f, 0, Color(255, 255, 255)},
                                    {-0.1f, 0.1f, 0, Color(255, 255, 255)},
                                    {-0.5f, 0.9f, 0, Color(255, 255, 255)}};
    // dynamic = 1, so that the UpdateVertexBuffer after this frame can rewrite it.
    void* dynamicBuffer = Make(gl, before, 1);
    gl.BeginDraw();
    gl.StreamSource(dynamicBuffer, sizeof(PosColor), kPosColor);
    gl.DrawVertexBuffer(1, 3);
    gl.EndDraw();
    std::vector<PosColor> after = {{0.1f, -0.9f, 0, Color(200, 100, 50)},
                                   {0.9f, -0.9f, 0, Color(50, 100, 200)},
                                   {0.5f, -0.1f, 0, Color(100, 200, 50)}};
    gl.UpdateVertexBuffer(dynamicBuffer, after.data(), 3, sizeof(PosColor));

    // Frame 2.
    gl.BeginDraw();
    struct Part {
        std::vector<PosColor> vertices;
        int count;
        unsigned long code;
    };
    // Each count fits its ring. Two triangles take all 6 vertices and the 3-triangle strip takes
    // 5. The 4-triangle fan takes 6 of 7, three lines take 6 of 8, the 5-segment strip takes 6 of
    // 8, and the points take all 8.
    Part parts[] = {
        {Ring(-0.5f, 0.5f, 0.4f, 6), 2, 3},   // two separate triangles
        {Ring(0.5f, 0.5f, 0.4f, 6), 3, 4},    // strip
        {Ring(-0.5f, -0.5f, 0.4f, 7), 4, 5},  // fan
        {Ring(0.5f, -0.5f, 0.45f, 8), 3, 1},  // separate lines
        {Ring(0.5f, -0.5f, 0.3f, 8), 5, 2},   // line strip
        {Ring(0.5f, -0.5f, 0.15f, 8), 8, 0},  // points
        {Ring(0.0f, 0.0f, 0.9f, 6), 2, 6},    // draws nothing
    };
    std::vector<void*> made{dynamicBuffer};
    for (Part& part : parts) {
        void* buffer = Make(gl, part.vertices);
        made.push_back(buffer);
        gl.StreamSource(buffer, sizeof(PosColor), kPosColor);
        gl.DrawVertexBuffer(part.count, part.code);
    }

    // Indexed: a quad from four vertices.
    std::vector<PosColor> quad = {{-0.2f, -0.2f, 0, Color(255, 128, 0)},
                                  {0.2f, -0.2f, 0, Color(0, 128, 255)},
                                  {-0.2f, 0.2f, 0, Color(128, 255, 0)},
                                  {0.2f, 0.2f, 0, Color(255, 0, 128)}};
    unsigned int quadIndices[] = {0, 1, 2, 2, 1, 3};
    void* quadBuffer = Make(gl, quad);
    made.push_back(quadBuffer);
    void* indexBuffer = gl.CreateIndexBuffer(quadIndices, 6);
    gl.StreamSource(quadBuffer, sizeof(PosColor), kPosColor);
    gl.BindIndexBuffer(indexBuffer);
    // 4 vertices in the stream and 2 triangles of code 3 read six indices; the two triangles share
    // the edge between vertices 1 and 2.
    gl.DrawIndexedVertexBuffer(4, 2, 3);
    gl.UnBindIndexBuffer();

    // Textured through set 1: texel 0 red, texel 1 green; set 0 would pick red.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    std::vector<TwoSets> textured = {{-0.9f, -0.1f, 0, 0, 0, 1, 0.25f, 0.5f, 0.75f, 0.5f},
                                     {-0.6f, -0.1f, 0, 0, 0, 1, 0.25f, 0.5f, 0.75f, 0.5f},
                                     {-0.9f, 0.1f, 0, 0, 0, 1, 0.25f, 0.5f, 0.75f, 0.5f},
                                     {-0.6f, 0.1f, 0, 0, 0, 1, 0.25f, 0.5f, 0.75f, 0.5f}};
    // Every vertex has u 0.25 in set 0 and u 0.75 in set 1, so with set 1 in the format the strip
    // must come out green.
    void* texturedBuffer = Make(gl, textured);
    made.push_back(texturedBuffer);
    gl.StreamSource(texturedBuffer, sizeof(TwoSets), 0x002 | 0x004 | 0x010 | 0x020);
    gl.DrawVertexBuffer(2, 4);
    glDisable(GL_TEXTURE_2D);

    // Pre-transformed overlay, in window pixels from the top left.
    const float x0 = width * 0.75f, y0 = height * 0.375f, x1 = width * 0.95f, y1 = height * 0.625f;
    std::vector<ScreenColor> overlay = {{x0, y0, 0, 1, Color(255, 255, 255, 128)},
                                        {x0, y1, 0, 1, Color(255, 0, 0)},
                                        {x1, y0, 0, 1, Color(0, 255, 0)},
                                        {x1, y1, 0, 1, Color(0, 0, 255)}};
    void* overlayBuffer = Make(gl, overlay);
    made.push_back(overlayBuffer);
    gl.StreamSource(overlayBuffer, sizeof(ScreenColor), 0x001 | 0x008);
    gl.DrawVertexBuffer(2, 4);

    // The triangle the update put in the dynamic buffer.
    gl.StreamSource(dynamicBuffer, sizeof(PosColor), kPosColor);
    gl.DrawVertexBuffer(1, 3);

    glDeleteTextures(1, &texture);
    gl.DeleteIndexBuffer(indexBuffer);
    for (void* buffer : made)
        gl.DeleteVertexBuffer(buffer);
}

} // namespace BufferTest
