// Mesh files into meshes: submeshes joined into one stream, the declaration rewritten, the
// colour moved for the 2D renderer, weights by the slot rule, the skeleton link, the chunk
// levels (top-level chunks before the mesh, skipped chunks, an id that ends the mesh), and the
// files that are refused or cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/entity/mesh/MeshSerializer.h"
#include "effects/entity/mesh/UiMesh.h"
#include "platform/android/AndroidLog.h"
#include "support/MeshFileWriter.h"

namespace {

using meshfile::Bytes;

// Gives each test a log of its own: the log buffer is process-wide, so without the clearing a
// logContains check could be satisfied by a message an earlier test provoked. The tests share one
// path: build a meshfile::Mesh, turn it into bytes with writeMesh, hand the bytes to Loaded, then
// check the resulting UiMesh and, for bad input, the log.
class MeshLoad : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
    }
};

// The mesh read from `file` under `name`, presented as the resource object does.
struct Loaded {
    // Present runs inside the constructor, so a temporary passed as `file` is still alive while it
    // is parsed. A test that presents a second time has to keep the bytes itself and hand them
    // over again, as the Depresent test does.
    explicit Loaded(const Bytes& file, const char* name = "d1/d2/m") : mesh(name, nullptr) {
        mesh.SetAsEmbeded(file.data(), file.size());
        mesh.Present();
    }
    UiMesh mesh;
};

std::vector<meshfile::Vertex> vertices(int n, float base) {
    std::vector<meshfile::Vertex> v(n);
    for (int i = 0; i < n; ++i) {
        v[i].x = base + i;
        v[i].y = 2 * (base + i);
        v[i].z = -1;
        v[i].u = 0.5f * i;
        v[i].v = 0.25f;
        v[i].r = static_cast<uint8_t>(i);
        v[i].g = 1;
        v[i].b = 2;
        v[i].a = 3;
    }
    return v;
}

// Reads by byte offset, because the layout is known only at run time. memcpy avoids reading a
// float through a pointer to bytes. `offset` may run past one vertex into the next, which the bind
// index test uses to walk the whole stream.
float floatAt(const UiMesh& m, unsigned vertex, unsigned offset) {
    float f;
    std::memcpy(&f, m.GetVertexData() + vertex * m.GetVertexSize() + offset, 4);
    return f;
}

std::vector<uint16_t> indices(const UiMesh& m) {
    return std::vector<uint16_t>(m.GetIndexData(), m.GetIndexData() + m.GetIndexCount());
}

// Four vertices plus three, 24 bytes each. The base case that other tests alter in one place, so a
// failure points at that one change.
meshfile::Mesh twoSubmeshes() {
    meshfile::Mesh mesh;
    mesh.submeshes.push_back(meshfile::drawableSubMesh(vertices(4, 0), {0, 1, 2}));
    // Its own declaration is passed over: the first one describes every vertex.
    mesh.submeshes.push_back(meshfile::drawableSubMesh(vertices(3, 10), {0, 1, 2}));
    return mesh;
}

// Checks each part separately, since a half-cleared mesh could have a vertex count of 0 and still
// hold its declaration, indices or weights.
bool empty(const UiMesh& m) {
    return m.GetVertexCount() == 0 && m.GetVertexElements().empty() && !m.HasColour() && m.GetIndexCount() == 0 &&
           m.GetVertexData() == nullptr && m.GetBoneAssignments().empty();
}

