// test-labels: tsan
// Meshes and skeletons through their managers and the resource service: a mesh read
// asynchronously and presented on the main thread, its skeleton found by the mesh's skeleton
// name, both shared by name, a file that cannot be read failing its users, and the managers'
// shared instances.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/entity/animation/UiAnimationStateSet.h"
#include "effects/entity/skeleton/SkeletonInstance.h"
#include "platform/engine2d/director/Director.h"
#include "support/EntityResFixture.h"

namespace {

using zvtest::RecordingUser;

// Runs whole loads: a test writes a file, asks a manager for it by name, and checks both the
// object's state and what the requesting user was told. The returned objects belong to the
// managers, which drop them some time after the last reference goes, so a test that steps further
// frames retains what it still needs. The last test uses no fixture, because it needs a process
// state without a director.
class EntityManagers : public zvtest::EntityResFixture {};

TEST_F(EntityManagers, AMeshAndThenItsSkeletonLoadByName) {
    entityFile("assets/effect/mesh/hero.mesh", meshfile::writeMesh(meshfile::sampleMesh()));
    // This name must equal the skeleton name stored in the sample mesh, which is how the skeleton
    // is found below.
    entityFile("assets/effect/mesh/s", meshfile::writeSkeleton(meshfile::sampleSkeleton()));
    RecordingUser user;
    UiMesh* mesh = loadMesh("assets/effect/mesh/hero.mesh", &user);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(kResStateReady, mesh->GetLoadState());
    ASSERT_EQ(1u, user.told.size());
    EXPECT_EQ(mesh, user.told[0].resource);
    EXPECT_EQ(7u, mesh->GetVertexCount());
    // The raw file bytes are gone once the mesh is ready, so nothing may rely on them after
    // loading.
    EXPECT_EQ(0u, mesh->GetData().size);
    ASSERT_TRUE(mesh->HasSkeleton());
    EXPECT_STREQ("assets/effect/mesh/s", mesh->GetSkeletonName());
    // Keeps the mesh alive over the frames that follow. It is paired with the release near the
    // end, as is the skeleton's.
    mesh->retain();

    RecordingUser skeletonUser;
    UiSkeleton* skeleton = loadSkeleton(mesh->GetSkeletonName(), &skeletonUser);
    ASSERT_NE(nullptr, skeleton);
    EXPECT_EQ(kResStateReady, skeleton->GetLoadState());
    EXPECT_EQ(3, skeleton->getNumBones());
    EXPECT_EQ(2, skeleton->getNumAnimations());
    skeleton->retain();

    // A second user gets the same objects, told on the next frame.
    RecordingUser second;
    ResObj* again = nullptr;
    meshes->AsyncLoad("assets/effect/mesh/hero.mesh", &second, &again, 2, static_cast<unsigned>(-1), false);
    // The pointer is filled in during the call, but the user is told only by the next step, even
    // though the mesh was ready.
    EXPECT_EQ(mesh, again);
    EXPECT_TRUE(second.told.empty());
    step();
    ASSERT_EQ(1u, second.told.size());

    // What an entity does with them.
    UiAnimationStateSet set;
    skeleton->_initAnimationState(&set);
    set.getAnimationState("action")->setEnabled(true);
    SkeletonInstance instance(skeleton, mesh);
    // The time must be set before setAnimationState, which takes the pose from the set.
    set.getAnimationState("action")->setTimePosition(1.5f);
    instance.setAnimationState(set);
    std::vector<e2d::Mat4> matrices(instance.getNumBones());
    instance._getBoneMatrices(matrices.data());
    EXPECT_TRUE(mesh->AnimateVertices(matrices.data(), static_cast<unsigned>(matrices.size()),
                                      instance.GetAnimatedVertexData(), instance.GetAnimatedVertexDataSize()));
    // The first three floats of the output are read as the first vertex's position. They are
    // copied out because the buffer holds raw vertex bytes.
    float p[3];
    std::memcpy(p, instance.GetAnimatedVertexData(), sizeof(p));
    EXPECT_FLOAT_EQ(1.0f, p[0]);
    EXPECT_FLOAT_EQ(2.0f, p[2]);

    // Unreferenced, they go some time after (the release delay), depresented first.
    mesh->release();
    skeleton->release();
    // From here the local pointers may dangle, so the check goes by name through the managers.
    EXPECT_TRUE(pumpUntil([this] {
        return meshes->GetByName("assets/effect/mesh/hero.mesh") == nullptr &&
               skeletons->GetByName("assets/effect/mesh/s") == nullptr;
    }));
}

// The caller still gets an object for a file that is absent, so success must be judged by the
// state and not by a null pointer.
TEST_F(EntityManagers, AFileThatCannotBeReadFailsItsUsers) {
    RecordingUser user;
    UiMesh* mesh = loadMesh("assets/effect/mesh/absent.mesh", &user);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(kResStateFailed, mesh->GetLoadState());
    ASSERT_EQ(1u, user.told.size());
    EXPECT_EQ(kResStateFailed, user.told[0].state);
    UiSkeleton* skeleton = loadSkeleton("assets/effect/mesh/absent", &user);
    EXPECT_EQ(kResStateFailed, skeleton->GetLoadState());
}

// Reading succeeds here and only the content is foreign, so the result is ready with no vertices
// rather than failed.
TEST_F(EntityManagers, AFileOfAnotherKindIsAReadyEmptyMesh) {
    entityFile("junk.mesh", meshfile::writeSkeleton(meshfile::sampleSkeleton()));
    RecordingUser user;
    UiMesh* mesh = loadMesh("junk.mesh", &user);
    EXPECT_EQ(kResStateReady, mesh->GetLoadState());
    EXPECT_EQ(0u, mesh->GetVertexCount());
    EXPECT_FALSE(mesh->HasColour());
}

TEST_F(EntityManagers, TheSharedManagersAreTheDirectorsOrMadeOnFirstUse) {
    EXPECT_EQ(meshes, sharedUiMeshManger());
    EXPECT_EQ(skeletons, sharedUiSkeletonManger());
    EXPECT_EQ(meshes, director->getService(e2d::Director::Service::MeshManager));
    // Create registers the object under the handle it is given, so a lookup by 77 returns the same
    // pointer.
    ResObj* made = meshes->Create("x/y", 77);
    EXPECT_EQ(77u, made->GetHandle());
    EXPECT_EQ(made, meshes->GetByHandle(77));
    EXPECT_STREQ("x/y", made->GetName());
    ResObj* bones = skeletons->Create("x/s", 78);
    EXPECT_EQ(bones, skeletons->GetByHandle(78));
}

// getInstance only looks, while the shared function makes the manager when there is none. Each
// manager is released again, so the static instance is null for whatever runs next in this
// process.
TEST(EntityManagersAlone, MadeOnFirstUseWithoutADirector) {
    ASSERT_EQ(nullptr, UiMeshManager::getInstance());
    UiMeshManager* m = sharedUiMeshManger();
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(m, sharedUiMeshManger());
    // One release is enough after two calls, so the second call added no reference.
    m->release();
    EXPECT_EQ(nullptr, UiMeshManager::getInstance());
    UiSkeleton3DManager* s = sharedUiSkeletonManger();
    ASSERT_NE(nullptr, s);
    s->release();
    EXPECT_EQ(nullptr, UiSkeleton3DManager::getInstance());
}

}  // namespace
