// Drawing from vertex and index buffers, checked by pixels and GL state. The
// same file runs on both paths: once with buffer objects, once with
// ARB_vertex_buffer_object hidden.
#include "BufferTest.h"

#include <GL/glext.h>
#include <VornWin32/gl.h>

#include <numeric>

using namespace BufferTest;
using VornTest::GetInteger;
using VornTest::Messages;
using VornTest::ReadPixel;

namespace {

// The PosColor format, 16 bytes a vertex; the layout test shows a larger stride passed with it is
// also honoured.
constexpr unsigned long kPosColor = 0x002 | 0x008;

// 32 vertices in a zig-zag across the window, alternately high and low, so
// that every primitive of every type covers pixels of its own.
std::vector<PosColor> ZigZag()
{
    std::vector<PosColor> v;
    for (int i = 0; i < 32; ++i) {
        // The shade runs 40, 46, … 226 for i = 0 to 31, so red and green differ per vertex and
        // never overflow a byte. Blue is 60 on every third vertex and 255 otherwise.
        const uint8_t shade = static_cast<uint8_t>(40 + 6 * i);
        // x steps evenly from -0.95 to 0.95; even i sit at y 0.8 and odd i at y -0.8.
        v.push_back({-0.95f + 1.9f * i / 31.0f, i % 2 ? -0.8f : 0.8f, 0.0f,
                     Color(shade, static_cast<uint8_t>(255 - shade), i % 3 ? 255 : 60)});
    }
    return v;
}

// What GL draws from the same vertices in immediate mode.
void Reference(const std::vector<PosColor>& v, GLenum mode, const std::vector<unsigned>& order)
{
    glBegin(mode);
    for (unsigned i : order) {
        // Color packs R, G, B, A in memory order, so its address reads directly as four GLubytes.
        glColor4ubv(reinterpret_cast<const GLubyte*>(&v[i].color));
        glVertex3f(v[i].x, v[i].y, v[i].z);
    }
    glEnd();
}

// Indices 0 to n-1, the order in which a non-indexed draw reads vertices.
std::vector<unsigned> FirstN(size_t n)
{
    std::vector<unsigned> order(n);
    std::iota(order.begin(), order.end(), 0u);
    return order;
}

struct CodeCase {
    unsigned long code;
    int count;
    GLenum mode;
    size_t elements; // 0: nothing is drawn
    size_t step;     // elements one more primitive adds
};

const CodeCase kCodes[] = {
    {0, 5, GL_POINTS, 5, 1},
    {1, 2, GL_LINES, 4, 2},
    {2, 3, GL_LINE_STRIP, 4, 1},
    {3, 1, GL_TRIANGLES, 3, 3},
    {3, 2, GL_TRIANGLES, 6, 3},
    {3, 10, GL_TRIANGLES, 30, 3},
    {4, 2, GL_TRIANGLE_STRIP, 4, 1},
    {4, 10, GL_TRIANGLE_STRIP, 12, 1},
    {5, 3, GL_TRIANGLE_FAN, 5, 1},
    {6, 2, GL_POINTS, 0, 0},
    {6, 10, GL_POINTS, 0, 0},
    {7, 1, GL_POINTS, 0, 0},
    {0xFFFFFFFFUL, 1, GL_POINTS, 0, 0},
};

// One suite name per path, so that CTest lists both programs' cases apart.
#if VORN_EXPECT_ARB
#define Buffers BuffersOnARB
#else
#define Buffers BuffersInSystemMemory
#endif
using Buffers = Fixture;

TEST_F(Buffers, EveryPrimitiveCodeDrawsWhatImmediateModeDraws)
{
    const auto v = ZigZag();
    void* buffer = Vertices(v);
    ASSERT_NE(buffer, nullptr);
    for (const CodeCase& c : kCodes) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " count " + std::to_string(c.count));
        gl->BeginDraw();
        gl->StreamSource(buffer, sizeof(PosColor), kPosColor);
        gl->DrawVertexBuffer(c.count, c.code);
        const Image drawn = ReadImage(width, height);
        if (c.elements == 0) {
            EXPECT_EQ(CountNot(drawn, 0, 0, 0), 0) << "an unknown code draws nothing";
            continue;
        }
        gl->BeginDraw();
        Reference(v, c.mode, FirstN(c.elements));
        const Image expected = ReadImage(width, height);
        // Rules out a match between two blank images.
        ASSERT_GT(CountNot(expected, 0, 0, 0), 0);
        EXPECT_TRUE(drawn == expected);
        // Runs only when the 32 vertices allow one more primitive; the 10-triangle case would need
        // 33 and is skipped.
        if (c.elements + c.step <= v.size()) {
            // The data shows a count that is one primitive off.
            gl->BeginDraw();
            // A different image here proves the exact match above would catch a count that is one
            // primitive off.
            Reference(v, c.mode, FirstN(c.elements + c.step));
            EXPECT_FALSE(ReadImage(width, height) == expected);
        }
    }
}