TEST_F(MeshLoad, SubmeshesAreJoinedAndTheColourMovesBehindThePosition) {
    Loaded l(meshfile::writeMesh(twoSubmeshes()));
    const UiMesh& m = l.mesh;
    EXPECT_EQ(kResStateReady, m.GetLoadState());
    EXPECT_EQ(7u, m.GetVertexCount());
    EXPECT_EQ(24u, m.GetVertexSize());
    EXPECT_EQ(7u * 24u, m.GetVertexDataSize());
    // The second submesh's own indices 0, 1, 2 are raised by the 4 vertices in front of it and
    // become 4, 5, 6.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 4, 5, 6}), indices(m));
    EXPECT_EQ(2u, m.GetIndexSize());
    EXPECT_EQ(12u, m.GetIndexDataSize());
    ASSERT_EQ(3u, m.GetVertexElements().size());
    // Elements keep the order of the declaration while their offsets change: position stays at 0,
    // the texture coordinate moves from 12 to 16, and the 4-byte colour takes its place at 12.
    const uint16_t offsets[3] = {0, 16, 12};
    const uint16_t types[3] = {2, 1, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, m.GetVertexElements()[i].source);
        EXPECT_EQ(offsets[i], m.GetVertexElements()[i].offset) << i;
        EXPECT_EQ(types[i], m.GetVertexElements()[i].type) << i;
    }
    EXPECT_TRUE(m.HasColour());
    // (x, y, z, u, v, colour) became (x, y, z, colour, u, v), in both submeshes' vertices.
    for (unsigned v = 0; v < 7; ++v) {
        // For v = 5 this gives local index 1 and base 11, so the vertex must hold x = 11, y = 22
        // and u = 0.5.
        const float base = v < 4 ? static_cast<float>(v) : 10.0f + (v - 4);
        const unsigned local = v < 4 ? v : v - 4;
        EXPECT_EQ(base, floatAt(m, v, 0));
        EXPECT_EQ(2 * base, floatAt(m, v, 4));
        EXPECT_EQ(-1.0f, floatAt(m, v, 8));
        const unsigned char* colour = m.GetVertexData() + v * 24 + 12;
        EXPECT_EQ(local, colour[0]);
        EXPECT_EQ(1, colour[1]);
        EXPECT_EQ(3, colour[3]);
        EXPECT_EQ(0.5f * local, floatAt(m, v, 16));
        EXPECT_EQ(0.25f, floatAt(m, v, 20));
    }
    EXPECT_FALSE(m.HasSkeleton());
}

// Vertex 0 names bone 3 twice: the first weight, 0.5, stays, and the second is neither added nor
// given a slot, so bone 1 lands in slot 1. Vertex 1 keeps just bone 6, in slot 0, because 1e-7 and
// 0 count as no weight. Vertex 2 names five bones for four slots.
TEST_F(MeshLoad, WeightsTakeFreeSlotsOnce) {
    meshfile::Mesh mesh;
    mesh.submeshes.push_back(meshfile::drawableSubMesh(
        vertices(3, 0), {0, 1, 2},
        {{0, 3, 0.5f}, {0, 3, 0.25f}, {0, 1, 0.5f}, {1, 4, 1e-7f}, {1, 5, 0.0f}, {1, 6, 0.2f}, {2, 1, 0.1f},
         {2, 2, 0.1f}, {2, 3, 0.1f}, {2, 4, 0.1f}, {2, 5, 0.1f}}));
    Loaded l(meshfile::writeMesh(mesh));
    const std::vector<VertexWeights>& w = l.mesh.GetBoneAssignments();
    ASSERT_EQ(3u, w.size());
    EXPECT_EQ(3u, w[0].boneIndex[0]);
    EXPECT_EQ(0.5f, w[0].weight[0]);
    EXPECT_EQ(1u, w[0].boneIndex[1]);
    EXPECT_EQ(0.5f, w[0].weight[1]);
    EXPECT_EQ(0.0f, w[0].weight[2]);
    // Weights too small never take a slot.
    EXPECT_EQ(6u, w[1].boneIndex[0]);
    EXPECT_EQ(0.2f, w[1].weight[0]);
    EXPECT_EQ(0.0f, w[1].weight[1]);
    // A fifth bone is dropped.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(static_cast<uint32_t>(s + 1), w[2].boneIndex[s]);
}

