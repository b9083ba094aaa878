// The system-memory path only: slots, blocks and their limits.
#include "BufferTest.h"

using namespace BufferTest;
using VornTest::Messages;

namespace {

using SystemMemory = Fixture;

// Slots are only ever counted up: handle i carries slot number i even though every earlier buffer
// was deleted right after it was made, so a freed slot is not handed out again.
TEST_F(SystemMemory, ThousandSlotsPerManagerNeverReused)
{
    PosColor vertex{1, 2, 3, Color(1, 2, 3)};
    for (unsigned int i = 0; i < 1000; ++i) {
        // The last argument alternates between 0 and 1, so both values go through the same slot
        // counter.
        void* handle = gl->CreateVertexBuffer(&vertex, 1, sizeof vertex, 0x00A, i % 2);
        ASSERT_NE(handle, nullptr) << i;
        ASSERT_EQ(*static_cast<unsigned int*>(handle), i);
        gl->DeleteVertexBuffer(handle);
        // Deleting frees the block and clears its table entry, but nextSlot does not move back.
        ASSERT_EQ(manager->blocks[i], nullptr);
    }
    // With all 1000 slots used, creation fails even though no buffer is alive, and nextSlot stays
    // at 1000.
    EXPECT_EQ(gl->CreateVertexBuffer(&vertex, 1, sizeof vertex, 0x00A, 0), nullptr);
    EXPECT_EQ(manager->nextSlot, 1000u);
    EXPECT_EQ(manager->liveCount, 0);

    unsigned int indices[] = {0, 1, 2};
    for (unsigned int i = 0; i < 1000; ++i) {
        void* handle = gl->CreateIndexBuffer(indices, 3);
        ASSERT_NE(handle, nullptr) << i;
        gl->DeleteIndexBuffer(handle);
    }
    // The index manager has the same 1000-slot cap, and running out of slots raises no message
    // box.
    EXPECT_EQ(gl->CreateIndexBuffer(indices, 3), nullptr);
    EXPECT_EQ(gl->indexBuffers.liveCount, 0);
    EXPECT_TRUE(Messages().empty()) << "a full table is silent";

    // Index slots belong to each renderer's manager.
    IndexBufferGL other;
    // A second IndexBufferGL has its own slot table, so it can still create a buffer while gl's
    // table is full, and it too takes the system-memory path.
    void* handle = other.Create(indices, 3);
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(other.useARB);
    other.Delete(handle);
}

TEST_F(SystemMemory, BlocksHoldACopyOfTheData)
{
    std::vector<PosColor> v = {{1, 2, 3, Color(4, 5, 6)}, {7, 8, 9, Color(10, 11, 12)}};
    void* handle = Vertices(v);
    ASSERT_NE(handle, nullptr);
    // The handle points at the slot number, which indexes the manager's blocks table.
    const void* block = manager->blocks[*static_cast<unsigned int*>(handle)];
    ASSERT_NE(block, nullptr);
    // The block is a separate allocation from the caller's vector but holds the same bytes.
    EXPECT_NE(block, static_cast<const void*>(v.data()));
    EXPECT_EQ(std::memcmp(block, v.data(), 2 * sizeof(PosColor)), 0);

    // 65536 does not fit in 16 bits, so reading it back checks that indices are kept as full
    // unsigned ints.
    std::vector<unsigned int> indices = {5, 6, 65536};
    void* indexHandle = Indices(indices);
    const void* indexBlock = gl->indexBuffers.blocks[*static_cast<unsigned int*>(indexHandle)];
    // Changing the caller's array after creation must leave the stored copy unchanged.
    indices[0] = 99;
    EXPECT_EQ(static_cast<const unsigned int*>(indexBlock)[0], 5u);
    EXPECT_EQ(static_cast<const unsigned int*>(indexBlock)[2], 65536u);
}

TEST_F(SystemMemory, UpdateNeverWritesPastTheBlock)
{
    const std::vector<PosColor> three(3, PosColor{0, 0, 0, Color(1, 1, 1)});
    std::vector<PosColor> six;
    for (int i = 0; i < 6; ++i)
        six.push_back({float(i), float(i), float(i), Color(uint8_t(i), 0, 0)});
    void* handle = Vertices(three, 1);
    ASSERT_NE(handle, nullptr);
    // Six vertices into a block made for three: the first three land, the
    // rest is dropped instead of overrunning the heap.
    gl->UpdateVertexBuffer(handle, six.data(), 6, sizeof(PosColor));
    const void* block = manager->blocks[*static_cast<unsigned int*>(handle)];
    // Only the first three of the six vertices, the block's capacity, are compared.
    EXPECT_EQ(std::memcmp(block, six.data(), 3 * sizeof(PosColor)), 0);
    // A smaller update changes only its own bytes.
    gl->UpdateVertexBuffer(handle, const_cast<PosColor*>(three.data()), 1, sizeof(PosColor));
    EXPECT_EQ(std::memcmp(block, three.data(), sizeof(PosColor)), 0);
    // The one-vertex update rewrote vertex 0 only, so vertex 1 still holds six[1] from the
    // previous update.
    EXPECT_EQ(std::memcmp(static_cast<const PosColor*>(block) + 1, &six[1], sizeof(PosColor)), 0);
}

TEST_F(SystemMemory, BufferMadeWithoutDataIsFilledByUpdate)
{
    const std::vector<PosColor> tri = {{-1, -1, 0, Color(0, 255, 0)},
                                       {1, -1, 0, Color(0, 255, 0)},
                                       {0, 1, 0, Color(0, 255, 0)}};
    // Null data with a count of 3 still reserves a three-vertex block, which the update below
    // fills before drawing.
    void* handle = gl->CreateVertexBuffer(nullptr, 3, sizeof(PosColor), 0x00A, 1);
    ASSERT_NE(handle, nullptr);
    vertexBuffers.push_back(handle);
    gl->UpdateVertexBuffer(handle, const_cast<PosColor*>(tri.data()), 3, sizeof(PosColor));
    gl->BeginDraw();
    gl->StreamSource(handle, sizeof(PosColor), 0x00A);
    gl->DrawVertexBuffer(1, 3);
    // Index 1 is the green channel, taken at a pixel inside the green triangle.
    EXPECT_EQ(VornTest::ReadPixel(32, 40, height)[1], 255);

    // A negative size makes nothing and uses no slot.
    const unsigned int slot = manager->nextSlot;
    // Creation with a negative count returns null for both managers, and the saved nextSlot shows
    // that no slot was used up.
    EXPECT_EQ(gl->CreateVertexBuffer(nullptr, -3, sizeof(PosColor), 0x00A, 0), nullptr);
    EXPECT_EQ(gl->CreateIndexBuffer(nullptr, -3), nullptr);
    EXPECT_EQ(manager->nextSlot, slot);
}

} // namespace
