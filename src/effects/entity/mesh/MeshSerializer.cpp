/*
 * Reads a mesh in two passes: the chunk readers gather each submesh with its own vertex buffers,
 * local indices and weights, then finish checks them together and joins them into one vertex block
 * and one index block. A reader that meets an id foreign to its level steps back over that header,
 * so the level above can read it again. The vertex elements and the skeleton name go into the mesh
 * during the first pass already, which is why refuse has to clear them.
 */
#include "effects/entity/mesh/MeshSerializer.h"

#include <cstring>

#include "platform/engine2d/base/DebugLog.h"

MeshSerializer::MeshSerializer() { mVersion = "[MeshSerializer_v1.41]"; }

MeshSerializer::~MeshSerializer() {
    for (SubMeshData* sub : mSubMeshes) delete sub;
}

// The flag stops the chunk loops and makes readSubMesh drop the submesh it is building; the
// position moves to the end so that nothing is parsed from the middle of a broken block.
void MeshSerializer::truncated(ByteBuffer* stream, UiMesh* mesh, const char* what) {
    e2d::log("MeshSerializer: %s ends inside a %s; the submeshes before it are kept", mesh->GetName(), what);
    mTruncated = true;
    stream->pos = stream->size;
}

bool MeshSerializer::importMesh(ByteBuffer* stream, UiMesh* mesh) {
    for (SubMeshData* sub : mSubMeshes) delete sub;
    mSubMeshes.clear();
    mTruncated = false;
    if (!readFileHeader(stream)) {
        e2d::log("MeshSerializer: %s is not a mesh file of version %s", mesh->GetName(), mVersion.c_str());
        return false;
    }
    // Of the chunks before the mesh only their headers are passed over.
    while (!eof(stream)) {
        if (readChunk(stream) == M_MESH) {
            // A truncated file comes back from here like a whole one, and finish joins the
            // submeshes that remain, so the import can still succeed.
            readMesh(stream, mesh);
            return finish(mesh);
        }
    }
    e2d::log("MeshSerializer: %s holds no mesh", mesh->GetName());
    return false;
}

void MeshSerializer::readMesh(ByteBuffer* stream, UiMesh* mesh) {
    // One byte lies between the mesh header and its first child chunk; without this step every
    // header after it would be read one byte off.
    skip(stream, 1);
    while (!eof(stream) && !mTruncated) {
        const uint16_t id = readChunk(stream);
        switch (id) {
            case M_SUBMESH:
                readSubMesh(stream, mesh);
                break;
            case M_MESH_SKELETON_LINK:
                readSkeletonLink(stream, mesh);
                break;
            // A 0x5000 chunk at this level is skipped: geometry is taken only from inside a
            // submesh.
            case 0x5000:
            case 0x7000:
            case 0x9000:
            case 0xA000:
                if (!skipChunkBody(stream)) return;
                break;
            default:
                if (!eof(stream)) skip(stream, -STREAM_OVERHEAD_SIZE);
                return;
        }
    }
}

// The submesh joins mSubMeshes before anything is read into it, so it is owned from the start. The
// last element is therefore the one to pop when a block turns out to be cut short.
void MeshSerializer::readSubMesh(ByteBuffer* stream, UiMesh* mesh) {
    SubMeshData* sub = new SubMeshData();
    mSubMeshes.push_back(sub);
    readString(stream);  // the material name
    bool flag = false;
    readBools(stream, &flag, 1);
    uint32_t indexCount = 0;
    readInts(stream, &indexCount, 1);
    bool wideIndices = false;
    readBools(stream, &wideIndices, 1);
    if (indexCount != 0) {
        // Dividing avoids doubling a 32-bit count, which could overflow. With 13 bytes left the
        // limit is 6, so 7 indices (14 bytes) end the read before resize allocates anything.
        if (indexCount > bytesLeft(stream) / 2) {
            truncated(stream, mesh, "submesh's indices");
        } else {
            sub->indices.resize(indexCount);
            readShorts(stream, sub->indices.data(), indexCount);
        }
    }
    if (!mTruncated) {
        if (bytesLeft(stream) < static_cast<uint64_t>(STREAM_OVERHEAD_SIZE)) {
            truncated(stream, mesh, "submesh's geometry");
        } else {
            readChunk(stream);  // the geometry's header, whatever its id
            readGeometry(stream, mesh, sub);
        }
    }
    while (!eof(stream) && !mTruncated) {
        const uint16_t id = readChunk(stream);
        if (id == M_SUBMESH_OPERATION) {
            // A failed skip leaves mTruncated false: the geometry is complete by now, so the
            // submesh is kept.
            if (!skipChunkBody(stream)) break;
        } else if (id == M_SUBMESH_BONE_ASSIGNMENT) {
            readSubMeshBoneAssignment(stream, mesh, sub);
        } else {
            // This header usually opens the next submesh, which readMesh must see. At the end of
            // the stream no body follows it, and stepping back would only keep the loops above
            // running.
            if (!eof(stream)) skip(stream, -STREAM_OVERHEAD_SIZE);
            break;
        }
    }
    if (mTruncated) {
        // Its blocks are not all there: the submesh is not taken.
        mSubMeshes.pop_back();
        delete sub;
    }
}

