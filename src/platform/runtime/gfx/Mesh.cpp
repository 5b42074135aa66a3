/*
 * Builds mesh storage and passes it to the installed graphics device for drawing. Callers size the
 * vertices and sub-meshes, fill the arrays through the data pointers, then draw; each sizing step
 * moves the version, and writes made after a draw need MarkDirty.
 */
#include "platform/runtime/gfx/Mesh.h"

#include "platform/runtime/gfx/GfxDevice.h"

namespace rt {
namespace {
uint32_t g_NextMeshID = 1;
}

// Ids count up from 1, and a destroyed mesh's id is not handed back.
Mesh::Mesh() : Object(kClassMesh), m_MeshID(g_NextMeshID++) {}

Mesh::~Mesh() { GetGfxDevice().ReleaseMeshBuffers(m_MeshID); }

void Mesh::Clear() {
    m_Vertices.clear();
    m_Indices.clear();
    m_SubMeshes.clear();
    m_Channels = 0;
    m_Bounds = AABB();
    ++m_Version;
}

void Mesh::ResizeVertices(int count, uint32_t channels) {
    m_Vertices.resize(count < 0 ? 0 : count);
    m_Channels = channels;
    ++m_Version;
}

// Negative counts become empty sub-meshes that keep their slot: {6, -1, 3} gives first indices 0,
// 6, 6 and 9 indices in all.
void Mesh::SetSubMeshIndexCounts(const int* counts, int subMeshCount) {
    if (subMeshCount < 0) subMeshCount = 0;
    m_SubMeshes.resize(subMeshCount);
    int total = 0;
    for (int i = 0; i < subMeshCount; ++i) {
        const int n = counts[i] > 0 ? counts[i] : 0;
        m_SubMeshes.data()[i].firstIndex = total;
        m_SubMeshes.data()[i].indexCount = n;
        total += n;
    }
    m_Indices.resize(total);
    ++m_Version;
}

bool Mesh::DrawSubMesh(int subMesh, const ChannelAssigns& channels, uint32_t flagsWord) const {
    if (subMesh < 0 || subMesh >= m_SubMeshes.size() || m_Vertices.size() == 0) return false;
    const SubMesh& sm = m_SubMeshes.data()[subMesh];
    if (sm.indexCount <= 0) return false;
    // Passes pointers to the whole arrays, not copies; the range alone selects the sub-mesh.
    MeshBufferData buffers;
    buffers.meshID = m_MeshID;
    buffers.version = m_Version;
    buffers.vertices = m_Vertices.data();
    buffers.vertexCount = m_Vertices.size();
    buffers.stride = sizeof(MeshVertex);
    buffers.channels = m_Channels;
    buffers.indices = m_Indices.data();
    buffers.indexCount = m_Indices.size();
    DrawRange range;
    range.subMesh = subMesh;
    range.firstIndex = sm.firstIndex;
    range.indexCount = sm.indexCount;
    GetGfxDevice().DrawBuffers(buffers, range, channels, flagsWord);
    return true;
}

}  // namespace rt
