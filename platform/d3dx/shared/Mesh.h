// The mesh on either face: a device's vertex and index buffers, with one
// attribute per face kept in memory. Included after a face's traits
// (D3DXFace9.h or D3DXFace8.h); each face's mesh adds what its own interface
// alone has.
#pragma once
#include "Unknown.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace vorn_d3dx {

// Holds one reference each to a device, a vertex buffer and an index buffer, and releases all
// three in its destructor. It also keeps one attribute per face in memory and an optional
// attribute table. DrawSubset uses the table when there is one, and otherwise scans the per-face
// attributes.
template <class Face>
class MeshCore : public Unknown<typename Face::Mesh> {
public:
    using Interface = typename Face::Mesh;
    using Device = typename Face::Device;
    using VertexBuffer = typename Face::VertexBuffer;
    using IndexBuffer = typename Face::IndexBuffer;
    using Bytes = typename Face::LockBytes;

    // D3DXCreateMeshFVF on either face; Made is the face's mesh over MeshCore.
    template <class Made, class Out>
    static HRESULT Create(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, Device* device, Out** mesh)
    {
        if (!mesh)
            return D3DERR_INVALIDCALL;
        *mesh = nullptr;
        UINT stride = D3DXGetFVFVertexSize(fvf);
        bool wide = (options & D3DXMESH_32BIT) != 0;
        // Both sizes are computed in 64 bits so they cannot wrap before the check. For example,
        // 0x40000000 faces with 16-bit indices need 0x40000000 * 3 * 2 bytes, about 6.4e9. That
        // exceeds 0x7FFFFFFF and is rejected, rather than wrapping to a small UINT.
        uint64_t vertexBytes = uint64_t(numVertices) * stride;
        uint64_t indexBytes = uint64_t(numFaces) * 3 * (wide ? 4 : 2);
        // Sixteen-bit indices cannot address more than 0xFFFF vertices. An FVF whose vertex size
        // is 0 is rejected here too.
        if (!device || numFaces == 0 || numVertices == 0 || stride == 0 || (!wide && numVertices > 0xFFFF) ||
            vertexBytes > 0x7FFFFFFF || indexBytes > 0x7FFFFFFF)
            return D3DERR_INVALIDCALL;

        VertexBuffer* vertexBuffer = nullptr;
        IndexBuffer* indexBuffer = nullptr;
        HRESULT hr = Face::CreateVertexBuffer(device, static_cast<UINT>(vertexBytes), Usage(options, true), fvf,
                                              Pool(options, true), &vertexBuffer);
        if (FAILED(hr))
            return hr;
        hr = Face::CreateIndexBuffer(device, static_cast<UINT>(indexBytes), Usage(options, false),
                                     wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, Pool(options, false), &indexBuffer);
        // If the index buffer fails, the vertex buffer already created must be released, because
        // no mesh exists yet to own it.
        if (FAILED(hr)) {
            vertexBuffer->Release();
            return hr;
        }
        // The new mesh adopts the creation reference of each buffer, and its destructor releases
        // them. If new throws, no mesh owns them, so they are released here.
        try {
            *mesh = new Made(device, vertexBuffer, indexBuffer, numFaces, numVertices, options, fvf);
        } catch (const std::bad_alloc&) {
            indexBuffer->Release();
            vertexBuffer->Release();
            return E_OUTOFMEMORY;
        }
        return D3D_OK;
    }

    MeshCore(Device* device, VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, DWORD faces, DWORD vertices,
             DWORD options, DWORD fvf)
        : device_(device), vertexBuffer_(vertexBuffer), indexBuffer_(indexBuffer), faces_(faces),
          vertices_(vertices), options_(options), fvf_(fvf), stride_(D3DXGetFVFVertexSize(fvf)),
          attributes_(faces, 0)
    {
        // The buffers' references are adopted from Create, but the device's is not. This AddRef
        // balances the device Release in the destructor.
        device_->AddRef();
    }

    ~MeshCore() override
    {
        indexBuffer_->Release();
        vertexBuffer_->Release();
        device_->Release();
    }