TEST_F(Buffers, IndexedDrawsFollowTheIndices)
{
    const auto v = ZigZag();
    // Twelve scattered indices, so a draw that read vertices in order would differ. They cover the
    // 12-element strip but not the 30-element triangle list, which the loop skips.
    const std::vector<unsigned> order = {31, 0, 17, 4, 29, 9, 2, 22, 13, 30, 1, 18};
    void* buffer = Vertices(v);
    void* indices = Indices(order);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(indices, nullptr);
    for (const CodeCase& c : kCodes) {
        if (c.elements > order.size())
            continue;
        SCOPED_TRACE("code " + std::to_string(c.code) + " count " + std::to_string(c.count));
        gl->BeginDraw();
        gl->StreamSource(buffer, sizeof(PosColor), kPosColor);
        gl->BindIndexBuffer(indices);
        // 32 is the vertex count of the stream; count and code are those of the non-indexed cases.
        gl->DrawIndexedVertexBuffer(32, c.count, c.code);
        gl->UnBindIndexBuffer();
        const Image drawn = ReadImage(width, height);
        if (c.elements == 0) {
            EXPECT_EQ(CountNot(drawn, 0, 0, 0), 0);
            continue;
        }
        gl->BeginDraw();
        // The reference walks the first elements of order, which is what the index buffer holds.
        Reference(v, c.mode, std::vector<unsigned>(order.begin(), order.begin() + c.elements));
        const Image expected = ReadImage(width, height);
        ASSERT_GT(CountNot(expected, 0, 0, 0), 0);
        EXPECT_TRUE(drawn == expected);
    }
}