// Weights in the file use the submesh's own vertex numbers. With 4 vertices in front, vertex 2
// becomes 6 and vertex 0 becomes 4. Vertex 3 belongs to the first submesh, which has no weights,
// so its entry has to stay at zero.
TEST_F(MeshLoad, WeightsOfTheSecondSubmeshLandOnItsJoinedVertices) {
    meshfile::Mesh mesh;
    mesh.submeshes.push_back(meshfile::drawableSubMesh(vertices(4, 0), {0, 1, 2}));
    mesh.submeshes.push_back(meshfile::drawableSubMesh(vertices(3, 10), {0, 1, 2}, {{2, 7, 1.0f}, {0, 8, 0.5f}}));
    Loaded l(meshfile::writeMesh(mesh));
    const std::vector<VertexWeights>& w = l.mesh.GetBoneAssignments();
    ASSERT_EQ(7u, w.size());
    EXPECT_EQ(0.0f, w[3].weight[0]);
    EXPECT_EQ(8u, w[4].boneIndex[0]);
    EXPECT_EQ(7u, w[6].boneIndex[0]);
}

TEST_F(MeshLoad, TheSkeletonLivesInTheMeshsDirectory) {
    struct Case {
        const char* name;
        bool hasLink;
        std::string link;
        std::string skeleton;  // "" for none
    };
    // Longer than the 128-byte text buffer the reader fills, so 127 characters and the terminator
    // are what fits. The cut applies to the link alone; the directory is put in front afterwards.
    const std::string longLink(200, 'k');
    const Case cases[] = {
        {"d1/d2/m", true, "s", "d1/d2/s"},
        {"assets/effect/mesh/hero.mesh", true, "hero.skeleton", "assets/effect/mesh/hero.skeleton"},
        {"m", true, "s", ""},
        {"d1/d2/m", true, "", "d1/d2/"},
        {"d1/d2/m", false, "", ""},
        {"d/m", true, longLink, "d/" + longLink.substr(0, 127)},
    };
    // A mesh name without a slash has no directory, so its link gives no skeleton. An empty link
    // is different from a missing one: it yields the bare directory "d1/d2/", which is not empty
    // and therefore counts as a skeleton.
    for (const Case& c : cases) {
        meshfile::Mesh mesh = twoSubmeshes();
        mesh.hasLink = c.hasLink;
        mesh.link = c.link;
        Loaded l(meshfile::writeMesh(mesh), c.name);
        EXPECT_EQ(!c.skeleton.empty(), l.mesh.HasSkeleton()) << c.name;
        EXPECT_EQ(c.skeleton, l.mesh.GetSkeletonName()) << c.name;
    }
}

