/*
 * Holds a mesh as one interleaved vertex block and one 16-bit index block, with up to four bone
 * weights for a vertex, and computes skinned positions from them on the CPU. PresentImpl fills it
 * through MeshSerializer, which calls back in a set order: elements, buffers, counts, bone weights
 * and last OnSerializFinished. DepresentImpl drops the geometry but leaves the skeleton name.
 */
#include "effects/entity/mesh/UiMesh.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "effects/entity/mesh/MeshSerializer.h"
#include "platform/engine2d/base/DebugLog.h"

// A type outside the table has size 0, so its element is kept but adds nothing to the vertex size.
unsigned VertexElementTypeSize(VertexElementType type) {
    static const unsigned kSizes[12] = {4, 8, 12, 16, 4, 2, 4, 6, 8, 4, 4, 4};
    return type < 12 ? kSizes[type] : 0;
}

// Keeps the first four different bones and ignores later ones. Adding bones 3, 7 and 3 with
// weights that count fills two slots, and bone 3 keeps its first weight. Slots fill without gaps,
// which lets readers stop at the first free one.
void VertexWeights::add(uint32_t bone, float w) {
    for (int slot = 0; slot < 4; ++slot) {
        if (weight[slot] > UiMesh::kFreeWeight) {
            if (boneIndex[slot] == bone) return;
            continue;
        }
        // Free (also what a NaN weight reads as): a weight too small to count never takes it.
        if (!(w > UiMesh::kFreeWeight)) return;
        boneIndex[slot] = bone;
        weight[slot] = w;
        return;
    }
}

UiMesh::UiMesh(const char* name, ResObjManager* manager) : ResObj(name, manager) {}

UiMesh::~UiMesh() {
    DestroyVertexMemBuffer();
    DestroyIndexMemBuffer();
}

void UiMesh::PresentImpl() {
    if (m_data.data && m_data.size > 0) {
        MeshSerializer serializer;
        m_data.pos = 0;
        serializer.importMesh(&m_data, this);
    }
    // The raw bytes go whether or not the import succeeded; what was read has been copied out of
    // them.
    m_data.release();
}

void UiMesh::DepresentImpl() {
    ClearGeometry();
}

// The vertex size must go back to 0 with the elements, because AddVertexElement only adds to it
// and the next import would start from the old size.
void UiMesh::ClearGeometry() {
    m_elements.clear();
    m_vertexSize = 0;
    m_hasColour = false;
    m_boneAssignments.clear();
    DestroyVertexMemBuffer();
    DestroyIndexMemBuffer();
    m_vertexCount = 0;
    m_indexCount = 0;
    m_indexSize = 0;
}

void UiMesh::AddVertexElement(uint16_t source, uint16_t offset, VertexElementType type,
                              VertexElementSemantic semantic, uint8_t index) {
    VertexElement element;
    element.source = source;
    element.offset = offset;
    element.type = type;
    element.semantic = semantic;
    element.index = index;
    m_elements.push_back(element);
    m_vertexSize = static_cast<uint16_t>(m_vertexSize + VertexElementTypeSize(type));
    if (semantic == kSemanticColour) m_hasColour = true;
}

uint16_t UiMesh::GetVertexSize(uint16_t source) const {
    unsigned size = 0;
    for (const VertexElement& element : m_elements)
        if (element.source == source) size += VertexElementTypeSize(element.type);
    return static_cast<uint16_t>(size);
}

// A size of 0 succeeds with a null buffer, so true does not promise a pointer; false means the
// allocation failed.
bool UiMesh::CreateVeretexMemBuffer(unsigned size) {
    DestroyVertexMemBuffer();
    if (size == 0) return true;
    m_vertexData = static_cast<unsigned char*>(std::calloc(size, 1));
    if (!m_vertexData) return false;
    m_vertexDataSize = size;
    return true;
}

bool UiMesh::CreateIndexMemBuffer(unsigned size) {
    DestroyIndexMemBuffer();
    if (size == 0) return true;
    m_indexData = static_cast<uint16_t*>(std::calloc(size, 1));
    if (!m_indexData) return false;
    m_indexDataSize = size;
    return true;
}

void UiMesh::DestroyVertexMemBuffer() {
    // free accepts null, so a second call, as from the destructor after ClearGeometry, does
    // nothing.
    std::free(m_vertexData);
    m_vertexData = nullptr;
    m_vertexDataSize = 0;
}

void UiMesh::DestroyIndexMemBuffer() {
    std::free(m_indexData);
    m_indexData = nullptr;
    m_indexDataSize = 0;
}