TEST_F(Buffers, IndexBindCarriesTheIndicesInTheIndexArray)
{
    void* indices = Indices({0, 1, 2});
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(gl->indexBuffers.useARB, kExpectARB);
    EXPECT_EQ(gl->indexBuffers.liveCount, 1);
    gl->BindIndexBuffer(indices);
    EXPECT_TRUE(glIsEnabled(GL_INDEX_ARRAY));
    // Indices are 4-byte unsigned ints, hence a stride of 4.
    EXPECT_EQ(GetInteger(GL_INDEX_ARRAY_STRIDE), 4);
    GLvoid* pointer = nullptr;
    glGetPointerv(GL_INDEX_ARRAY_POINTER, &pointer);
    const unsigned int value = *static_cast<unsigned int*>(indices);
    // On buffer objects the element buffer holds the data and the pointer is offset 0. In system
    // memory the handle's value is a slot in blocks, and the pointer is that block, whose third
    // index reads 2.
    if (kExpectARB) {
        EXPECT_EQ(GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<int>(value));
        EXPECT_EQ(pointer, nullptr);
    } else {
        EXPECT_EQ(GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(pointer, gl->indexBuffers.blocks[value]);
        EXPECT_EQ(static_cast<unsigned int*>(pointer)[2], 2u);
    }
    gl->UnBindIndexBuffer();
    EXPECT_FALSE(glIsEnabled(GL_INDEX_ARRAY));
    EXPECT_EQ(GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);

    gl->BindIndexBuffer(nullptr); // ignored
    EXPECT_FALSE(glIsEnabled(GL_INDEX_ARRAY));
}

TEST_F(Buffers, IndexAbove65535DrawsThatVertex)
{
    // Vertices 0-2 make a red triangle on the left, 65536-65538 a green one on
    // the right: 16-bit indices would draw the red one.
    std::vector<PosColor> v(65539, PosColor{0, 0, 0, Color(0, 0, 0)});
    v[0] = {-0.9f, -0.5f, 0, Color(255, 0, 0)};
    v[1] = {-0.1f, -0.5f, 0, Color(255, 0, 0)};
    v[2] = {-0.5f, 0.5f, 0, Color(255, 0, 0)};
    v[65536] = {0.1f, -0.5f, 0, Color(0, 255, 0)};
    v[65537] = {0.9f, -0.5f, 0, Color(0, 255, 0)};
    v[65538] = {0.5f, 0.5f, 0, Color(0, 255, 0)};
    void* buffer = Vertices(v);
    void* indices = Indices({65536, 65537, 65538});
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(indices, nullptr);
    gl->BeginDraw();
    gl->StreamSource(buffer, sizeof(PosColor), kPosColor);
    gl->BindIndexBuffer(indices);
    gl->DrawIndexedVertexBuffer(3, 1, 3);
    gl->UnBindIndexBuffer();
    // Both probes lie inside their triangle: (48, 36) in the green one and (16, 36) in the red
    // one.
    const auto right = ReadPixel(48, 36, height);
    const auto left = ReadPixel(16, 36, height);
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[1], 255);
    // Red 0 on the left shows that no index reached vertex 0.
    EXPECT_EQ(left[0], 0) << "vertex 0 was drawn";
}

// After a draw, every array it set is off again, the buffer is unbound and
// the colour is white; the pointers it left show where each component was
// read. Code 6 draws nothing and cleans up all the same.
struct LayoutCase {
    unsigned long format;
    // Used exactly as given, even when it is larger than the components need (24 for the 16-byte
    // position and colour layout).
    int stride;
    unsigned long code;
    // 2 for the layouts with 0x001, whose 16 position bytes reach GL as two components.
    int vertexSize; // components of the vertex array
    int normal;     // offsets, -1 when absent
    int color;
    // Offset of the highest texture set, read from the unit the draw leaves active.
    int lastTexSet; // offset of the highest set present
};

// Offsets add up from component sizes. In the first row, 12 position bytes put the normal at 12;
// its 12 bytes put the colour at 24; the colour's 4 bytes put the texture set at 28, for 36 in
// all.
const LayoutCase kLayouts[] = {
    {0x002 | 0x004 | 0x008 | 0x010, 36, 3, 3, 12, 24, 28},
    {0x002 | 0x004 | 0x008 | 0x010, 36, 6, 3, 12, 24, 28},
    {0x002 | 0x004 | 0x010 | 0x020, 40, 4, 3, 12, -1, 32},
    {0x002 | 0x008, 24, 6, 3, -1, 12, -1},
    {0x001 | 0x008, 20, 4, 2, -1, 16, -1},
    {0x001 | 0x004 | 0x008 | 0x080, 48, 5, 2, 16, 28, 32},
    {0x002 | 0x020 | 0x800, 32, 0, 3, -1, -1, 20},
};

