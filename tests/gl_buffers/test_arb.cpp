// The buffer-object path only: usage, bindings and allocation failures.
#define GL_GLEXT_PROTOTYPES 1
#include "BufferTest.h"

#include <GL/glext.h>
#include <VornWin32/gl.h>

using namespace BufferTest;
using VornTest::GetInteger;
using VornTest::Messages;

namespace {

using BufferObjects = Fixture;

// Binds the handle's name to GL_ARRAY_BUFFER, reads one parameter and unbinds, so callers still
// see binding 0 afterwards.
GLint BufferParameter(void* handle, GLenum pname)
{
    glBindBuffer(GL_ARRAY_BUFFER, *static_cast<unsigned int*>(handle));
    GLint value = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, pname, &value);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return value;
}

TEST_F(BufferObjects, UsageFollowsTheDynamicFlagAndUpdateReplacesTheStore)
{
    const std::vector<PosColor> three(3, PosColor{0.25f, 0.5f, 0.75f, Color(1, 2, 3, 4)});
    const std::vector<PosColor> five(5, PosColor{1.0f, 2.0f, 3.0f, Color(9, 8, 7, 6)});
    struct Case {
        int dynamic;
        GLint usage;
    };
    // Only dynamic == 1 asks for GL_DYNAMIC_DRAW; 0, 2 and -1 all give GL_STATIC_DRAW. The store
    // size is count × stride: 3 × 16 = 48 bytes, and 5 × 16 = 80 after the update.
    for (const Case& c : {Case{1, GL_DYNAMIC_DRAW}, Case{0, GL_STATIC_DRAW}, Case{2, GL_STATIC_DRAW},
                          Case{-1, GL_STATIC_DRAW}}) {
        SCOPED_TRACE("dynamic " + std::to_string(c.dynamic));
        void* handle = Vertices(three, c.dynamic);
        ASSERT_NE(handle, nullptr);
        // Creation leaves nothing bound.
        EXPECT_EQ(GetInteger(GL_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(BufferParameter(handle, GL_BUFFER_USAGE), c.usage);
        EXPECT_EQ(BufferParameter(handle, GL_BUFFER_SIZE), 48);
        // The bytes are there whether they came with the store or through a mapping.
        PosColor back[3];
        glBindBuffer(GL_ARRAY_BUFFER, *static_cast<unsigned int*>(handle));
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof back, back);
        EXPECT_EQ(std::memcmp(back, three.data(), sizeof back), 0);

        // The update starts with this buffer still bound from the read-back and must leave binding
        // 0. It also turns a static store into a dynamic one.
        gl->UpdateVertexBuffer(handle, const_cast<PosColor*>(five.data()), 5, sizeof(PosColor));
        EXPECT_EQ(GetInteger(GL_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(BufferParameter(handle, GL_BUFFER_USAGE), GL_DYNAMIC_DRAW);
        EXPECT_EQ(BufferParameter(handle, GL_BUFFER_SIZE), 80);
        PosColor updated[5];
        glBindBuffer(GL_ARRAY_BUFFER, *static_cast<unsigned int*>(handle));
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof updated, updated);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(std::memcmp(updated, five.data(), sizeof updated), 0);
    }
}

TEST_F(BufferObjects, SetTexAttributLeavesTheStreamBound)
{
    const std::vector<TwoSets> v(3, TwoSets{});
    void* handle = Vertices(v);
    gl->StreamSource(handle, 40, 0x002 | 0x004 | 0x010 | 0x020);
    // SetTexAttribut leaves the stream's name bound; the test disables the array and unbinds
    // itself so later tests start clean.
    manager->SetTexAttribut(1);
    EXPECT_EQ(GetInteger(GL_ARRAY_BUFFER_BINDING), static_cast<int>(*static_cast<unsigned*>(handle)));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

TEST_F(BufferObjects, EmptyStoreWarnsAndReturnsNull)
{
    // GL gives an empty store to zero bytes and refuses a negative size.
    struct Case {
        int count;
        int size;
    };
    // The cases are count 0, stride 0 and count -1. The index create gets -1 for the last case and
    // 0 otherwise. Each case therefore fails two vertex creates and one index create, and the
    // three messages must appear in that order.
    for (const Case& c : {Case{0, 16}, Case{16, 0}, Case{-1, 16}}) {
        SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.size));
        Vorn::Platform::ClearMessageBoxLog();
        PosColor vertex{};
        EXPECT_EQ(gl->CreateVertexBuffer(&vertex, c.count, c.size, 0x00A, 0), nullptr);
        EXPECT_EQ(gl->CreateVertexBuffer(&vertex, c.count, c.size, 0x00A, 1), nullptr);
        unsigned int index = 0;
        EXPECT_EQ(gl->CreateIndexBuffer(&index, c.count < 0 ? -1 : 0), nullptr);
        const std::vector<std::string> expected = {
            "Error: Allocation de la mémoire AGP échoué. VertexBuffer",
            "Error: Allocation de la mémoire AGP échoué. VertexBuffer",
            "ERROR: Allocation de la mémoire AGP échoué. IndexBuffer"};
        EXPECT_EQ(Messages(), expected);
        for (const auto& record : Vorn::Platform::MessageBoxLog())
            EXPECT_EQ(record.style, static_cast<UINT>(MB_ICONWARNING));
        // Failed creates leave no live handle and no binding behind.
        EXPECT_EQ(manager->liveCount, 0);
        EXPECT_EQ(gl->indexBuffers.liveCount, 0);
        EXPECT_EQ(GetInteger(GL_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    }
}

TEST_F(BufferObjects, IndexManagerFallsBackOnceAndForGood)
{
    VORN_STAND_INS_ONLY("the fallback is reached by hiding an entry point");
    unsigned int indices[] = {0, 1, 2};
    // One missing entry point sends this manager to system memory...
    Vorn::Platform::HideGLEntryPoint("glGenBuffersARB");
    // With the entry point hidden, the manager turns useARB off and hands out slot numbers,
    // starting at 0.
    void* first = gl->CreateIndexBuffer(indices, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(gl->indexBuffers.useARB);
    EXPECT_EQ(*static_cast<unsigned int*>(first), 0u) << "slot 0";
    void* second = gl->CreateIndexBuffer(indices, 3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*static_cast<unsigned int*>(second), 1u);
    // ...and it does not come back when the driver offers them again.
    Vorn::Platform::ShowAllGLExtensions();
    // Once the extension is offered again, the manager neither returns to buffer objects nor makes
    // a third block; liveCount stays at 2.
    EXPECT_EQ(gl->CreateIndexBuffer(indices, 3), nullptr);
    EXPECT_EQ(gl->indexBuffers.liveCount, 2);
    // A fresh manager starts on buffer objects.
    IndexBufferGL other;
    void* object = other.Create(indices, 3);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(other.useARB);
    other.Delete(object);
    gl->DeleteIndexBuffer(first);
    gl->DeleteIndexBuffer(second);
    EXPECT_EQ(gl->indexBuffers.liveCount, 0);
}

// Handles carry no mark of their path, so the fall-back waits until no
// buffer object is left: until then the old buffers keep drawing and
// deleting as buffer objects, and a new one cannot be made.
TEST_F(BufferObjects, IndexManagerFallsBackOnlyOnceNoBufferObjectIsAlive)
{
    VORN_STAND_INS_ONLY("the entry point is hidden");
    // A quad as two triangles; the indices pick which half is drawn.
    const std::vector<PosColor> quad = {{-1, -1, 0, Color(255, 0, 0)},
                                        {1, -1, 0, Color(255, 0, 0)},
                                        {1, 1, 0, Color(255, 0, 0)},
                                        {-1, 1, 0, Color(255, 0, 0)}};
    void* vertices = Vertices(quad);
    unsigned int lower[] = {0, 1, 2};
    unsigned int upper[] = {0, 2, 3};
    void* object = gl->CreateIndexBuffer(lower, 3);
    ASSERT_NE(object, nullptr);
    const GLuint name = *static_cast<unsigned int*>(object);
    // Draws the half of the red quad that the indices pick and reports which corner turned red.
    auto drawn = [&](void* indices) {
        gl->BeginDraw();
        gl->StreamSource(vertices, sizeof(PosColor), 0x00A);
        gl->BindIndexBuffer(indices);
        gl->DrawIndexedVertexBuffer(4, 1, 3);
        gl->UnBindIndexBuffer();
        const Image image = ReadImage(width, height);
        // Bottom-right corner belongs to the lower triangle, top-left to the upper.
        const bool bottomRight = image[(2 * width - 3) * 4] == 255;
        const bool topLeft = image[((height - 2) * width + 2) * 4] == 255;
        return std::make_pair(bottomRight, topLeft);
    };

    Vorn::Platform::HideGLEntryPoint("glGenBuffersARB");
    // While a buffer object is alive, the create fails rather than hand out slot numbers that look
    // like names.
    EXPECT_EQ(gl->CreateIndexBuffer(upper, 3), nullptr) << "a slot number would pass for a name";
    EXPECT_TRUE(gl->indexBuffers.useARB);
    EXPECT_EQ(gl->indexBuffers.liveCount, 1);
    EXPECT_EQ(drawn(object), std::make_pair(true, false)) << "the buffer object still draws";
    gl->DeleteIndexBuffer(object);
    // glIsBuffer is false only because the name was deleted, which shows the handle took the
    // buffer-object path.
    EXPECT_FALSE(glIsBuffer(name)) << "deleted as a buffer object, not freed as a slot";
    EXPECT_EQ(gl->indexBuffers.liveCount, 0);

    // Nothing on the buffer-object path is left: now it falls back.
    void* block = gl->CreateIndexBuffer(upper, 3);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(gl->indexBuffers.useARB);
    EXPECT_EQ(drawn(block), std::make_pair(false, true));
    gl->DeleteIndexBuffer(block);
    EXPECT_EQ(gl->indexBuffers.liveCount, 0);
}

TEST_F(BufferObjects, IndexedDrawWithNoIndicesAnywhereDrawsNothing)
{
    // No element buffer bound and a null index pointer: GL would read address 0.
    const std::vector<PosColor> tri = {{-1, -1, 0, Color(255, 0, 0)},
                                       {1, -1, 0, Color(255, 0, 0)},
                                       {0, 1, 0, Color(255, 0, 0)}};
    void* buffer = Vertices(tri);
    // A null index pointer while no element buffer is bound.
    glIndexPointer(GL_INT, 4, nullptr);
    gl->BeginDraw();
    gl->StreamSource(buffer, sizeof(PosColor), 0x00A);
    gl->DrawIndexedVertexBuffer(3, 1, 3);
    EXPECT_EQ(CountNot(ReadImage(width, height), 0, 0, 0), 0);
    // Even a draw that does nothing disables the vertex array again.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)) << "cleaned up all the same";
}

TEST_F(BufferObjects, UnBindBeforeAnyCreateOnlyDisablesTheArray)
{
    IndexBufferGL fresh;
    glEnableClientState(GL_INDEX_ARRAY);
    // With no create done, UnBind only turns GL_INDEX_ARRAY off.
    fresh.UnBind();
    EXPECT_FALSE(glIsEnabled(GL_INDEX_ARRAY));
}

} // namespace