TEST_F(MeshLoad, ChunkLevels) {
    meshfile::Mesh base = twoSubmeshes();
    base.hasLink = true;
    base.link = "s";

    // Of a top-level chunk before the mesh only the header is consumed: a mesh chunk inside
    // its body is the one read.
    {
        meshfile::Mesh outer;
        outer.submeshes.clear();
        Bytes inner = meshfile::writeMesh(base);
        // Strips the id and version line, leaving a body that starts directly with the mesh chunk.
        // With the file header left in, the bytes after the outer chunk's header would not be a
        // chunk header.
        inner.erase(inner.begin(), inner.begin() + static_cast<std::ptrdiff_t>(meshfile::fileHeader(base.version).size()));
        Bytes file = meshfile::fileHeader(base.version);
        meshfile::append(file, meshfile::chunk(0x2000, inner));
        Loaded l(file);
        EXPECT_EQ(7u, l.mesh.GetVertexCount());
        EXPECT_EQ("d1/d2/s", std::string(l.mesh.GetSkeletonName()));
    }
    // 0x4200 after the submeshes ends the mesh: the link behind it is not read.
    {
        meshfile::Mesh m = base;
        // The link is still written behind this chunk, so its absence from the loaded mesh shows
        // that reading stopped here. The submeshes read before it stay.
        m.afterSubmeshes = meshfile::chunk(0x4200, Bytes(4, 0));
        Loaded l(meshfile::writeMesh(m));
        EXPECT_EQ(7u, l.mesh.GetVertexCount());
        EXPECT_FALSE(l.mesh.HasSkeleton());
    }
    // Skipped chunks in the mesh and in a submesh; the link behind them is read.
    {
        meshfile::Mesh m = base;
        // The filler bytes are not zero, so a reader that failed to step over a body would take
        // 0x4141 for the next chunk id and miss the link.
        for (uint16_t id : {0x5000, 0x7000, 0x9000, 0xA000}) meshfile::append(m.afterSubmeshes, meshfile::chunk(id, Bytes(9, 0x41)));
        m.submeshes[0].extra = meshfile::chunk(0x4010, Bytes(5, 0x40));
        Loaded l(meshfile::writeMesh(m));
        EXPECT_EQ(7u, l.mesh.GetVertexCount());
        EXPECT_EQ("d1/d2/s", std::string(l.mesh.GetSkeletonName()));
    }
    // A skipped chunk whose length cannot be a chunk ends the mesh (no endless re-reading).
    for (uint32_t length : {0u, 5u}) {
        meshfile::Mesh m = base;
        m.afterSubmeshes = meshfile::chunkWithLength(0x7000, length, Bytes(9, 0));
        Loaded l(meshfile::writeMesh(m));
        EXPECT_EQ(7u, l.mesh.GetVertexCount());
        EXPECT_FALSE(l.mesh.HasSkeleton()) << length;
    }
    // Only the first mesh chunk counts.
    {
        meshfile::Mesh m = base;
        // Puts a second mesh chunk with a one-byte body behind the complete mesh. Reading it as a
        // mesh could disturb what is already loaded, so the count has to stay at 7.
        m.afterMesh = meshfile::chunk(0x3000, Bytes(1, 0));
        Loaded l(meshfile::writeMesh(m));
        EXPECT_EQ(7u, l.mesh.GetVertexCount());
    }
}

// Type 3 takes 16 bytes, so accepting the two extra elements would give five elements and a vertex
// of 56 bytes, which the 24-byte buffers could not match.
TEST_F(MeshLoad, OnlyTheFirstDeclarationIsTaken) {
    meshfile::Mesh m = twoSubmeshes();
    meshfile::Element extra;
    extra.type = 3;
    extra.semantic = 8;
    // A second declaration in the first geometry starts when the mesh has elements: skipped.
    m.submeshes[0].declarations.push_back({extra, extra});
    Loaded l(meshfile::writeMesh(m));
    EXPECT_EQ(3u, l.mesh.GetVertexElements().size());
    EXPECT_EQ(24u, l.mesh.GetVertexSize());
    EXPECT_EQ(7u, l.mesh.GetVertexCount());
}

// The buffer for source 1 is stored first in the file, so joining in file order would put the
// normal in front of the position. Each joined vertex must take 12 bytes from source 0 and then 12
// from source 1.
TEST_F(MeshLoad, SourcesJoinInBindIndexOrder) {
    meshfile::SubMesh sub;
    sub.vertexCount = 2;
    meshfile::Element position, normal;
    position.type = 2;
    position.semantic = 1;
    normal.source = 1;
    normal.type = 2;
    normal.semantic = 4;
    sub.declarations.push_back({position, normal});
    meshfile::VertexBuffer b1, b0;
    b1.bindIndex = 1;
    b1.vertexSize = 12;
    b0.bindIndex = 0;
    b0.vertexSize = 12;
    for (float f : {10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f}) meshfile::putF32(b1.data, f);
    for (float f : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) meshfile::putF32(b0.data, f);
    sub.buffers = {b1, b0};
    sub.indices = {0, 1, 1};
    meshfile::Mesh mesh;
    mesh.submeshes.push_back(sub);
    Loaded l(meshfile::writeMesh(mesh));
    const UiMesh& m = l.mesh;
    ASSERT_EQ(2u, m.GetVertexCount());
    EXPECT_EQ(24u, m.GetVertexSize());
    EXPECT_EQ(24u, m.GetVertexSize(0));  // one stream now
    EXPECT_FALSE(m.HasColour());
    const float want[12] = {0, 1, 2, 10, 11, 12, 3, 4, 5, 13, 14, 15};
    // Starts at vertex 0 and runs over all 48 bytes, covering both vertices: 0, 1, 2, 10, 11, 12
    // and then 3, 4, 5, 13, 14, 15.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(want[i], floatAt(m, 0, 4 * i)) << i;
    // After joining, the normal has to name source 0 and start at 12, behind the position. With
    // its old source it would refer to a stream that no longer exists.
    EXPECT_EQ(0, m.GetVertexElements()[1].source);
    EXPECT_EQ(12, m.GetVertexElements()[1].offset);
}