TEST_F(Buffers, DrawSetsEveryArrayFromTheFormatAndCleansUp)
{
    // Eight zeroed vertices at the widest stride, 48, serve every row; two primitives of any code
    // listed here need at most six vertices.
    std::vector<uint8_t> bytes(48 * 8, 0);
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " code " + std::to_string(c.code));
        void* buffer = gl->CreateVertexBuffer(bytes.data(), 8, c.stride, c.format, 0);
        ASSERT_NE(buffer, nullptr);
        // Null on the buffer-object path, since GL array pointers are then offsets into the bound
        // buffer.
        const uint8_t* base = StreamBase(buffer);
        auto pointer = [](GLenum pname) {
            GLvoid* p = nullptr;
            glGetPointerv(pname, &p);
            return static_cast<const uint8_t*>(p);
        };
        // A colour other than white, so the check below shows that the draw resets it.
        glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
        glMatrixMode(GL_PROJECTION); // a pre-transformed draw ends in model-view
        gl->BeginDraw();
        gl->StreamSource(buffer, c.stride, c.format);
        gl->DrawVertexBuffer(2, c.code);

        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
        EXPECT_EQ(GetInteger(GL_ARRAY_BUFFER_BINDING), 0);
        float color[4];
        glGetFloatv(GL_CURRENT_COLOR, color);
        EXPECT_EQ(color[0], 1.0f);
        EXPECT_EQ(color[1], 1.0f);
        EXPECT_EQ(color[2], 1.0f);
        EXPECT_EQ(color[3], 1.0f);
        // Only formats with 0x001 switch matrices and end in model-view; the others leave the
        // projection mode set above.
        EXPECT_EQ(GetInteger(GL_MATRIX_MODE), (c.format & 0x001) ? GL_MODELVIEW : GL_PROJECTION);

        EXPECT_EQ(pointer(GL_VERTEX_ARRAY_POINTER), base);
        EXPECT_EQ(GetInteger(GL_VERTEX_ARRAY_SIZE), c.vertexSize);
        EXPECT_EQ(GetInteger(GL_VERTEX_ARRAY_STRIDE), c.stride);
        if (c.normal >= 0) {
            EXPECT_EQ(pointer(GL_NORMAL_ARRAY_POINTER), base + c.normal);
            EXPECT_EQ(GetInteger(GL_NORMAL_ARRAY_STRIDE), c.stride);
        }
        if (c.color >= 0) {
            EXPECT_EQ(pointer(GL_COLOR_ARRAY_POINTER), base + c.color);
            EXPECT_EQ(GetInteger(GL_COLOR_ARRAY_SIZE), 4);
            EXPECT_EQ(GetInteger(GL_COLOR_ARRAY_TYPE), GL_UNSIGNED_BYTE);
        }
        if (c.lastTexSet >= 0) {
            EXPECT_EQ(pointer(GL_TEXTURE_COORD_ARRAY_POINTER), base + c.lastTexSet);
            EXPECT_EQ(GetInteger(GL_TEXTURE_COORD_ARRAY_SIZE), 2);
            EXPECT_EQ(GetInteger(GL_TEXTURE_COORD_ARRAY_STRIDE), c.stride);
        }
        // Back to model-view for the next row.
        glMatrixMode(GL_MODELVIEW);
        gl->DeleteVertexBuffer(buffer);
    }
    // Every row's buffer was deleted.
    EXPECT_EQ(manager->liveCount, 0);
}

// A 2x1 texture, red then green, on unit 0.
GLuint RedGreenTexture()
{
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    return texture;
}

