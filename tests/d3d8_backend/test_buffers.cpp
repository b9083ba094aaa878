// Vertex and index buffers of the Direct3D 8 renderer: the cases both Direct3D
// back-ends share, then what Direct3D 8 does differently.
#include "Backend8.h"

#include "BufferCases.inc"

namespace {

TEST_F(Direct3D8Test, IndexBufferBindsWithBaseVertexZero)
{
    unsigned int indices[3] = {0, 1, 2};
    void* buffer = dx.CreateIndexBuffer(indices, 3);
    ASSERT_NE(buffer, nullptr);
    IDirect3DIndexBuffer8* other = nullptr;
    ASSERT_EQ(dx.device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &other), D3D_OK);
    dx.device->SetIndices(other, 7);
    dx.BindIndexBuffer(buffer);
    IDirect3DIndexBuffer8* bound = nullptr;
    UINT base = 99;
    ASSERT_EQ(dx.device->GetIndices(&bound, &base), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DIndexBuffer8*>(buffer));
    EXPECT_EQ(base, 0u);
    if (bound)
        bound->Release();
    dx.device->SetIndices(other, 7);
    dx.UnBindIndexBuffer();
    ASSERT_EQ(dx.device->GetIndices(&bound, &base), D3D_OK);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(base, 0u);
    other->Release();
    dx.DeleteIndexBuffer(buffer);
}

} // namespace
