// CPU skinning of a mesh's positions: the weighted sum of bone matrices over each vertex's
// slots, stopping at the first slot out of range or free, into the caller's copy; everything
// else in the copy is left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/entity/mesh/UiMesh.h"
#include "platform/android/AndroidLog.h"
#include "support/MeshFileWriter.h"

namespace {

// The bytes are handed over first and parsed by Present inside the constructor. Callers pass a
// temporary file that dies at the end of the declaration, so loading must not be put off until
// later.
struct Loaded {
    explicit Loaded(const meshfile::Bytes& file) : mesh("d/m", nullptr) {
        mesh.SetAsEmbeded(file.data(), file.size());
        mesh.Present();
    }
    UiMesh mesh;
};

// One vertex on each axis, so a result shows at once which vertex it came from. A weight reads as
// vertex, bone, share: {1, 1, 1.0f} ties vertex 1 wholly to bone 1.
meshfile::Bytes threeVertices(const std::vector<meshfile::Weight>& weights) {
    std::vector<meshfile::Vertex> v(3);
    v[0].x = 1;
    v[1].y = 1;
    v[2].z = 1;
    for (int i = 0; i < 3; ++i) {
        // Non-zero values behind the position, so that stray writes there show up in the byte
        // comparison.
        v[i].u = 0.5f;
        v[i].r = 9;
    }
    meshfile::Mesh mesh;
    mesh.submeshes.push_back(meshfile::drawableSubMesh(v, {0, 1, 2}, weights));
    return meshfile::writeMesh(mesh);
}

e2d::Mat4 translation(float x, float y, float z) {
    e2d::Mat4 m;
    m.SetTranslate(rt::Vector3f(x, y, z));
    return m;
}

// A vertex takes 24 bytes here and its first 12 are the three position floats, so vertex 2 is read
// from byte 48.
void position(const std::vector<unsigned char>& data, unsigned v, float out[3]) { std::memcpy(out, data.data() + v * 24, 12); }

TEST(UiMeshSkinning, WeightedBonesMovePositionsOnly) {
    // Vertex 0 is shared half and half by both bones, vertex 1 follows bone 1 only, from (0, 1, 0)
    // to (0, 1, 4), and vertex 2 has no entry.
    Loaded l(threeVertices({{0, 0, 0.5f}, {0, 1, 0.5f}, {1, 1, 1.0f}}));
    const UiMesh& m = l.mesh;
    const e2d::Mat4 bones[2] = {translation(2, 0, 0), translation(0, 0, 4)};
    // The destination must start as a full copy of the vertex data, because skinning writes
    // positions only and leaves the other bytes as it finds them.
    std::vector<unsigned char> dst(m.GetVertexData(), m.GetVertexData() + m.GetVertexDataSize());
    const std::vector<unsigned char> before = dst;
    ASSERT_TRUE(m.AnimateVertices(bones, 2, dst.data(), static_cast<unsigned>(dst.size())));
    float p[3];
    position(dst, 0, p);
    EXPECT_FLOAT_EQ(2.0f, p[0]);  // 0.5 (3, 0, 0) + 0.5 (1, 0, 4)
    EXPECT_FLOAT_EQ(0.0f, p[1]);
    EXPECT_FLOAT_EQ(2.0f, p[2]);
    position(dst, 1, p);
    EXPECT_FLOAT_EQ(0.0f, p[0]);
    EXPECT_FLOAT_EQ(1.0f, p[1]);
    EXPECT_FLOAT_EQ(4.0f, p[2]);
    // Vertex 2 has no weight: left as it is, like every byte after a vertex's position.
    position(dst, 2, p);
    EXPECT_EQ(1.0f, p[2]);
    for (unsigned v = 0; v < 3; ++v)
        EXPECT_EQ(0, std::memcmp(before.data() + v * 24 + 12, dst.data() + v * 24 + 12, 12)) << v;
    // The mesh's own data did not move.
    EXPECT_EQ(0, std::memcmp(before.data(), m.GetVertexData(), before.size()));
}

TEST(UiMeshSkinning, AVertexWithoutWeightsBeforeAWeightedOneStaysPut) {
    Loaded l(threeVertices({{2, 0, 1.0f}}));
    const UiMesh& m = l.mesh;
    // One weight yields three assignments: each vertex gets a slot, and those of vertices 0 and 1
    // are free. A free first slot means the vertex keeps its position.
    ASSERT_EQ(3u, m.GetBoneAssignments().size());
    const e2d::Mat4 bone = translation(0, 0, 3);
    std::vector<unsigned char> dst(m.GetVertexData(), m.GetVertexData() + m.GetVertexDataSize());
    ASSERT_TRUE(m.AnimateVertices(&bone, 1, dst.data(), static_cast<unsigned>(dst.size())));
    float p[3];
    position(dst, 0, p);
    EXPECT_EQ(1.0f, p[0]);
    position(dst, 1, p);
    EXPECT_EQ(1.0f, p[1]);
    position(dst, 2, p);
    EXPECT_EQ(4.0f, p[2]);
}

TEST(UiMeshSkinning, TheSumStopsAtTheFirstSlotOutOfRange) {
    // Weights as stored (not renormalised); bone 5 is past the 2 matrices given.
    Loaded l(threeVertices({{0, 1, 0.25f}, {0, 5, 0.5f}, {0, 0, 0.25f}, {1, 5, 1.0f}, {1, 0, 1.0f}}));
    // The slots of vertex 0 are taken in the order 1, 5, 0. Bone 5 ends the sum, so the last slot
    // is not reached; had it been, the result would be (1.5, 2, 0) instead of (1.25, 0, 0).
    const UiMesh& m = l.mesh;
    const e2d::Mat4 bones[2] = {translation(0, 8, 0), translation(4, 0, 0)};
    std::vector<unsigned char> dst(m.GetVertexData(), m.GetVertexData() + m.GetVertexDataSize());
    ASSERT_TRUE(m.AnimateVertices(bones, 2, dst.data(), static_cast<unsigned>(dst.size())));
    float p[3];
    position(dst, 0, p);
    EXPECT_FLOAT_EQ(1.25f, p[0]);  // only 0.25 (5, 0, 0)
    EXPECT_FLOAT_EQ(0.0f, p[1]);
    position(dst, 1, p);  // its first slot is out of range: nothing is summed
    EXPECT_EQ(0.0f, p[0]);
    EXPECT_EQ(0.0f, p[1]);
    EXPECT_EQ(0.0f, p[2]);
}

TEST(UiMeshSkinning, ADestinationOfAnotherSizeIsRefused) {
    android::setLogEcho(false);
    Loaded l(threeVertices({{0, 0, 1.0f}}));
    const e2d::Mat4 bone = translation(1, 1, 1);
    // One byte more than the mesh holds, then below one byte less. The fill value shows that a
    // refused call has written nothing.
    std::vector<unsigned char> dst(l.mesh.GetVertexDataSize() + 1, 0xAB);
    EXPECT_FALSE(l.mesh.AnimateVertices(&bone, 1, dst.data(), static_cast<unsigned>(dst.size())));
    EXPECT_FALSE(l.mesh.AnimateVertices(&bone, 1, dst.data(), static_cast<unsigned>(dst.size() - 2)));
    for (unsigned char c : dst) EXPECT_EQ(0xAB, c);
    // A mesh without vertices has 0 bytes, which matches the size given, so the call succeeds even
    // with a null destination.
    UiMesh empty("e", nullptr);
    EXPECT_TRUE(empty.AnimateVertices(&bone, 1, nullptr, 0));
}

TEST(UiMeshSkinning, AVertexWithoutRoomForAPositionIsNotSkinned) {
    android::setLogEcho(false);
    meshfile::SubMesh sub;
    sub.vertexCount = 2;
    meshfile::Element e;
    e.type = 1;  // 8 bytes
    sub.declarations.push_back({e});
    meshfile::VertexBuffer vb;
    vb.vertexSize = 8;
    vb.data.assign(16, 0x11);
    sub.buffers.push_back(vb);
    sub.weights = {{1, 0, 1.0f}};
    meshfile::Mesh mesh;
    mesh.submeshes.push_back(sub);
    Loaded l(meshfile::writeMesh(mesh));
    // The mesh itself loads with both vertices and their slots, so the refusal below comes from
    // the skinning and not from a failed load.
    ASSERT_EQ(2u, l.mesh.GetVertexCount());
    ASSERT_EQ(2u, l.mesh.GetBoneAssignments().size());
    const e2d::Mat4 bone = translation(1, 1, 1);
    // Two vertices of 8 bytes make 16, so the size agrees; what is lacking is the 12 bytes a
    // position needs in each vertex.
    std::vector<unsigned char> dst(16, 0x22);
    EXPECT_FALSE(l.mesh.AnimateVertices(&bone, 1, dst.data(), 16));
    for (unsigned char c : dst) EXPECT_EQ(0x22, c);
}

}  // namespace