TEST_F(Buffers, TwoTextureSetsAtOffsets24And32WithStride40)
{
    // Set 0 picks the red texel, set 1 the green one; a full-window strip.
    std::vector<TwoSets> v;
    // Corners in the order (-1,-1), (1,-1), (-1,1), (1,1). Set 0 has u 0.25 and set 1 has u 0.75,
    // so nearest filtering reads texel 0 or texel 1.
    for (float y : {-1.0f, 1.0f})
        for (float x : {-1.0f, 1.0f})
            v.push_back({x, y, 0, 0, 0, 1, 0.25f, 0.5f, 0.75f, 0.5f});
    // Reorders to (-1,-1), (-1,1), (1,-1), (1,1), a strip whose two triangles share the diagonal.
    std::swap(v[1], v[2]);
    void* buffer = Vertices(v);
    ASSERT_NE(buffer, nullptr);
    const uint8_t* base = StreamBase(buffer);
    GLuint texture = RedGreenTexture();
    const unsigned long twoSets = 0x002 | 0x004 | 0x010 | 0x020;
    GLvoid* p = nullptr;

    // The texture manager points each unit itself; another unit keeps its set.
    glClientActiveTexture(GL_TEXTURE1);
    gl->StreamSource(buffer, 40, twoSets);
    // Points the active client unit, here unit 1, at set 0 (offset 24) and enables its array.
    manager->SetTexAttribut(0);
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &p);
    EXPECT_EQ(p, base + 24);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    manager->SetTexAttribut(2); // not in the format: nothing changes
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &p);
    EXPECT_EQ(p, base + 24);
    glClientActiveTexture(GL_TEXTURE0);

    gl->BeginDraw();
    // The draw sets unit 0 and ends on the last set, set 1 at offset 32; unit 1 keeps what
    // SetTexAttribut gave it.
    gl->DrawVertexBuffer(2, 4);
    auto pixel = ReadPixel(32, 32, height);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255) << "unit 0 ends on set 1";
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &p);
    EXPECT_EQ(p, base + 32);
    EXPECT_EQ(GetInteger(GL_TEXTURE_COORD_ARRAY_STRIDE), 40);
    glClientActiveTexture(GL_TEXTURE1);
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &p);
    EXPECT_EQ(p, base + 24);
    // Unit 1's array is turned off so that later draws read unit 0 only.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);

    // With set 0 alone the same vertices read the red texel.
    gl->BeginDraw();
    // Without 0x020, set 0 is the last set, so unit 0 reads u 0.25.
    gl->StreamSource(buffer, 40, 0x002 | 0x004 | 0x010);
    gl->DrawVertexBuffer(2, 4);
    pixel = ReadPixel(32, 32, height);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

TEST_F(Buffers, UpdatedBufferShowsTheNewGeometryNextFrame)
{
    const std::vector<PosColor> left = {{-0.9f, -0.5f, 0, Color(255, 0, 0)},
                                        {-0.1f, -0.5f, 0, Color(255, 0, 0)},
                                        {-0.5f, 0.5f, 0, Color(255, 0, 0)}};
    const std::vector<PosColor> right = {{0.1f, -0.5f, 0, Color(0, 0, 255)},
                                         {0.9f, -0.5f, 0, Color(0, 0, 255)},
                                         {0.5f, 0.5f, 0, Color(0, 0, 255)}};
    // The dynamic value 1 and the static values 0 and 2 must all accept an update.
    for (int dynamic : {1, 0, 2}) {
        SCOPED_TRACE("dynamic " + std::to_string(dynamic));
        void* buffer = Vertices(left, dynamic);
        ASSERT_NE(buffer, nullptr);
        gl->BeginDraw();
        gl->StreamSource(buffer, sizeof(PosColor), kPosColor);
        gl->DrawVertexBuffer(1, 3);
        EXPECT_EQ(ReadPixel(16, 36, height)[0], 255) << "the creation data is drawn";
        EXPECT_EQ(ReadPixel(48, 36, height)[2], 0);
        gl->EndDraw();

        gl->UpdateVertexBuffer(buffer, const_cast<PosColor*>(right.data()), 3, sizeof(PosColor));
        gl->BeginDraw();
        // No new StreamSource: the stream set before the first frame stays current across EndDraw
        // and BeginDraw.
        gl->DrawVertexBuffer(1, 3);
        EXPECT_EQ(ReadPixel(16, 36, height)[0], 0);
        EXPECT_EQ(ReadPixel(48, 36, height)[2], 255);
        gl->EndDraw();
    }
}

