// test-timeout: 120
// Damaged mesh and skeleton files (every truncation of the shared sample files, a few thousand
// random changes of their bytes, and crafted sizes) load without a crash or a hang, and what
// loads keeps its promises: the vertex and index blocks match their counts, indices stay within
// the vertices, weights within the mesh, and posing and skinning stay inside their buffers.
// The sanitizer suites run it too.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "effects/entity/animation/UiAnimationStateSet.h"
#include "effects/entity/animation/UiKAnimation.h"
#include "effects/entity/mesh/UiMesh.h"
#include "effects/entity/skeleton/SkeletonInstance.h"
#include "effects/entity/skeleton/UiSkeleton.h"
#include "platform/android/AndroidLog.h"
#include "support/MeshFileWriter.h"

namespace {

using meshfile::Bytes;

// Feeds damaged bytes to the mesh and skeleton loaders and then uses whatever came out. Each input
// pairs one damaged object with an intact partner from the fixture, so a failure points to one
// side. This function tests the promises of a loaded mesh, while exercise drives posing and
// skinning to touch the memory behind them. Both kinds of input must end in the ready state,
// however broken. The assertions here return only from this function, so the tests ask
// HasFatalFailure after each input to stop at the first bad one.
void checkMesh(const UiMesh& m) {
    ASSERT_EQ(kResStateReady, m.GetLoadState());
    // Widened before multiplying, because a 32-bit product could wrap and match by accident: 65536
    // times 65536 would give 0.
    ASSERT_EQ(static_cast<uint64_t>(m.GetVertexCount()) * m.GetVertexSize(), m.GetVertexDataSize());
    // Indices are 16 bits wide, hence two bytes each and the limit on vertices below.
    ASSERT_EQ(m.GetIndexCount() * 2u, m.GetIndexDataSize());
    ASSERT_LE(m.GetVertexCount(), 65535u);
    // With no vertices no index can pass, so an empty mesh must also have no indices.
    for (unsigned i = 0; i < m.GetIndexCount(); ++i) ASSERT_LT(m.GetIndexData()[i], m.GetVertexCount());
    ASSERT_LE(m.GetBoneAssignments().size(), m.GetVertexCount());
    // The element sizes must fill the vertex exactly. Together with the block size above, this
    // keeps a read of any declared element inside the data.
    unsigned declared = 0;
    for (const VertexElement& e : m.GetVertexElements()) declared += VertexElementTypeSize(e.type);
    ASSERT_EQ(declared, m.GetVertexSize());
}

// Poses every clip of the skeleton at a few times and skins `mesh` with it, as an entity would.
void exercise(UiSkeleton& skeleton, UiMesh& mesh) {
    UiAnimationStateSet set;
    skeleton._initAnimationState(&set);
    for (const auto& entry : set.getAnimationStates()) {
        // Enabled because the loop over times below visits only the enabled states.
        entry.second->setEnabled(true);
        entry.second->createBlendMask(2, 0.5f);
    }
    SkeletonInstance instance(&skeleton, &mesh);
    // _getBoneMatrices is given a bare pointer with no size, so the buffer must be sized from the
    // same instance.
    std::vector<e2d::Mat4> matrices(instance.getNumBones());
    // Besides ordinary times, 100 stands for a time far past the end and -1 for one before the
    // start.
    for (float t : {0.0f, 0.3f, 1.0f, 2.7f, 100.0f, -1.0f}) {
        // The times are set first, since both poses below are taken from the states as they stand
        // at that moment.
        for (UiAnimationState* s : set.getEnabledAnimationStates()) s->setTimePosition(t);
        instance.setAnimationState(set);
        skeleton.setAnimationState(set);
        instance._getBoneMatrices(matrices.data());
        // Skinning is tried only when the source and the instance's output buffer agree in size.
        if (mesh.GetVertexDataSize() == instance.GetAnimatedVertexDataSize())
            mesh.AnimateVertices(matrices.data(), static_cast<unsigned>(matrices.size()),
                                 instance.GetAnimatedVertexData(), instance.GetAnimatedVertexDataSize());
    }
    UiAnimationStateSet copy(set);
    skeleton._refreshAnimationState(&copy);
    for (uint16_t i = 0; i < skeleton.getNumAnimations(); ++i) {
        UiKAnimation* clip = skeleton.getAnimation(i);
        for (const auto& entry : clip->_getNodeTrackList()) {
            UiTransformKeyFrame out(0);
            // Asks each track directly instead of through a pose, so tracks are read even if
            // posing passed them over.
            entry.second->getInterpolatedKeyFrame(clip->_getTimeIndex(0.4f), &out);
        }
    }
}

class EntityFileCorruption : public ::testing::Test {
protected:
    void SetUp() override {
        // Thousands of broken files are loaded, and their log lines would flood the test output.
        android::setLogEcho(false);
        meshFile = meshfile::writeMesh(meshfile::sampleMesh());
        skeletonFile = meshfile::writeSkeleton(meshfile::sampleSkeleton());
        skeleton.SetAsEmbeded(skeletonFile.data(), skeletonFile.size());
        skeleton.Present();
        mesh.SetAsEmbeded(meshFile.data(), meshFile.size());
        mesh.Present();
    }
    void TearDown() override { android::clearLog(); }

    // The mesh is new for each input, so nothing carries over. If checkMesh fails, exercise still
    // runs, because the assertion leaves only checkMesh.
    void meshFrom(const Bytes& bytes) {
        UiMesh m("d/m", nullptr);
        m.SetAsEmbeded(bytes.data(), bytes.size());
        m.Present();
        checkMesh(m);
        exercise(skeleton, m);
    }
    void skeletonFrom(const Bytes& bytes) {
        UiSkeleton s("d/s", nullptr);
        s.SetAsEmbeded(bytes.data(), bytes.size());
        s.Present();
        ASSERT_EQ(kResStateReady, s.GetLoadState());
        exercise(s, mesh);
    }