void MeshSerializer::readGeometry(ByteBuffer* stream, UiMesh* mesh, SubMeshData* sub) {
    uint32_t vertexCount = 0;
    if (bytesLeft(stream) < 4) {
        truncated(stream, mesh, "geometry");
        return;
    }
    // The count is passed to the buffer reader and stored in the submesh only once a buffer has
    // been read. Geometry without a buffer thus counts as 0 vertices, and finish then refuses the
    // file if the submesh has indices.
    readInts(stream, &vertexCount, 1);
    while (!eof(stream) && !mTruncated) {
        const uint16_t id = readChunk(stream);
        if (id == M_GEOMETRY_VERTEX_DECLARATION) {
            readGeometryVertexDeclaration(stream, mesh);
        } else if (id == M_GEOMETRY_VERTEX_BUFFER) {
            readGeometryVertexBuffer(stream, mesh, sub, vertexCount);
        } else {
            if (!eof(stream)) skip(stream, -STREAM_OVERHEAD_SIZE);
            break;
        }
    }
}

// skipWhole is settled before the loop: tested for each element, the first one added would make
// the second look like part of a later declaration.
void MeshSerializer::readGeometryVertexDeclaration(ByteBuffer* stream, UiMesh* mesh) {
    // Only the file's first declaration describes the joined vertices; a later one (another
    // submesh's) is passed over whole.
    const bool skipWhole = !mesh->GetVertexElements().empty();
    while (!eof(stream) && !mTruncated) {
        const uint16_t id = readChunk(stream);
        if (id != M_GEOMETRY_VERTEX_ELEMENT) {
            if (!eof(stream)) skip(stream, -STREAM_OVERHEAD_SIZE);
            return;
        }
        if (skipWhole) {
            if (!skipChunkBody(stream)) return;
            continue;
        }
        uint16_t values[5] = {0, 0, 0, 0, 0};
        if (bytesLeft(stream) < sizeof(values)) {
            truncated(stream, mesh, "vertex element");
            return;
        }
        readShorts(stream, values, 5);
        // The file's order is source, type, semantic, offset, index, while the call takes the
        // offset second, hence 0, 3, 1, 2, 4. Only the low byte of the index is kept, so 0x0102
        // becomes 2.
        mesh->AddVertexElement(values[0], values[3], values[1], values[2], static_cast<uint8_t>(values[4] & 0xFF));
    }
}

void MeshSerializer::readGeometryVertexBuffer(ByteBuffer* stream, UiMesh* mesh, SubMeshData* sub,
                                              uint32_t vertexCount) {
    uint16_t bindIndex = 0, vertexSize = 0;
    if (bytesLeft(stream) < 4 + static_cast<uint64_t>(STREAM_OVERHEAD_SIZE)) {
        truncated(stream, mesh, "vertex buffer");
        return;
    }
    readShorts(stream, &bindIndex, 1);
    readShorts(stream, &vertexSize, 1);
    readChunk(stream);  // the data's header, whatever its id
    // The product needs 64 bits: 100,000 vertices of 65,535 bytes make 6,553,500,000 bytes. In 32
    // bits it would wrap to a smaller number and could pass the check below.
    const uint64_t bytes = static_cast<uint64_t>(vertexCount) * vertexSize;
    if (bytes > bytesLeft(stream)) {
        truncated(stream, mesh, "vertex buffer");
        return;
    }
    // A second buffer with the same bind index replaces the first.
    SubMeshData::Source& source = sub->sources[bindIndex];
    source.vertexSize = vertexSize;
    source.bytes.assign(stream->data + stream->pos, stream->data + stream->pos + bytes);
    stream->pos += bytes;
    sub->vertexCount = vertexCount;
}

void MeshSerializer::readSubMeshBoneAssignment(ByteBuffer* stream, UiMesh* mesh, SubMeshData* sub) {
    uint32_t vertex = 0;
    uint16_t bone = 0;
    float weight = 0.0f;
    readInts(stream, &vertex, 1);
    readShorts(stream, &bone, 1);
    readFloats(stream, &weight, 1);
    // This relies on the geometry being read before the bone assignments: until then vertexCount
    // is 0 and every weight would be dropped.
    if (vertex >= sub->vertexCount) {
        e2d::log("MeshSerializer: %s: bone weight of vertex %u outside its submesh's %u vertices dropped",
                 mesh->GetName(), vertex, sub->vertexCount);
        return;
    }
    sub->weights[vertex].add(bone, weight);
}