    HRESULT DrawSubset(DWORD attribId) override
    {
        // With a table, every range whose AttribId matches is drawn, in table order, each with its
        // own vertex range. Ranges with zero faces are skipped. If no range matches, nothing is
        // drawn and the call still succeeds.
        if (!table_.empty()) {
            for (const D3DXATTRIBUTERANGE& range : table_) {
                if (range.AttribId != attribId || range.FaceCount == 0)
                    continue;
                HRESULT hr = Draw(range.FaceStart, range.FaceCount, range.VertexStart, range.VertexCount);
                if (FAILED(hr))
                    return hr;
            }
            return D3D_OK;
        }
        // No table: draw each run of faces that carry the attribute.
        DWORD face = 0;
        while (face < faces_) {
            if (attributes_[face] != attribId) {
                ++face;
                continue;
            }
            DWORD start = face;
            while (face < faces_ && attributes_[face] == attribId)
                ++face;
            HRESULT hr = Draw(start, face - start, 0, vertices_);
            if (FAILED(hr))
                return hr;
        }
        return D3D_OK;
    }

    DWORD GetNumFaces() override { return faces_; }
    DWORD GetNumVertices() override { return vertices_; }
    DWORD GetFVF() override { return fvf_; }
    DWORD GetOptions() override { return options_; }

    HRESULT GetDevice(Device** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

    HRESULT CloneMeshFVF(DWORD, DWORD, Device*, Interface**) override { return E_NOTIMPL; }

    HRESULT GetVertexBuffer(VertexBuffer** vertexBuffer) override
    {
        if (!vertexBuffer)
            return D3DERR_INVALIDCALL;
        vertexBuffer_->AddRef();
        *vertexBuffer = vertexBuffer_;
        return D3D_OK;
    }

    HRESULT GetIndexBuffer(IndexBuffer** indexBuffer) override
    {
        if (!indexBuffer)
            return D3DERR_INVALIDCALL;
        indexBuffer_->AddRef();
        *indexBuffer = indexBuffer_;
        return D3D_OK;
    }

    HRESULT LockVertexBuffer(DWORD flags, Bytes* data) override
    {
        if (!data)
            return D3DERR_INVALIDCALL;
        // An offset and size of 0 lock the whole buffer.
        return vertexBuffer_->Lock(0, 0, data, flags);
    }

    HRESULT UnlockVertexBuffer() override { return vertexBuffer_->Unlock(); }

    HRESULT LockIndexBuffer(DWORD flags, Bytes* data) override
    {
        if (!data)
            return D3DERR_INVALIDCALL;
        return indexBuffer_->Lock(0, 0, data, flags);
    }

    HRESULT UnlockIndexBuffer() override { return indexBuffer_->Unlock(); }

    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* tableSize) override
    {
        if (!tableSize)
            return D3DERR_INVALIDCALL;
        // With a null table, only the count is written. A caller can ask for the size first, then
        // pass an array with at least that many entries.
        if (table)
            std::copy(table_.begin(), table_.end(), table);
        *tableSize = static_cast<DWORD>(table_.size());
        return D3D_OK;
    }

    HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) override
    {
        if (!adjacency)
            return D3DERR_INVALIDCALL;
        // A null pointReps makes each vertex its own representative. Any representative out of
        // range fails before adjacency is written.
        std::vector<DWORD> reps(vertices_);
        for (DWORD v = 0; v < vertices_; ++v) {
            reps[v] = pointReps ? pointReps[v] : v;
            if (reps[v] >= vertices_)
                return D3DERR_INVALIDCALL;
        }
        return Adjacency(reps, adjacency);
    }

    HRESULT ConvertAdjacencyToPointReps(const DWORD*, DWORD*) override { return E_NOTIMPL; }

    HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) override
    {
        // Writing !(epsilon >= 0) also rejects NaN, which a plain epsilon < 0 test would let
        // through.
        if (!adjacency || !(epsilon >= 0.0f))
            return D3DERR_INVALIDCALL;
        std::vector<DWORD> reps;
        HRESULT hr = PointReps(epsilon, reps);
        if (FAILED(hr))
            return hr;
        return Adjacency(reps, adjacency);
    }

    HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) override
    {
        if (!data)
            return D3DERR_INVALIDCALL;
        *data = attributes_.data();
        attributesWritten_ = !(flags & D3DLOCK_READONLY);
        return D3D_OK;
    }

    HRESULT UnlockAttributeBuffer() override
    {
        // A table made before the attributes changed would draw the old subsets.
        if (attributesWritten_)
            table_.clear();
        // The flag is reset here so that a later read-only lock and unlock keeps the table.
        attributesWritten_ = false;
        return D3D_OK;
    }

    HRESULT Optimize(DWORD, const DWORD*, DWORD*, DWORD*, LPD3DXBUFFER*, Interface**) override { return E_NOTIMPL; }
    HRESULT OptimizeInplace(DWORD, const DWORD*, DWORD*, DWORD*, LPD3DXBUFFER*) override { return E_NOTIMPL; }

    // Replaces the table DrawSubset uses (D3DX 9's SetAttributeTable).
    HRESULT SetTable(const D3DXATTRIBUTERANGE* table, DWORD tableSize)
    {
        if (!table && tableSize > 0)
            return D3DERR_INVALIDCALL;
        // Every entry is checked before the table is assigned, so a failure leaves the old table
        // in place. The sums are taken in 64 bits so that FaceStart + FaceCount cannot wrap. A
        // size of 0 empties the table, and DrawSubset then falls back to scanning the attributes.
        for (DWORD i = 0; i < tableSize; ++i) {
            const D3DXATTRIBUTERANGE& r = table[i];
            if (uint64_t(r.FaceStart) + r.FaceCount > faces_ || uint64_t(r.VertexStart) + r.VertexCount > vertices_)
                return D3DERR_INVALIDCALL;
        }
        try {
            table_.assign(table, table + tableSize);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return D3D_OK;
    }

protected:
    DWORD Stride() const { return stride_; }

private:
    // The value written to adjacency for an edge that no other face shares.
    static constexpr DWORD kNoFace = 0xFFFFFFFF;

    // Maps the mesh options to buffer usage flags. The write-only, dynamic and software-processing
    // flags come from the vertex-buffer or index-buffer option bits, chosen by vertices. The
    // remaining flags apply to both buffers.
    static DWORD Usage(DWORD options, bool vertices)
    {
        DWORD usage = 0;
        if (options & (vertices ? D3DXMESH_VB_WRITEONLY : D3DXMESH_IB_WRITEONLY))
            usage |= D3DUSAGE_WRITEONLY;
        if (options & (vertices ? D3DXMESH_VB_DYNAMIC : D3DXMESH_IB_DYNAMIC))
            usage |= D3DUSAGE_DYNAMIC;
        if (options & (vertices ? D3DXMESH_VB_SOFTWAREPROCESSING : D3DXMESH_IB_SOFTWAREPROCESSING))
            usage |= D3DUSAGE_SOFTWAREPROCESSING;
        if (options & D3DXMESH_DONOTCLIP)
            usage |= D3DUSAGE_DONOTCLIP;
        if (options & D3DXMESH_POINTS)
            usage |= D3DUSAGE_POINTS;
        if (options & D3DXMESH_RTPATCHES)
            usage |= D3DUSAGE_RTPATCHES;
        if (options & D3DXMESH_NPATCHES)
            usage |= D3DUSAGE_NPATCHES;
        return usage;
    }

    static D3DPOOL Pool(DWORD options, bool vertices)
    {
        // If both the system-memory and the managed option are set, system memory wins. With
        // neither set, the pool is DEFAULT.
        if (options & (vertices ? D3DXMESH_VB_SYSTEMMEM : D3DXMESH_IB_SYSTEMMEM))
            return D3DPOOL_SYSTEMMEM;
        if (options & (vertices ? D3DXMESH_VB_MANAGED : D3DXMESH_IB_MANAGED))
            return D3DPOOL_MANAGED;
        return D3DPOOL_DEFAULT;
    }

    HRESULT Draw(DWORD faceStart, DWORD faceCount, DWORD vertexStart, DWORD vertexCount)
    {
        // The format, stream and indices are set before every draw, so each subset draws from this
        // mesh's buffers whatever the device was last bound to.
        Face::SetVertexFormat(device_, fvf_);
        Face::SetStream(device_, vertexBuffer_, 0, stride_);
        Face::SetIndices(device_, indexBuffer_);
        // In a triangle list, face f starts at index f * 3.
        return Face::DrawIndexed(device_, D3DPT_TRIANGLELIST, vertexStart, vertexCount, faceStart * 3, faceCount);
    }

    // Widens 16-bit indices to DWORD, so the adjacency code reads both index formats the same way.
    HRESULT Indices(std::vector<DWORD>& out)
    {
        Bytes data = nullptr;
        HRESULT hr = indexBuffer_->Lock(0, 0, &data, D3DLOCK_READONLY);
        if (FAILED(hr))
            return hr;
        out.resize(size_t(faces_) * 3);
        if (options_ & D3DXMESH_32BIT) {
            std::memcpy(out.data(), data, out.size() * 4);
        } else {
            const uint16_t* in = reinterpret_cast<const uint16_t*>(data);
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = in[i];
        }
        indexBuffer_->Unlock();
        return D3D_OK;
    }

    // Each vertex's representative: the first vertex within epsilon of it.
    HRESULT PointReps(FLOAT epsilon, std::vector<DWORD>& reps)
    {
        Bytes data = nullptr;
        HRESULT hr = vertexBuffer_->Lock(0, 0, &data, D3DLOCK_READONLY);
        if (FAILED(hr))
            return hr;
        std::vector<std::pair<float, DWORD>> byX(vertices_);
        std::vector<const float*> positions(vertices_);
        for (DWORD v = 0; v < vertices_; ++v) {
            // Reads the first three floats of each vertex as its position, which is where the XYZ
            // of an FVF vertex sits.
            positions[v] = reinterpret_cast<const float*>(reinterpret_cast<const char*>(data) + size_t(v) * stride_);
            byX[v] = {positions[v][0], v};
        }
        // After sorting by x, the inner loop stops at the first vertex more than epsilon further
        // along x. Only vertices close in x are compared. With epsilon 0, only exactly equal x
        // values are compared.
        std::sort(byX.begin(), byX.end());
        reps.resize(vertices_);
        for (DWORD v = 0; v < vertices_; ++v)
            reps[v] = v;
        for (size_t i = 0; i < byX.size(); ++i) {
            for (size_t j = i + 1; j < byX.size() && byX[j].first - byX[i].first <= epsilon; ++j) {
                const float* a = positions[byX[i].second];
                const float* b = positions[byX[j].second];
                if (std::fabs(a[1] - b[1]) <= epsilon && std::fabs(a[2] - b[2]) <= epsilon) {
                    // Both vertices of a matching pair take the smaller of their two
                    // representatives. For example, if vertices 5 and 2 coincide, both end up with
                    // representative 2.
                    DWORD lo = std::min(reps[byX[i].second], reps[byX[j].second]);
                    reps[byX[i].second] = std::min(reps[byX[i].second], lo);
                    reps[byX[j].second] = std::min(reps[byX[j].second], lo);
                }
            }
        }
        vertexBuffer_->Unlock();
        return D3D_OK;
    }

    // Groups faces by edge. The key of an edge is the pair of its endpoints' representatives,
    // smallest first, so two faces that share the edge in either direction get the same key. Entry
    // face * 3 + edge describes the edge from corner edge to corner (edge + 1) % 3. The adjacency
    // array must hold faces_ * 3 DWORDs.
    HRESULT Adjacency(const std::vector<DWORD>& reps, DWORD* adjacency)
    {
        std::vector<DWORD> indices;
        HRESULT hr = Indices(indices);
        if (FAILED(hr))
            return hr;
        std::map<std::pair<DWORD, DWORD>, std::vector<DWORD>> edges;
        auto key = [&](DWORD face, int edge) {
            DWORD a = reps[indices[face * 3 + edge]], b = reps[indices[face * 3 + (edge + 1) % 3]];
            return std::make_pair(std::min(a, b), std::max(a, b));
        };
        for (DWORD face = 0; face < faces_; ++face)
            for (int edge = 0; edge < 3; ++edge)
                edges[key(face, edge)].push_back(face);
        for (DWORD face = 0; face < faces_; ++face) {
            for (int edge = 0; edge < 3; ++edge) {
                DWORD neighbour = kNoFace;
                auto k = key(face, edge);
                // An edge whose two ends share a representative has no area and gets kNoFace. If
                // more than two faces share an edge, the first other face in face order is taken.
                // For example, for faces (0, 1, 2) and (2, 1, 3), edge 1 of face 0 gets face 1,
                // and edge 0 of face 1 gets face 0.
                if (k.first != k.second) {
                    for (DWORD other : edges[k])
                        if (other != face) {
                            neighbour = other;
                            break;
                        }
                }
                adjacency[face * 3 + edge] = neighbour;
            }
        }
        return D3D_OK;
    }

    Device* device_;
    VertexBuffer* vertexBuffer_;
    IndexBuffer* indexBuffer_;
    DWORD faces_, vertices_, options_, fvf_, stride_;
    // One attribute per face, all starting at 0.
    std::vector<DWORD> attributes_;
    // Empty until SetTable is called, and emptied again by a written attribute lock.
    std::vector<D3DXATTRIBUTERANGE> table_;
    bool attributesWritten_ = false;
};

} // namespace vorn_d3dx
