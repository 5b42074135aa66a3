#pragma once
// Writes mesh and skeleton files for tests, fuzz seeds and sample tools, from the byte layout of
// the two chunked formats (numbers little-endian, packed; a chunk is a 16-bit id and a 32-bit
// length counting its 6 header bytes and everything nested; a string is its bytes and 0x0A).
// Written from the file layout alone; it shares no code with the readers. Depends on the
// standard library only, so any program can compile it in.
#include <cstdint>
#include <string>
#include <vector>

namespace meshfile {

using Bytes = std::vector<unsigned char>;

void putU16(Bytes& out, uint16_t v);
void putU32(Bytes& out, uint32_t v);
void putF32(Bytes& out, float v);
void putStr(Bytes& out, const std::string& text);  // the text and 0x0A
void append(Bytes& out, const Bytes& more);
// A chunk: id, 6 + body size, body. `length` overrides the length field (a broken chunk).
Bytes chunk(uint16_t id, const Bytes& body);
Bytes chunkWithLength(uint16_t id, uint32_t length, const Bytes& body);
// The file header: 0x1000 and the version line.
Bytes fileHeader(const std::string& version);

// ---- meshes ----

struct Element {
    uint16_t source = 0, type = 0, semantic = 0, offset = 0, index = 0;
};

struct VertexBuffer {
    uint16_t bindIndex = 0;
    uint16_t vertexSize = 0;
    Bytes data;  // vertexCount x vertexSize bytes (or anything, for a broken file)
};

struct Weight {
    uint32_t vertex = 0;
    uint16_t bone = 0;
    float weight = 0;
};

struct SubMesh {
    std::string material = "mat";
    bool flag = false;
    bool wideIndices = false;
    std::vector<uint16_t> indices;
    uint16_t geometryId = 0x5000;  // not checked by the reader
    uint32_t vertexCount = 0;
    std::vector<std::vector<Element>> declarations;  // one 0x5100 chunk each, before the buffers
    std::vector<VertexBuffer> buffers;
    std::vector<Weight> weights;
    Bytes extra;  // raw chunks after the weights, inside the submesh
};

struct Mesh {
    std::string version = "[MeshSerializer_v1.41]";
    Bytes beforeMesh;  // raw top-level bytes before the mesh chunk
    std::vector<SubMesh> submeshes;
    Bytes afterSubmeshes;  // raw chunks inside the mesh, after the submeshes
    bool hasLink = false;
    std::string link;
    Bytes afterMesh;  // raw top-level bytes after the mesh chunk
};

Bytes submeshChunk(const SubMesh& sub);
Bytes writeMesh(const Mesh& mesh);

// A vertex of the layout a 3D entity draws: position, texture coordinates, colour bytes.
struct Vertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
// The declaration position (type 2), texture coordinates (type 1, semantic 7) and colour (type
// 4, semantic 5): 24 bytes a vertex, one buffer. `declare` false leaves the declaration out (a
// later submesh shares the first one's).
SubMesh drawableSubMesh(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices,
                        const std::vector<Weight>& weights = {}, bool declare = true);
Bytes vertexBytes(const std::vector<Vertex>& vertices);

// ---- skeletons ----

struct Pose {
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};  // x, y, z, w
    float scale[3] = {1, 1, 1};
};

struct Bone {
    uint16_t handle = 0;
    Pose pose;
};

struct Key {
    float time = 0;
    Pose pose;  // rotation, translation and scale of the bone at that time
};

struct Track {
    uint16_t handle = 0;
    std::vector<Key> keys;
};

struct Clip {
    std::string name;
    float length = 1;
    std::vector<Track> tracks;
};

struct Skeleton {
    std::string version = "[Serializer_v1.10]";
    bool header = true;  // false: no 0x1000 and version line at all
    std::vector<Bone> bones;
    std::vector<Clip> clips;
    Bytes extra;  // raw top-level bytes between the bones and the clips
};

Bytes boneChunk(const Bone& bone);
Bytes keyChunk(const Key& key);
Bytes trackChunk(const Track& track);
Bytes clipChunk(const Clip& clip);
Bytes writeSkeleton(const Skeleton& skeleton);

// The files the tests, the tool's tests and the fuzz seeds share: a mesh "m" of two submeshes
// (4 and 3 drawable vertices, weights on bones 0-2) linked to the skeleton "s", and a skeleton
// of three bones (given in the order 2, 0, 1) with two clips whose tracks have gaps in their
// key times.
Mesh sampleMesh();
Skeleton sampleSkeleton();

}  // namespace meshfile