void MeshSerializer::readSkeletonLink(ByteBuffer* stream, UiMesh* mesh) {
    char link[128];
    readString(link, stream);
    mesh->SetSkeletonName(link);
}

bool MeshSerializer::refuse(UiMesh* mesh, const char* why) {
    e2d::log("MeshSerializer: %s refused: %s", mesh->GetName(), why);
    mesh->ClearGeometry();
    mesh->ClearSkeletonName();
    for (SubMeshData* sub : mSubMeshes) delete sub;
    mSubMeshes.clear();
    return false;
}

bool MeshSerializer::finish(UiMesh* mesh) {
    // The sum is taken again at full width because the mesh keeps its vertex size in 16 bits.
    // 4,097 elements of 16 bytes make 65,552 bytes, which the mesh would hold as 16.
    unsigned declared = 0;
    for (const VertexElement& element : mesh->GetVertexElements()) declared += VertexElementTypeSize(element.type);
    if (declared != mesh->GetVertexSize()) return refuse(mesh, "its vertex declaration is too large");
    const unsigned vertexSize = mesh->GetVertexSize();

    uint64_t vertexCount = 0, indexCount = 0;
    for (const SubMeshData* sub : mSubMeshes) {
        vertexCount += sub->vertexCount;
        indexCount += sub->indices.size();
        // The join writes each vertex as its sources one after the other, so a sum other than
        // vertexSize would shift the vertices after it or run past the block.
        if (sub->vertexCount != 0) {
            unsigned sum = 0;
            for (const auto& source : sub->sources) sum += source.second.vertexSize;
            if (sum != vertexSize) return refuse(mesh, "its vertex buffers do not add up to its declaration");
        }
        // Indices are still local: a submesh of 4 vertices allows 0 to 3, and one without vertices
        // allows none.
        for (uint16_t index : sub->indices)
            if (index >= sub->vertexCount) return refuse(mesh, "an index reaches past its submesh's vertices");
    }
    // This keeps the joined indices within 16 bits: the largest index plus base is 65,534, so the
    // cast in the join loses nothing.
    if (vertexCount > kMaxJoinedVertices) return refuse(mesh, "more than 65535 vertices");
    // Both blocks are no larger than the bytes they came from.
    if (!mesh->CreateVeretexMemBuffer(static_cast<unsigned>(vertexCount * vertexSize)) ||
        !mesh->CreateIndexMemBuffer(static_cast<unsigned>(indexCount * 2)))
        return refuse(mesh, "out of memory");
    // The vertex count must be set before the join, since AddBoneAssignment drops weights of
    // vertices at or beyond it.
    mesh->SetVertexCount(static_cast<unsigned>(vertexCount));
    mesh->SetIndexCount(static_cast<unsigned>(indexCount));
    mesh->SetIndexSize(indexCount != 0 ? 2 : 0);

    unsigned char* vertexOut = mesh->GetVertexData();
    uint16_t* indexOut = mesh->GetIndexData();
    unsigned base = 0;
    for (const SubMeshData* sub : mSubMeshes) {
        for (uint32_t v = 0; v < sub->vertexCount; ++v) {
            // With sources of 12 and 20 bytes, vertex 2 takes bytes 24-35 of the first and 40-59
            // of the second, giving one run of 32 bytes.
            for (const auto& entry : sub->sources) {
                const SubMeshData::Source& source = entry.second;
                if (source.vertexSize == 0) continue;
                std::memcpy(vertexOut, source.bytes.data() + static_cast<std::size_t>(v) * source.vertexSize,
                            source.vertexSize);
                vertexOut += source.vertexSize;
            }
        }
        // If the first submesh has 4 vertices, index 2 of the second becomes 6.
        for (uint16_t index : sub->indices) *indexOut++ = static_cast<uint16_t>(index + base);
        for (const auto& entry : sub->weights) {
            const VertexWeights& w = entry.second;
            // Slots fill from the front, so the first free one ends the list.
            for (int slot = 0; slot < 4 && w.weight[slot] > UiMesh::kFreeWeight; ++slot)
                mesh->AddBoneAssignment(base + entry.first, w.boneIndex[slot], w.weight[slot]);
        }
        base += sub->vertexCount;
    }

    // One stream now: every element in source 0, one after the other in file order.
    unsigned offset = 0;
    for (VertexElement& element : mesh->GetVertexElements()) {
        element.source = 0;
        element.offset = static_cast<uint16_t>(offset);
        offset += VertexElementTypeSize(element.type);
    }
    // This has to come last: it rearranges the joined vertices and may override the offsets just
    // set.
    mesh->OnSerializFinished();
    for (SubMeshData* sub : mSubMeshes) delete sub;
    mSubMeshes.clear();
    return true;
}
