#pragma once
// A mesh for the 3D entities: a resource object holding one interleaved vertex stream, a
// 16-bit triangle list over it, the vertex declaration, up to four bone weights per vertex and
// the path of the skeleton that animates it. Its bytes are a mesh file (MeshSerializer), read
// in the present step and freed right after; submeshes are joined into the one stream, and a
// mesh with a colour element is laid out as the 2D renderer's vertices (position, colour,
// texture coordinates).
//
// A file the reader refuses (its buffers not adding up to its declaration, indices past their
// submesh, more than 65,535 vertices) leaves a ready mesh with nothing in it, as a file of the
// wrong kind does. Main thread only.
#include <cstdint>
#include <vector>

#include "base/ZorvStackStringT.h"
#include "platform/engine2d/base/Types.h"
#include "storage/res/ResObj.h"

// Type of a vertex element; its size in bytes comes from VertexElementTypeSize.
typedef uint16_t VertexElementType;
// Meaning of a vertex element: 5 colour (4 bytes), 7 texture coordinates (2 floats); others
// are carried along. The position is always a vertex's first 12 bytes.
typedef uint16_t VertexElementSemantic;
static const VertexElementSemantic kSemanticColour = 5;
static const VertexElementSemantic kSemanticTexCoords = 7;

// 0 → 4, 1 → 8, 2 → 12, 3 → 16, 4 → 4, 5 → 2, 6 → 4, 7 → 6, 8 → 8, 9 → 4, 10 → 4, 11 → 4;
// any other type 0.
unsigned VertexElementTypeSize(VertexElementType type);

struct VertexElement {
    uint16_t source = 0;
    uint16_t offset = 0;
    VertexElementType type = 0;
    VertexElementSemantic semantic = 0;
    uint8_t index = 0;
};

// Up to four (bone, weight) slots; a slot is free when its weight is below 1e-6.
struct VertexWeights {
    uint32_t boneIndex[4] = {0, 0, 0, 0};
    float weight[4] = {0, 0, 0, 0};
    // The slot rule: a bone already held (weight above 1e-6) keeps its weight, the new one is
    // dropped; else the first free slot takes it; with four slots taken it is dropped.
    void add(uint32_t bone, float w);
};

class UiMesh : public ResObj {
public:
    static constexpr float kFreeWeight = 1e-6f;

    UiMesh(const char* name, ResObjManager* manager);
    ~UiMesh() override;

    void PresentImpl() override;
    // Empties the declaration and the weights and frees the vertex and index data; the
    // skeleton name stays.
    void DepresentImpl() override;

    void AddVertexElement(uint16_t source, uint16_t offset, VertexElementType type, VertexElementSemantic semantic,
                          uint8_t index);
    // The sizes of the elements of `source` added up.
    uint16_t GetVertexSize(uint16_t source) const;
    // The whole vertex: all elements.
    uint16_t GetVertexSize() const { return m_vertexSize; }
    // Free the old block and allocate `size` bytes (false when that fails: no block then).
    bool CreateVeretexMemBuffer(unsigned size);
    bool CreateIndexMemBuffer(unsigned size);
    void DestroyVertexMemBuffer();
    void DestroyIndexMemBuffer();

    // One weight of a joined vertex: the records grow to vertex + 1, then the slot rule.
    void AddBoneAssignment(unsigned vertex, unsigned bone, float weight);

    // The mesh's own directory (its name up to and including the last "/") followed by
    // `link`; a name without "/" gets no skeleton.
    void SetSkeletonName(const char* link);
    bool HasSkeleton() const { return m_skeletonName.length() != 0; }
    void ClearSkeletonName() { m_skeletonName = ""; }
    const char* GetSkeletonName() const { return m_skeletonName.c_str(); }

    // CPU skinning of the positions: for every vertex with a weight, the sum of
    // weight x (matrix x (p, 1)) over its slots in order, stopping at the first slot whose
    // bone is not below `matrixCount` or whose weight is not above 1e-6; written as the first
    // 3 floats of that vertex in `dst`. Every other byte of `dst` is left as it is (the caller
    // keeps a full copy of the vertex data there), so a vertex without weights stays put. False, and nothing written, when `dstSize`
    // is not the vertex data size or a vertex is too small to hold a position.
    bool AnimateVertices(const e2d::Mat4* boneMatrices, unsigned matrixCount, unsigned char* dst,
                         unsigned dstSize) const;

    // The end of an import: a mesh with colour is laid out as the 2D renderer's vertices.
    void OnSerializFinished();
    // Drops everything the file gave (a refused file).
    void ClearGeometry();

    unsigned GetVertexCount() const { return m_vertexCount; }
    unsigned GetVertexDataSize() const { return m_vertexDataSize; }
    const unsigned char* GetVertexData() const { return m_vertexData; }
    unsigned char* GetVertexData() { return m_vertexData; }
    const std::vector<VertexElement>& GetVertexElements() const { return m_elements; }
    std::vector<VertexElement>& GetVertexElements() { return m_elements; }
    unsigned GetIndexCount() const { return m_indexCount; }
    uint16_t GetIndexSize() const { return m_indexSize; }
    unsigned GetIndexDataSize() const { return m_indexDataSize; }
    const uint16_t* GetIndexData() const { return m_indexData; }
    uint16_t* GetIndexData() { return m_indexData; }
    const std::vector<VertexWeights>& GetBoneAssignments() const { return m_boneAssignments; }
    bool HasColour() const { return m_hasColour; }

    // Set by the reader while it joins the submeshes.
    void SetVertexCount(unsigned count) { m_vertexCount = count; }
    void SetIndexCount(unsigned count) { m_indexCount = count; }
    void SetIndexSize(uint16_t size) { m_indexSize = size; }

private:
    unsigned m_vertexCount = 0;
    unsigned m_vertexDataSize = 0;
    unsigned char* m_vertexData = nullptr;
    std::vector<VertexElement> m_elements;
    uint16_t m_vertexSize = 0;
    unsigned m_indexCount = 0;
    uint16_t m_indexSize = 0;
    unsigned m_indexDataSize = 0;
    uint16_t* m_indexData = nullptr;
    std::vector<VertexWeights> m_boneAssignments;
    ZorvStackStringT<char, 256> m_skeletonName;
    bool m_hasColour = false;
};