void UiMesh::AddBoneAssignment(unsigned vertex, unsigned bone, float weight) {
    // Records are made only for vertices the mesh has: a weight of another vertex is dropped.
    if (vertex >= m_vertexCount) {
        e2d::log("UiMesh %s: bone weight of vertex %u outside its %u vertices dropped", GetName(), vertex,
                 m_vertexCount);
        return;
    }
    // The list reaches only to the highest vertex given a weight: a first weight for vertex 5
    // makes six records, of which 0 to 4 stay empty.
    if (m_boneAssignments.size() <= vertex) m_boneAssignments.resize(static_cast<std::size_t>(vertex) + 1);
    m_boneAssignments[vertex].add(bone, weight);
}

// The link is taken relative to the mesh's own folder: "a/b/body.mesh" with "body.skel" gives
// "a/b/body.skel". A mesh name without a slash leaves the skeleton name as it was.
void UiMesh::SetSkeletonName(const char* link) {
    const std::string name = GetName();
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return;
    std::string path = name.substr(0, slash + 1);
    if (link) path += link;
    m_skeletonName = path.c_str();
}

void UiMesh::OnSerializFinished() {
    if (!m_hasColour) return;
    if (m_vertexSize < 24) {
        // The colour moves into bytes 12-15 by rotating bytes 12-23, which a smaller vertex
        // does not have.
        e2d::log("UiMesh %s: a colour in a vertex of %u bytes is left where it is", GetName(),
                 static_cast<unsigned>(m_vertexSize));
        return;
    }
    for (unsigned i = 0; i < m_vertexCount; ++i) {
        unsigned char* v = m_vertexData + static_cast<std::size_t>(i) * m_vertexSize;
        unsigned char words[12];
        // For a vertex with texture coordinates in bytes 12-19 and the colour in 20-23, this puts
        // the colour at 12-15 and the coordinates at 16-23. The copy in words is needed because
        // source and target overlap.
        std::memcpy(words, v + 20, 4);
        std::memcpy(words + 4, v + 12, 4);
        std::memcpy(words + 8, v + 16, 4);
        std::memcpy(v + 12, words, 12);
    }
    for (VertexElement& element : m_elements) {
        if (element.semantic == kSemanticColour) element.offset = 12;
        if (element.semantic == kSemanticTexCoords) element.offset = 16;
    }
}

// Writes only the first 12 bytes, the position, of vertices that carry a weight, so the caller
// fills dst with the vertex block beforehand. Positions are computed from m_vertexData, not from
// dst, so repeated calls do not build up.
bool UiMesh::AnimateVertices(const e2d::Mat4* boneMatrices, unsigned matrixCount, unsigned char* dst,
                             unsigned dstSize) const {
    if (dstSize != m_vertexDataSize) return false;
    if (m_vertexCount == 0) return true;
    if (m_vertexSize < 12) return false;
    const std::size_t stride = m_vertexSize;
    // The record list may be shorter than the vertex list; the smaller count keeps the loop inside
    // both.
    const std::size_t records = m_boneAssignments.size() < m_vertexCount ? m_boneAssignments.size() : m_vertexCount;
    const unsigned char* src = m_vertexData;
    for (std::size_t i = 0; i < records; ++i) {
        const VertexWeights& w = m_boneAssignments[i];
        // A record the list grew through holds no weight: its vertex stays where it is, as a
        // vertex past the last record does (rather than collapsing to the origin).
        if (!(w.weight[0] > kFreeWeight)) continue;
        float p[3];
        // memcpy because the stride need not be a multiple of 4, so the floats may be unaligned.
        std::memcpy(p, src + i * stride, sizeof(p));
        float rx = 0.0f, ry = 0.0f, rz = 0.0f;
        for (int slot = 0; slot < 4; ++slot) {
            const uint32_t bone = w.boneIndex[slot];
            const float weight = w.weight[slot];
            // A bone without a matrix would read past boneMatrices, so it ends the sum just as a
            // free slot does.
            if (bone >= matrixCount || !(weight > kFreeWeight)) break;
            const float* m = boneMatrices[bone].m_Data;
            // The matrix is stored by columns, with the translation in elements 12 to 14. For x =
            // 2, half the weight on an identity matrix and half on one that moves x by 10 give 0.5
            // x 2 + 0.5 x 12 = 7.
            rx += weight * (m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]);
            ry += weight * (m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]);
            rz += weight * (m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]);
        }
        const float r[3] = {rx, ry, rz};
        std::memcpy(dst + i * stride, r, sizeof(r));
    }
    return true;
}
