#pragma once
// The reader of mesh files, version "[MeshSerializer_v1.41]", into a UiMesh.
//
// Chunks: the first top-level mesh chunk 0x3000 is read (of any other top-level chunk before
// it only the header is consumed). In the mesh: submeshes 0x4000, the skeleton link 0x6000,
// and 0x5000, 0x7000, 0x9000, 0xA000 skipped. A submesh holds its material name, a flag, its
// 16-bit indices, one geometry (a chunk header, the vertex count, declarations 0x5100 of
// elements 0x5110 and vertex buffers 0x5200), then skipped 0x4010 chunks and bone
// assignments 0x4100. Any other id ends its level, which steps back over the header.
//
// Files may come from a download: every count and size is checked against the bytes left
// before anything is allocated or read. A block that is not all there ends the file: the load
// finishes with the complete submeshes before it. A file whose buffers do not add up to its
// declaration, whose indices reach past their submesh's vertices, or that joins more than
// 65,535 vertices is refused whole (the mesh stays empty, logged).
#include <cstdint>
#include <map>
#include <vector>

#include "effects/entity/Serializer.h"
#include "effects/entity/mesh/UiMesh.h"

// One submesh while a file is read.
struct SubMeshData {
    struct Source {
        uint16_t vertexSize = 0;
        std::vector<unsigned char> bytes;
    };
    // By bind index, so the vertices join in bind-index order.
    std::map<uint16_t, Source> sources;
    uint32_t vertexCount = 0;
    std::vector<uint16_t> indices;
    // Vertex number (local) → its weights.
    std::map<uint32_t, VertexWeights> weights;
};

class MeshSerializer : public Serializer {
public:
    static const uint16_t M_MESH = 0x3000;
    static const uint16_t M_SUBMESH = 0x4000;
    static const uint16_t M_SUBMESH_OPERATION = 0x4010;
    static const uint16_t M_SUBMESH_BONE_ASSIGNMENT = 0x4100;
    static const uint16_t M_GEOMETRY = 0x5000;
    static const uint16_t M_GEOMETRY_VERTEX_DECLARATION = 0x5100;
    static const uint16_t M_GEOMETRY_VERTEX_ELEMENT = 0x5110;
    static const uint16_t M_GEOMETRY_VERTEX_BUFFER = 0x5200;
    static const uint16_t M_MESH_SKELETON_LINK = 0x6000;
    static const unsigned kMaxJoinedVertices = 65535;

    MeshSerializer();
    ~MeshSerializer() override;

    // Reads the file into `mesh` (which should be empty). False when nothing was taken: a
    // wrong header, no mesh chunk, or a refused file.
    bool importMesh(ByteBuffer* stream, UiMesh* mesh);

    virtual void readMesh(ByteBuffer* stream, UiMesh* mesh);
    virtual void readSubMesh(ByteBuffer* stream, UiMesh* mesh);
    virtual void readSubMeshBoneAssignment(ByteBuffer* stream, UiMesh* mesh, SubMeshData* sub);
    virtual void readGeometry(ByteBuffer* stream, UiMesh* mesh, SubMeshData* sub);
    virtual void readGeometryVertexDeclaration(ByteBuffer* stream, UiMesh* mesh);
    virtual void readGeometryVertexBuffer(ByteBuffer* stream, UiMesh* mesh, SubMeshData* sub, uint32_t vertexCount);
    virtual void readSkeletonLink(ByteBuffer* stream, UiMesh* mesh);

private:
    // A block that is not all there: nothing more is read.
    void truncated(ByteBuffer* stream, UiMesh* mesh, const char* what);
    // Joins the submeshes into the mesh; false (mesh left empty) when the file is refused.
    bool finish(UiMesh* mesh);
    bool refuse(UiMesh* mesh, const char* why);

    std::vector<SubMeshData*> mSubMeshes;
    // The submesh being read is complete only once its geometry is.
    bool mCurrentComplete = false;
    bool mTruncated = false;
};