TEST_F(Buffers, PreTransformedQuadCoversTheViewportAndRestoresTheMatrices)
{
    // The viewport must match the window, so the window rectangle is checked first.
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    const float w = static_cast<float>(rect.right - rect.left);
    const float h = static_cast<float>(rect.bottom - rect.top);
    ASSERT_EQ(w, width) << "no window manager frame under Xvfb";
    ASSERT_EQ(h, height);

    // Matrices an application would have: its projection and camera.
    gl->Reshape(width, height);
    // Non-identity matrices, so the draw must really restore them; they are saved below with their
    // stack depths.
    float camera[9] = {0, 2, 9, 0, 0, 0, 0, 1, 0};
    gl->View(camera);
    gl->Translatef(1, 2, 3);
    float projection[16], modelView[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    const int projectionDepth = GetInteger(GL_PROJECTION_STACK_DEPTH);
    const int modelViewDepth = GetInteger(GL_MODELVIEW_STACK_DEPTH);

    const uint32_t orange = Color(255, 128, 0);
    // Window-pixel corners at depth 0.3 and rhw 1, in strip order, covering the whole window.
    const std::vector<ScreenColor> quad = {{0, 0, 0.3f, 1, orange},
                                           {0, h, 0.3f, 1, orange},
                                           {w, 0, 0.3f, 1, orange},
                                           {w, h, 0.3f, 1, orange}};
    void* buffer = Vertices(quad);
    ASSERT_NE(buffer, nullptr);
    gl->BeginDraw();
    gl->StreamSource(buffer, sizeof(ScreenColor), 0x001 | 0x008);
    gl->DrawVertexBuffer(2, 4);
    // The four corner pixels and the centre.
    const int probes[][2] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1},
                             {width / 2, height / 2}};
    for (const auto& xy : probes) {
        const auto pixel = ReadPixel(xy[0], xy[1], height);
        EXPECT_EQ(pixel[0], 255) << xy[0] << "," << xy[1];
        EXPECT_EQ(pixel[1], 128) << xy[0] << "," << xy[1];
    }

    // The draw may change the matrices while it runs, but it must leave both of them, both stack
    // depths and model-view mode as they were.
    float after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    EXPECT_TRUE(std::equal(after, after + 16, projection));
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_TRUE(std::equal(after, after + 16, modelView));
    EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(GetInteger(GL_PROJECTION_STACK_DEPTH), projectionDepth);
    EXPECT_EQ(GetInteger(GL_MODELVIEW_STACK_DEPTH), modelViewDepth);
}

TEST_F(Buffers, PreTransformedPointsLandOnTheirPixelsFromTheTopLeft)
{
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    struct Probe {
        float x, y;
        int px, py;
        uint32_t color;
    };
    // Each point sits on a pixel centre counted from the top left, so it must light exactly pixel
    // (px, py); for example, (10.5, 20.5) lands on (10, 20).
    const Probe probes[] = {{0.5f, 0.5f, 0, 0, Color(255, 0, 0)},
                            {w - 0.5f, 0.5f, width - 1, 0, Color(0, 255, 0)},
                            {0.5f, h - 0.5f, 0, height - 1, Color(0, 0, 255)},
                            {w - 0.5f, h - 0.5f, width - 1, height - 1, Color(255, 255, 0)},
                            {10.5f, 20.5f, 10, 20, Color(255, 0, 255)}};
    std::vector<ScreenColor> points;
    for (const Probe& p : probes)
        points.push_back({p.x, p.y, 0, 1, p.color});
    void* buffer = Vertices(points);
    gl->BeginDraw();
    gl->StreamSource(buffer, sizeof(ScreenColor), 0x001 | 0x008);
    // Code 0 with a count of 5: one point per probe.
    gl->DrawVertexBuffer(5, 0);
    for (const Probe& p : probes) {
        const auto pixel = ReadPixel(p.px, p.py, height);
        EXPECT_EQ(Color(pixel[0], pixel[1], pixel[2]), p.color) << p.px << "," << p.py;
    }
    // Exactly the five probed pixels are lit, so each point covers one pixel.
    EXPECT_EQ(CountNot(ReadImage(width, height), 0, 0, 0), 5);
}