    // Members are destroyed in reverse order, so the byte blocks must stay declared before the
    // skeleton and mesh that were given pointers into them.
    Bytes meshFile, skeletonFile;
    UiSkeleton skeleton{"d/s", nullptr};
    UiMesh mesh{"d/m", nullptr};
};

TEST_F(EntityFileCorruption, EveryTruncation) {
    // Runs from the empty file up to and including the whole one.
    for (std::size_t n = 0; n <= meshFile.size(); ++n) {
        // Copied into a block of exactly n bytes, so that a sanitizer sees any read past the cut.
        meshFrom(Bytes(meshFile.begin(), meshFile.begin() + static_cast<std::ptrdiff_t>(n)));
        if (HasFatalFailure()) FAIL() << "mesh cut at " << n;
    }
    for (std::size_t n = 0; n <= skeletonFile.size(); ++n) {
        skeletonFrom(Bytes(skeletonFile.begin(), skeletonFile.begin() + static_cast<std::ptrdiff_t>(n)));
        if (HasFatalFailure()) FAIL() << "skeleton cut at " << n;
    }
}

TEST_F(EntityFileCorruption, RandomChanges) {
    // The fixed seed gives the same sequence on every run, so the index in a failure message is
    // enough to reproduce it.
    std::mt19937 random(57);
    const uint8_t special[] = {0x00, 0xFF, 0x7F, 0x80, 0x0A, 0x06, 0x05, 0x10, 0x40, 0x41};
    // Takes its own copy, so damage does not build up from round to round. It makes one to four
    // changes, each flipping a single bit or writing a value from the table. The input must not be
    // empty, as the position is taken modulo its size.
    auto damage = [&](Bytes b) {
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            const std::size_t at = random() % b.size();
            if (random() % 2)
                b[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            else
                b[at] = special[random() % sizeof(special)];
        }
        return b;
    };
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2500; ++i) {
        const Bytes m = damage(meshFile);
        meshFrom(m);
        if (HasFatalFailure()) FAIL() << "mesh change " << i;
        const Bytes s = damage(skeletonFile);
        skeletonFrom(s);
        if (HasFatalFailure()) FAIL() << "skeleton change " << i;
    }
    // No input may take long: a hang would show here long before the test's time limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(EntityFileCorruption, CraftedSizes) {
    struct Case {
        const char* what;
        meshfile::Mesh mesh;
    };
    std::vector<Case> cases;
    // Each case starts from a fresh sample, so it carries only its own damage.
    auto base = [] { return meshfile::sampleMesh(); };
    {
        meshfile::Mesh m = base();
        m.submeshes[0].vertexCount = 0xFFFFFFFFu;
        cases.push_back({"vertex count 2^32 - 1 over a short buffer", m});
    }
    {
        meshfile::Mesh m = base();
        m.submeshes[0].buffers[0].vertexSize = 0xFFFF;
        cases.push_back({"vertex size 65535", m});
    }
    {
        meshfile::Mesh m = base();
        m.submeshes[0].buffers[0].bindIndex = 0xFFFF;
        cases.push_back({"bind index 65535", m});
    }
    {
        meshfile::Mesh m = base();
        m.submeshes[1].weights.push_back({0xFFFFFFFFu, 0xFFFF, 1.0f});
        m.submeshes[1].weights.push_back({1, 0xFFFF, NAN});
        cases.push_back({"weights of vertex 2^32 - 1, bone 65535, NaN", m});
    }
    // A reader that steps by a length of 0 would never move on, and 0x80000000 turns negative if
    // read as a signed 32-bit number.
    for (uint32_t length : {0u, 5u, 0xFFFFFFFFu, 0x80000000u}) {
        meshfile::Mesh m = base();
        m.submeshes[0].extra = meshfile::chunkWithLength(0x4010, length, Bytes(4, 0));
        m.afterSubmeshes = meshfile::chunkWithLength(0x9000, length, Bytes(4, 0));
        cases.push_back({"broken lengths of skipped chunks", m});
    }
    {
        meshfile::Mesh m = base();
        meshfile::Element big;
        big.type = 3;
        // 5000 elements pass the 16-bit limit of 65535 once each takes 14 bytes or more, as 5000
        // times 14 is 70000.
        std::vector<meshfile::Element> many(5000, big);
        m.submeshes[0].declarations.insert(m.submeshes[0].declarations.begin(), many);
        cases.push_back({"a declaration larger than 16 bits", m});
    }
    for (const Case& c : cases) {
        meshFrom(meshfile::writeMesh(c.mesh));
        if (HasFatalFailure()) FAIL() << c.what;
    }
    // Skeletons: a handle far out, a track of a missing bone, a clip of NaN length, keys at
    // NaN and infinite times.
    meshfile::Skeleton s = meshfile::sampleSkeleton();
    meshfile::Bone far;
    far.handle = 60000;
    s.bones.push_back(far);
    s.clips[0].tracks[0].handle = 900;
    s.clips[1].length = NAN;
    meshfile::Key k;
    k.time = NAN;
    s.clips[1].tracks[0].keys.push_back(k);
    // The same key is reused: push_back copied it with the NaN time, so this change affects only
    // the second copy.
    k.time = INFINITY;
    s.clips[1].tracks[0].keys.push_back(k);
    // All the skeleton damage goes into one file. Nothing follows, so no HasFatalFailure check is
    // needed.
    skeletonFrom(meshfile::writeSkeleton(s));
}

}  // namespace
