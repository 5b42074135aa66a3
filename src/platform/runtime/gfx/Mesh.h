#pragma once
// Runtime meshes with the channels the 2D layer draws with: position (3 floats), colour (4
// bytes) and first texture coordinate (2 floats), interleaved in 24-byte records, and
// sub-meshes of 16-bit indices laid one after the other in one index array. Every change
// moves the mesh's version, so a device uploads the buffers again on the next draw.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/core/Object.h"
#include "platform/runtime/gfx/GfxDeviceTypes.h"
#include "platform/runtime/math/AABB.h"
#include "platform/runtime/math/Vector.h"

namespace rt {

enum : int { kClassMesh = 60 };

// One vertex record; no initialisers, so resizing the vertex array writes nothing.
struct MeshVertex {
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(MeshVertex) == 24, "24-byte vertex records");

struct SubMesh {
    int firstIndex = 0;
    int indexCount = 0;
};

// A growable array that keeps its storage and does not initialise new elements.
template <typename T>
class GrowBuffer {
public:
    T* data() { return m_Data.get(); }
    const T* data() const { return m_Data.get(); }
    int size() const { return m_Size; }
    void clear() { m_Size = 0; }
    // Capacity doubles (from 16) when `n` does not fit; the first min(old size, n) elements stay.
    void resize(int n) {
        if (n > m_Capacity) {
            int cap = m_Capacity ? m_Capacity : 16;
            while (cap < n) cap *= 2;
            std::unique_ptr<T[]> grown(new T[static_cast<size_t>(cap)]);
            for (int i = 0; i < m_Size; ++i) grown[i] = m_Data[i];
            m_Data = std::move(grown);
            m_Capacity = cap;
        }
        m_Size = n;
    }

private:
    std::unique_ptr<T[]> m_Data;
    int m_Size = 0;
    int m_Capacity = 0;
};

class Mesh : public Object {
public:
    Mesh();
    ~Mesh() override;

    // No vertices, no sub-meshes (storage is kept).
    void Clear();
    // `count` vertex records with the given kChannelMask* channels; contents are undefined
    // until written.
    void ResizeVertices(int count, uint32_t channels);
    MeshVertex* GetVertexData() { return m_Vertices.data(); }
    const MeshVertex* GetVertexData() const { return m_Vertices.data(); }
    int GetVertexCount() const { return m_Vertices.size(); }
    uint32_t GetChannels() const { return m_Channels; }

    // Sub-mesh i gets counts[i] indices, placed after those of sub-mesh i - 1. The index
    // array (GetIndexData) is sized to the sum; its contents are undefined until written.
    void SetSubMeshIndexCounts(const int* counts, int subMeshCount);
    int GetSubMeshCount() const { return m_SubMeshes.size(); }
    const SubMesh& GetSubMesh(int i) const { return m_SubMeshes.data()[i]; }
    uint16_t* GetIndexData() { return m_Indices.data(); }
    const uint16_t* GetIndexData() const { return m_Indices.data(); }
    int GetIndexCount() const { return m_Indices.size(); }

    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    const AABB& GetBounds() const { return m_Bounds; }
    // After writing vertices or indices: the next draw uploads them.
    void MarkDirty() { ++m_Version; }

    // Draws sub-mesh `subMesh` through the mesh's buffers on the installed device with the
    // pass's channels and the caller's flags word. False, drawing nothing, for a sub-mesh the
    // mesh does not have or one without indices.
    bool DrawSubMesh(int subMesh, const ChannelAssigns& channels, uint32_t flagsWord) const;

    uint32_t GetMeshID() const { return m_MeshID; }
    const std::string& GetName() const override { return m_Name; }
    void SetName(const std::string& name) override { m_Name = name; }

private:
    uint32_t m_MeshID;
    uint32_t m_Version = 0;
    uint32_t m_Channels = 0;
    GrowBuffer<MeshVertex> m_Vertices;
    GrowBuffer<uint16_t> m_Indices;
    GrowBuffer<SubMesh> m_SubMeshes;
    AABB m_Bounds;
    std::string m_Name;
};

}  // namespace rt