// A file that is not a mesh still ends in the ready state, so code waiting for the load does not
// wait forever. Callers must look at the contents, not the state, to tell whether a mesh was read.
TEST_F(MeshLoad, FilesOfAnotherKindLeaveAnEmptyReadyMesh) {
    Bytes wrongVersion = meshfile::writeMesh([] {
        meshfile::Mesh m = twoSubmeshes();
        m.version = "[MeshSerializer_v1.40]";
        return m;
    }());
    Bytes noMesh = meshfile::fileHeader("[MeshSerializer_v1.41]");
    // Only the header of this chunk is consumed, so its eight zero bytes are looked at as further
    // chunk data. They hold no mesh id, and the mesh stays empty.
    meshfile::append(noMesh, meshfile::chunk(0x2000, Bytes(8, 0)));
    Bytes notAFile = {'h', 'e', 'l', 'l', 'o'};
    for (const Bytes& file : {wrongVersion, noMesh, notAFile}) {
        Loaded l(file);
        EXPECT_EQ(kResStateReady, l.mesh.GetLoadState());
        EXPECT_TRUE(empty(l.mesh));
        EXPECT_FALSE(l.mesh.HasSkeleton());
        EXPECT_EQ(0u, l.mesh.GetData().size);  // the file's bytes are gone
    }
}

// Each fault sits in the second submesh, behind a complete first one. Even so nothing of the mesh
// may remain, unlike a file cut short, where the complete submeshes are kept.
TEST_F(MeshLoad, FilesBreakingTheLimitsAreRefusedWhole) {
    struct Case {
        const char* what;
        meshfile::Mesh mesh;
        const char* log;
    };
    std::vector<Case> cases;
    {
        meshfile::Mesh m = twoSubmeshes();
        m.submeshes[1].buffers[0].vertexSize = 20;
        // Resized to match the 20-byte vertices, so the file is not short. What is left to fail is
        // 20 bytes against the 24 of the declaration.
        m.submeshes[1].buffers[0].data.resize(3 * 20);
        cases.push_back({"buffers not adding up to the declaration", m, "do not add up"});
    }
    {
        meshfile::Mesh m = twoSubmeshes();
        // The submesh has 3 vertices, so 2 is its highest valid index.
        m.submeshes[1].indices = {0, 1, 3};
        cases.push_back({"an index past its submesh", m, "reaches past"});
    }
    // 32768 + 32768 = 65536 is the first total over the limit; 32768 + 40000 = 72768 is well past
    // it.
    for (unsigned second : {32768u, 40000u}) {
        // 2-byte vertices (one element of type 5), so the file stays small.
        meshfile::Mesh m;
        for (unsigned count : {32768u, second}) {
            meshfile::SubMesh sub;
            sub.vertexCount = count;
            meshfile::Element e;
            e.type = 5;
            // Only the first submesh needs a declaration, since it describes the vertices of all
            // of them.
            if (m.submeshes.empty()) sub.declarations.push_back({e});
            meshfile::VertexBuffer vb;
            vb.vertexSize = 2;
            vb.data.assign(count * 2u, 0);
            sub.buffers.push_back(vb);
            m.submeshes.push_back(sub);
        }
        // With a link in the file, HasSkeleton being false below shows that the refusal also
        // covers the link and not just the vertices.
        m.hasLink = true;
        m.link = "s";
        cases.push_back({"more than 65535 vertices", m, "more than 65535"});
    }
    for (const Case& c : cases) {
        // Cleared for each case, or a message from the previous one could satisfy this check.
        android::clearLog();
        Loaded l(meshfile::writeMesh(c.mesh));
        EXPECT_EQ(kResStateReady, l.mesh.GetLoadState()) << c.what;
        EXPECT_TRUE(empty(l.mesh)) << c.what;
        EXPECT_FALSE(l.mesh.HasSkeleton()) << c.what;
        EXPECT_TRUE(android::logContains(c.log)) << c.what;
    }
    // 65535 vertices are taken.
    meshfile::Mesh m = cases.back().mesh;
    // The limit itself is allowed: 32768 + 32767 = 65535. The data is shortened along with the
    // count so that the buffer still holds 2 bytes for each vertex.
    m.submeshes[1].vertexCount = 32767;
    m.submeshes[1].buffers[0].data.resize(32767 * 2);
    Loaded l(meshfile::writeMesh(m));
    EXPECT_EQ(65535u, l.mesh.GetVertexCount());
}

