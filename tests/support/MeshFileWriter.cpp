/*
 * Builds chunked mesh and skeleton files in memory, from the innermost part outwards. Each chunk's
 * body is finished in its own byte vector before chunk() wraps it, because the length in front
 * depends on everything nested inside. Values are written as given and nothing is validated, so a
 * test can produce inconsistent files through the same structs. The sample functions fill those
 * structs with fixed data that writeMesh and writeSkeleton can turn into bytes.
 */
#include "support/MeshFileWriter.h"

#include <cstring>

namespace meshfile {

void putU16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void putU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

void putF32(Bytes& out, float v) {
    uint32_t bits;
    // Copies the float's bits unchanged; putU32 then fixes the byte order whatever the host's is.
    std::memcpy(&bits, &v, 4);
    putU32(out, bits);
}

void putStr(Bytes& out, const std::string& text) {
    // The text is not escaped, so a 0x0A inside it would look like the end of the string.
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0x0A);
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes chunkWithLength(uint16_t id, uint32_t length, const Bytes& body) {
    Bytes out;
    putU16(out, id);
    putU32(out, length);
    append(out, body);
    return out;
}

Bytes chunk(uint16_t id, const Bytes& body) {
    // A weight body of 4 + 2 + 4 bytes gives a length field of 16.
    return chunkWithLength(id, static_cast<uint32_t>(6 + body.size()), body);
}

Bytes fileHeader(const std::string& version) {
    Bytes out;
    // The header has an id but no length field, so it is not built with chunk().
    putU16(out, 0x1000);
    putStr(out, version);
    return out;
}

Bytes submeshChunk(const SubMesh& sub) {
    Bytes body;
    putStr(body, sub.material);
    body.push_back(sub.flag ? 1 : 0);
    // Counts single indices, not triangles: two triangles give 6.
    putU32(body, static_cast<uint32_t>(sub.indices.size()));
    body.push_back(sub.wideIndices ? 1 : 0);
    for (uint16_t i : sub.indices) putU16(body, i);
    Bytes geometry;
    // Taken from the struct, not worked out from the buffers, so the two can be made to disagree.
    putU32(geometry, sub.vertexCount);
    for (const auto& declaration : sub.declarations) {
        Bytes elements;
        for (const Element& e : declaration) {
            Bytes b;
            putU16(b, e.source);
            putU16(b, e.type);
            putU16(b, e.semantic);
            putU16(b, e.offset);
            putU16(b, e.index);
            append(elements, chunk(0x5110, b));
        }
        append(geometry, chunk(0x5100, elements));
    }
    for (const VertexBuffer& vb : sub.buffers) {
        Bytes b;
        putU16(b, vb.bindIndex);
        putU16(b, vb.vertexSize);
        // The data is a chunk inside the buffer's chunk. Four vertices of 24 bytes make an inner
        // length of 102 and an outer one of 4 + 102 + 6 = 112.
        append(b, chunk(0x5210, vb.data));
        append(geometry, chunk(0x5200, b));
    }
    // The geometry is closed before the weights, which follow it as its siblings in the submesh.
    append(body, chunk(sub.geometryId, geometry));
    for (const Weight& w : sub.weights) {
        Bytes b;
        putU32(b, w.vertex);
        putU16(b, w.bone);
        putF32(b, w.weight);
        // Ids depend on the kind of file: 0x4100 is a weight here but a track in a skeleton, and
        // 0x4000 is a submesh here but a clip there.
        append(body, chunk(0x4100, b));
    }
    append(body, sub.extra);
    return chunk(0x4000, body);
}

Bytes writeMesh(const Mesh& mesh) {
    Bytes out = fileHeader(mesh.version);
    append(out, mesh.beforeMesh);
    Bytes body;
    body.push_back(0);
    for (const SubMesh& sub : mesh.submeshes) append(body, submeshChunk(sub));
    append(body, mesh.afterSubmeshes);
    // A separate flag lets an empty link be written too, as a chunk of length 7 holding just the
    // 0x0A.
    if (mesh.hasLink) {
        Bytes link;
        putStr(link, mesh.link);
        append(body, chunk(0x6000, link));
    }
    // Wrapped last so that the length covers the submeshes and the link; beforeMesh and afterMesh
    // stay outside it.
    append(out, chunk(0x3000, body));
    append(out, mesh.afterMesh);
    return out;
}

// Five floats and four colour bytes make 24 bytes a vertex. drawableSubMesh's offsets 12 and 20
// and its vertexSize rely on this order and size, so they must change together.
Bytes vertexBytes(const std::vector<Vertex>& vertices) {
    Bytes out;
    for (const Vertex& v : vertices) {
        putF32(out, v.x);
        putF32(out, v.y);
        putF32(out, v.z);
        putF32(out, v.u);
        putF32(out, v.v);
        out.push_back(v.r);
        out.push_back(v.g);
        out.push_back(v.b);
        out.push_back(v.a);
    }
    return out;
}

SubMesh drawableSubMesh(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices,
                        const std::vector<Weight>& weights, bool declare) {
    SubMesh sub;
    sub.indices = indices;
    sub.vertexCount = static_cast<uint32_t>(vertices.size());
    if (declare) {
        Element position, uv, colour;
        position.type = 2;
        position.semantic = 1;
        uv.type = 1;
        uv.semantic = 7;
        uv.offset = 12;
        colour.type = 4;
        colour.semantic = 5;
        colour.offset = 20;
        sub.declarations.push_back({position, uv, colour});
    }
    VertexBuffer vb;
    vb.vertexSize = 24;
    vb.data = vertexBytes(vertices);
    sub.buffers.push_back(vb);
    sub.weights = weights;
    return sub;
}

namespace {

// Writes no count, and the caller must pass an array of at least n floats.
void putPose(Bytes& out, const float* a, int n) {
    for (int i = 0; i < n; ++i) putF32(out, a[i]);
}

}  // namespace

Bytes boneChunk(const Bone& bone) {
    Bytes b;
    putU16(b, bone.handle);
    // A bone stores position before rotation, whereas keyChunk stores rotation first; the order in
    // the Pose struct does not decide either.
    putPose(b, bone.pose.position, 3);
    putPose(b, bone.pose.rotation, 4);
    putPose(b, bone.pose.scale, 3);
    return chunk(0x2000, b);
}

Bytes keyChunk(const Key& key) {
    Bytes b;
    putF32(b, key.time);
    putPose(b, key.pose.rotation, 4);
    putPose(b, key.pose.position, 3);
    putPose(b, key.pose.scale, 3);
    return chunk(0x4110, b);
}

Bytes trackChunk(const Track& track) {
    Bytes b;
    putU16(b, track.handle);
    // Keys go out in the given order, unsorted. Each takes 50 bytes, so a track of three has the
    // length 6 + 2 + 150 = 158.
    for (const Key& k : track.keys) append(b, keyChunk(k));
    return chunk(0x4100, b);
}

Bytes clipChunk(const Clip& clip) {
    Bytes b;
    putStr(b, clip.name);
    putF32(b, clip.length);
    for (const Track& t : clip.tracks) append(b, trackChunk(t));
    return chunk(0x4000, b);
}

Bytes writeSkeleton(const Skeleton& skeleton) {
    Bytes out = skeleton.header ? fileHeader(skeleton.version) : Bytes();
    for (const Bone& b : skeleton.bones) append(out, boneChunk(b));
    // Placed after the bones and before the clips, at top level, with no chunk header added.
    append(out, skeleton.extra);
    for (const Clip& c : skeleton.clips) append(out, clipChunk(c));
    return out;
}

namespace {

// Rotation and scale keep their defaults, no turn and a scale of 1, until the caller changes them.
Pose pose(float x, float y, float z) {
    Pose p;
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = z;
    return p;
}

Key key(float time, const Pose& p) {
    Key k;
    k.time = time;
    k.pose = p;
    return k;
}

}  // namespace

Mesh sampleMesh() {
    Mesh mesh;
    std::vector<Vertex> a(4), b(3);
    const float pa[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        a[i].x = pa[i][0];
        a[i].y = pa[i][1];
        a[i].z = pa[i][2];
        // Steps of 0.25 are exact in binary, so values read back can be compared for equality.
        a[i].u = 0.25f * i;
        a[i].v = 1 - 0.25f * i;
        a[i].r = static_cast<uint8_t>(10 * i);
        a[i].g = 20;
        a[i].b = 30;
        a[i].a = 255;
    }
    const float pb[3][3] = {{2, 0, 0}, {0, 2, 0}, {0.5f, 0.5f, -1}};
    for (int i = 0; i < 3; ++i) {
        b[i].x = pb[i][0];
        b[i].y = pb[i][1];
        b[i].z = pb[i][2];
        b[i].u = 0.5f;
        b[i].v = 0.125f * i;
        b[i].r = 200;
        b[i].g = static_cast<uint8_t>(100 + i);
        b[i].b = 0;
        b[i].a = 128;
    }
    // The four vertices form two triangles sharing vertices 0 and 2. Vertices 1 and 3 are split
    // between two bones with weights adding up to 1; in the second submesh vertex 1 has no weight
    // at all.
    mesh.submeshes.push_back(drawableSubMesh(a, {0, 1, 2, 2, 3, 0},
                                             {{0, 0, 1.0f}, {1, 0, 0.5f}, {1, 1, 0.5f}, {2, 1, 1.0f}, {3, 2, 0.75f},
                                              {3, 0, 0.25f}}));
    // The second submesh's declaration is passed over: its buffer counts by its own size.
    mesh.submeshes.push_back(drawableSubMesh(b, {0, 1, 2}, {{0, 2, 1.0f}, {2, 0, 0.5f}, {2, 2, 0.5f}}));
    mesh.hasLink = true;
    mesh.link = "s";
    return mesh;
}

Skeleton sampleSkeleton() {
    Skeleton s;
    Bone b0, b1, b2;
    b0.handle = 0;
    b0.pose = pose(0, 0, 0);
    b1.handle = 1;
    b1.pose = pose(1, 2, 3);
    b2.handle = 2;
    b2.pose = pose(0, 1, 0);
    b2.pose.scale[0] = b2.pose.scale[1] = b2.pose.scale[2] = 2;
    // The bones are out of handle order, so a bone's place in the file differs from its handle.
    s.bones = {b2, b0, b1};

    Clip action;
    action.name = "action";
    action.length = 2;
    Track t0;
    t0.handle = 0;
    Pose up = pose(0, 0, 2);
    Pose turned = pose(0, 0, 0);
    // A quarter turn about z: z and w are the sine and cosine of 45 degrees, half the angle.
    turned.rotation[2] = 0.70710678f;
    turned.rotation[3] = 0.70710678f;
    // The keys are unevenly spaced and the last, at 1.5, comes before the clip's end at 2.
    t0.keys = {key(0, pose(0, 0, 0)), key(0.5f, turned), key(1.5f, up)};
    Track t1;
    t1.handle = 1;
    Pose moved = pose(1, 2, 4);
    // Scales x alone, so the axes differ.
    moved.scale[0] = 1.5f;
    t1.keys = {key(0, pose(1, 2, 3)), key(1, moved)};
    action.tracks = {t0, t1};

    Clip wave;
    wave.name = "wave";
    wave.length = 3;
    Track t2;
    t2.handle = 2;
    Pose far = pose(0, 1, 0);
    far.position[0] = 3;
    far.scale[0] = far.scale[1] = far.scale[2] = 2;
    Pose near = pose(0, 1, 0);
    near.scale[0] = near.scale[1] = near.scale[2] = 2;
    // No key at time 0: the track starts at 0.25 and ends at 2 in a clip of length 3. Both keys
    // repeat the bone's scale of 2.
    t2.keys = {key(0.25f, near), key(2, far)};
    Track t0b;
    t0b.handle = 0;
    // A track with a single key, listed after bone 2's; bone 1 has no track in this clip.
    t0b.keys = {key(1, pose(0, -1, 0))};
    wave.tracks = {t2, t0b};
    s.clips = {action, wave};
    return s;
}

}  // namespace meshfile