TEST_F(Buffers, NoStreamMeansNoDraw)
{
    const std::vector<PosColor> tri = {{-1, -1, 0, Color(255, 0, 0)},
                                       {1, -1, 0, Color(255, 0, 0)},
                                       {0, 1, 0, Color(255, 0, 0)}};
    // Before any stream, after a null stream, and after the stream was deleted.
    void* buffer = gl->CreateVertexBuffer(const_cast<PosColor*>(tri.data()), 3, sizeof(PosColor),
                                          kPosColor, 0);
    ASSERT_NE(buffer, nullptr);
    const int live = manager->liveCount;
    // Step 0 streams null; step 1 streams the buffer and deletes it before drawing.
    for (int step = 0; step < 2; ++step) {
        if (step == 0)
            gl->StreamSource(nullptr, sizeof(PosColor), kPosColor);
        else {
            gl->StreamSource(buffer, sizeof(PosColor), kPosColor);
            gl->DeleteVertexBuffer(buffer);
            EXPECT_EQ(manager->liveCount, live - 1);
        }
        gl->BeginDraw();
        gl->DrawVertexBuffer(1, 3);
        // Also called with no usable stream; the image must still stay black.
        manager->SetTexAttribut(0);
        EXPECT_EQ(CountNot(ReadImage(width, height), 0, 0, 0), 0) << "step " << step;
    }
    // Null handles are ignored by both delete and update, so liveCount is unchanged.
    gl->DeleteVertexBuffer(nullptr);
    gl->UpdateVertexBuffer(nullptr, const_cast<PosColor*>(tri.data()), 3, sizeof(PosColor));
    EXPECT_EQ(manager->liveCount, live - 1);
}

TEST_F(Buffers, RendererDestroyedWithALiveIndexBufferWarnsOnce)
{
    // The temporary vector lives until the end of the statement, so the create must take the
    // indices before it is destroyed.
    void* kept = gl->CreateIndexBuffer(std::vector<unsigned>{0, 1, 2}.data(), 3);
    void* deleted = gl->CreateIndexBuffer(std::vector<unsigned>{2, 1, 0}.data(), 3);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(deleted, nullptr);
    gl->DeleteIndexBuffer(deleted);
    // A shallow copy names the same buffers: it frees the one left once the
    // renderer is gone, and has nothing to report itself after that.
    IndexBufferGL survivor;
    // The copy takes liveCount 1 and the kept handle, so it can free that handle after the
    // renderer is gone.
    survivor = gl->indexBuffers;
    gl->Delete();
    // Cleared after Delete, so any message recorded comes from destroying the renderer.
    Vorn::Platform::ClearMessageBoxLog();
    // With gl null, the fixture's TearDown skips its own deletes.
    gl.reset();
    const std::vector<std::string> expected = {
        "Erreur: Les indexbuffer n'ont pas tous été supprimés. GL"};
    ASSERT_EQ(Messages(), expected);
    EXPECT_EQ(Vorn::Platform::MessageBoxLog().at(0).style, static_cast<UINT>(MB_ICONWARNING));
    // liveCount falls to 0, so the copy's destruction adds no message.
    survivor.Delete(kept);
    EXPECT_EQ(survivor.liveCount, 0);
}

TEST_F(Buffers, RendererWithoutLiveIndexBuffersIsQuiet)
{
    void* indices = gl->CreateIndexBuffer(std::vector<unsigned>{0, 1, 2}.data(), 3);
    gl->DeleteIndexBuffer(indices);
    // Deleting null leaves liveCount at 0.
    gl->DeleteIndexBuffer(nullptr);
    EXPECT_EQ(gl->indexBuffers.liveCount, 0);
    gl->Delete();
    gl.reset();
    // With no live index buffer, neither Delete nor destruction shows a message.
    EXPECT_TRUE(Messages().empty());
}

} // namespace