TEST_F(MeshLoad, AWeightOfAVertexPastItsSubmeshIsDropped) {
    meshfile::Mesh m;
    // Vertex 3 is the first one past a submesh of three. 0xFFFFFFFF is the largest index the file
    // can hold, and adding 1 to it wraps to 0 in 32 bits, so the range has to be checked before
    // the index is used to size or address the table.
    m.submeshes.push_back(meshfile::drawableSubMesh(vertices(3, 0), {0, 1, 2}, {{3, 1, 1.0f}, {0xFFFFFFFFu, 1, 1.0f}, {1, 2, 1.0f}}));
    Loaded l(meshfile::writeMesh(m));
    EXPECT_EQ(3u, l.mesh.GetVertexCount());
    // The table reaches up to vertex 1, the highest one with a weight that was kept, so it can be
    // shorter than the vertex count of 3. Code reading it must check its size.
    ASSERT_EQ(2u, l.mesh.GetBoneAssignments().size());
    EXPECT_EQ(2u, l.mesh.GetBoneAssignments()[1].boneIndex[0]);
    EXPECT_TRUE(android::logContains("bone weight of vertex 4294967295"));
}

// Position and colour fill the 16 bytes exactly (12 + 4), with the colour already behind the
// position. The bytes 0 to 31 make any shifted or swapped byte visible.
TEST_F(MeshLoad, AColourInAVertexTooSmallToMoveItStaysWhereItIs) {
    meshfile::SubMesh sub;
    sub.vertexCount = 2;
    meshfile::Element position, colour;
    position.type = 2;
    colour.type = 4;
    colour.semantic = 5;
    sub.declarations.push_back({position, colour});
    meshfile::VertexBuffer vb;
    vb.vertexSize = 16;
    for (int i = 0; i < 32; ++i) vb.data.push_back(static_cast<unsigned char>(i));
    sub.buffers.push_back(vb);
    meshfile::Mesh mesh;
    mesh.submeshes.push_back(sub);
    Loaded l(meshfile::writeMesh(mesh));
    ASSERT_EQ(2u, l.mesh.GetVertexCount());
    EXPECT_TRUE(l.mesh.HasColour());
    EXPECT_EQ(12, l.mesh.GetVertexElements()[1].offset);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(i, l.mesh.GetVertexData()[i]);
    EXPECT_TRUE(android::logContains("a colour in a vertex of 16 bytes is left where it is"));
}

// Only whole submeshes count: the second has its indices and most of its vertex data, yet neither
// its vertices nor its indices may show up in the result.
TEST_F(MeshLoad, AFileCutShortKeepsTheCompleteSubmeshesBeforeTheCut) {
    meshfile::Mesh mesh = twoSubmeshes();
    const Bytes file = meshfile::writeMesh(mesh);
    // Cut inside the second submesh's vertex data (its last 10 bytes are missing).
    const std::size_t meshEnd = file.size();
    Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(meshEnd - 10));
    Loaded l(cut);
    EXPECT_EQ(4u, l.mesh.GetVertexCount());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), indices(l.mesh));
    EXPECT_TRUE(android::logContains("ends inside a vertex buffer"));
    // An index count larger than the file allocates nothing.
    meshfile::Mesh big = twoSubmeshes();
    Bytes huge = meshfile::writeMesh(big);
    // Steps over the file header, the mesh chunk's 6-byte header and one byte, then the submesh
    // chunk's 6-byte header and five bytes, to reach the index count. This sum has to follow any
    // change in the layout MeshFileWriter writes.
    const std::size_t countAt = meshfile::fileHeader(big.version).size() + 6 + 1 + 6 + 4 + 1;
    // Sets the highest byte of the little-endian count, turning 3 into 0x7F000003, over two
    // billion indices of 2 bytes each. The first submesh is the broken one, so no complete submesh
    // is left to keep.
    huge[countAt + 3] = 0x7F;
    Loaded h(huge);
    EXPECT_TRUE(empty(h.mesh));
    EXPECT_TRUE(android::logContains("ends inside a submesh's indices"));
}

// The skeleton name outlives the mesh data, so a holder of an emptied mesh can still ask which
// skeleton belongs to it.
TEST_F(MeshLoad, DepresentEmptiesTheMeshButKeepsItsSkeletonName) {
    meshfile::Mesh mesh = twoSubmeshes();
    mesh.hasLink = true;
    mesh.link = "s";
    const Bytes file = meshfile::writeMesh(mesh);
    Loaded l(file);
    l.mesh.Depresent(false);
    EXPECT_EQ(kResStatePrepared, l.mesh.GetLoadState());
    EXPECT_TRUE(empty(l.mesh));
    EXPECT_EQ(0u, l.mesh.GetVertexSize());
    EXPECT_EQ("d1/d2/s", std::string(l.mesh.GetSkeletonName()));
    // Read again from the same bytes, the mesh is whole again.
    l.mesh.SetAsEmbeded(file.data(), file.size());
    l.mesh.Present();
    EXPECT_EQ(7u, l.mesh.GetVertexCount());
    // Three and not six: the elements of the first load must be gone before the second, otherwise
    // the rule that only the first declaration counts would work against the new file.
    EXPECT_EQ(3u, l.mesh.GetVertexElements().size());
}

TEST_F(MeshLoad, ElementTypeSizes) {
    const unsigned want[14] = {4, 8, 12, 16, 4, 2, 4, 6, 8, 4, 4, 4, 0, 0};
    // Types 12 and 13 and the far end of the range give 0 instead of reading past a table.
    for (uint16_t t = 0; t < 14; ++t) EXPECT_EQ(want[t], VertexElementTypeSize(t)) << t;
    EXPECT_EQ(0u, VertexElementTypeSize(0xFFFF));
    UiMesh mesh("m", nullptr);
    mesh.AddVertexElement(0, 0, 2, 1, 0);
    // Puts a second element on source 1. The size without an argument adds up both sources, 12 + 4
    // = 16, while the size with one counts that source alone. The element counts as a colour
    // although its type is 9 and not the 4 used in the files above.
    mesh.AddVertexElement(1, 0, 9, 5, 0x7);
    EXPECT_EQ(16u, mesh.GetVertexSize());
    EXPECT_EQ(12u, mesh.GetVertexSize(0));
    EXPECT_EQ(4u, mesh.GetVertexSize(1));
    EXPECT_TRUE(mesh.HasColour());
    EXPECT_EQ("[MeshSerializer_v1.41]", MeshSerializer().getVersion());
}

}  // namespace
