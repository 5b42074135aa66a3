// Skeleton files into skeletons: bones by handle, clips with their tracks and keys, the
// binding pose and the bones' skinning matrices, posing from a set's enabled states, states
// made and refreshed from the clips, and the per-entity instance.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/entity/animation/UiAnimationStateSet.h"
#include "effects/entity/animation/UiKAnimation.h"
#include "effects/entity/mesh/UiMesh.h"
#include "effects/entity/skeleton/SkeletonInstance.h"
#include "effects/entity/skeleton/UiBone.h"
#include "effects/entity/skeleton/UiSkeleton.h"
#include "effects/entity/skeleton/UiSkeletonSerializer.h"
#include "platform/android/AndroidLog.h"
#include "support/MeshFileWriter.h"

namespace {

using meshfile::Bytes;

// Present turns the bytes into bones and clips before the constructor returns, so a test can look
// at the skeleton straight away and the temporary file may go.
struct Loaded {
    explicit Loaded(const Bytes& file) : skeleton("d/s", nullptr) {
        skeleton.SetAsEmbeded(file.data(), file.size());
        skeleton.Present();
    }
    UiSkeleton skeleton;
};

// Only the handle and the position are set. Rotation and scale keep the writer's defaults, which
// neither turn nor scale, so the expected matrices are plain translations.
meshfile::Bone bone(uint16_t handle, float x, float y, float z) {
    meshfile::Bone b;
    b.handle = handle;
    b.pose.position[0] = x;
    b.pose.position[1] = y;
    b.pose.position[2] = z;
    return b;
}

// The position is the bone's whole pose at that time, not an offset from its rest: a bone resting
// at (1, 2, 3) with a key of (1, 2, 4) moves by (0, 0, 1).
meshfile::Key key(float time, float x, float y, float z) {
    meshfile::Key k;
    k.time = time;
    k.pose.position[0] = x;
    k.pose.position[1] = y;
    k.pose.position[2] = z;
    return k;
}

meshfile::Clip clip(const std::string& name, float length, std::vector<meshfile::Track> tracks) {
    meshfile::Clip c;
    c.name = name;
    c.length = length;
    c.tracks = std::move(tracks);
    return c;
}

meshfile::Track track(uint16_t handle, std::vector<meshfile::Key> keys) {
    meshfile::Track t;
    t.handle = handle;
    t.keys = std::move(keys);
    return t;
}

// Elements are compared in index order, where a translation sits at 12, 13 and 14, as in the
// literal matrices of the tests below.
void expectMatrix(const e2d::Mat4& m, const float want[16], const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(want[i], m[i], 1e-6f) << what << " element " << i;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The log is emptied before each test, so a message found by a test was written during that test.
class SkeletonLoad : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
    }
};

TEST_F(SkeletonLoad, BonesEndUpByHandleWithTheirFilePose) {
    meshfile::Skeleton s = meshfile::sampleSkeleton();  // bones given as 2, 0, 1
    Loaded l(meshfile::writeSkeleton(s));
    UiSkeleton& k = l.skeleton;
    EXPECT_EQ(kResStateReady, k.GetLoadState());
    ASSERT_EQ(3, k.getNumBones());
    // The index is the handle, whatever the order of the bones in the file.
    for (uint16_t h = 0; h < 3; ++h) {
        ASSERT_NE(nullptr, k.getBone(h));
        EXPECT_EQ(h, k.getBone(h)->getHandle());
    }
    EXPECT_EQ(e2d::Vec3(1, 2, 3), k.getBone(1)->mPosition);
    EXPECT_EQ(e2d::Vec3(2, 2, 2), k.getBone(2)->mScale);
    // The load also fixes the binding pose: its inverse position is the negated file position, as
    // this bone is neither turned nor scaled.
    EXPECT_EQ(e2d::Vec3(-1, -2, -3), k.getBone(1)->mBindDerivedInversePosition);
    EXPECT_EQ(nullptr, k.getBone(3));
    // Clips in name order, their tracks and keys sorted.
    ASSERT_EQ(2, k.getNumAnimations());
    // The cast selects the lookup by index; the lookup by name is used further down.
    EXPECT_EQ("action", k.getAnimation(uint16_t(0))->getName());
    EXPECT_EQ("wave", k.getAnimation(uint16_t(1))->getName());
    EXPECT_EQ(nullptr, k.getAnimation(uint16_t(2)));
    UiKAnimation* action = k.getAnimation("action");
    ASSERT_NE(nullptr, action);
    EXPECT_TRUE(k.hasAnimation("wave"));
    EXPECT_FALSE(k.hasAnimation("walk"));
    EXPECT_EQ(2.0f, action->getLength());
    ASSERT_EQ(2, action->getNumNodeTracks());
    NodeAnimationTrack* t0 = action->getNodeTrack(0);
    ASSERT_NE(nullptr, t0);
    // Tracks are bound to the bone of their handle while loading, so a clip can pose the skeleton
    // without a search by the caller.
    EXPECT_EQ(k.getBone(0), t0->getAssociatedNode());
    ASSERT_EQ(3u, t0->getNumKeyFrames());
    EXPECT_EQ(0.5f, t0->getKeyFrame(1)->getTime());
    EXPECT_FLOAT_EQ(0.70710678f, t0->getNodeKeyFrame(1)->mRotate.z);
    EXPECT_EQ(e2d::Vec3(0, 0, 2), t0->getNodeKeyFrame(2)->mTranslate);
    EXPECT_EQ(0u, k.GetData().size);  // the file's bytes are gone
}

TEST_F(SkeletonLoad, AnyVersionLineIsRead) {
    for (const char* version : {"[Serializer_v1.00]", "[Serializer_v1.10]", "whatever"}) {
        meshfile::Skeleton s = meshfile::sampleSkeleton();
        s.version = version;
        Loaded l(meshfile::writeSkeleton(s));
        EXPECT_EQ(3, l.skeleton.getNumBones()) << version;
        EXPECT_EQ(2, l.skeleton.getNumAnimations()) << version;
    }
    // Without the header id the chunks are read from byte 2.
    meshfile::Skeleton s = meshfile::sampleSkeleton();
    // The reader uses up two bytes looking for the header id whether or not it finds it. Two other
    // bytes take that place here, or the first bone's chunk would lose its own id.
    s.header = false;
    Bytes file = {0x34, 0x12};
    meshfile::append(file, meshfile::writeSkeleton(s));
    Loaded l(file);
    EXPECT_EQ(3, l.skeleton.getNumBones());
}

TEST_F(SkeletonLoad, OtherTopLevelChunksLoseOnlyTheirHeader) {
    meshfile::Skeleton s;
    s.bones = {bone(0, 0, 0, 0)};
    // A bone inside an unknown chunk's body is read: only the unknown header was consumed.
    s.extra = meshfile::chunk(0x7777, meshfile::boneChunk(bone(1, 5, 0, 0)));
    Loaded l(meshfile::writeSkeleton(s));
    // Bone 0 comes from the list and bone 1 from the unknown chunk's body. Skipping that chunk by
    // its size would leave one bone.
    ASSERT_EQ(2, l.skeleton.getNumBones());
    EXPECT_EQ(5.0f, l.skeleton.getBone(1)->mPosition.x);
}

TEST_F(SkeletonLoad, TheRestPoseGivesIdentityAndAKeyItsOffset) {
    meshfile::Skeleton s;
    s.bones = {bone(0, 1, 2, 3)};
    s.clips = {clip("a", 1, {track(0, {key(0, 1, 2, 4)})})};
    Loaded l(meshfile::writeSkeleton(s));
    UiSkeleton& k = l.skeleton;
    e2d::Mat4 m[1];
    k._getBoneMatrices(m);
    expectMatrix(m[0], kIdentity, "rest");
    // Initialising gives the set one disabled state per clip, at time 0 and weight 1, so enabling
    // it is all that is needed to pose from the first key.
    UiAnimationStateSet set;
    k._initAnimationState(&set);
    set.getAnimationState("a")->setEnabled(true);
    k.setAnimationState(set);
    // The matrices follow the bones' current pose, so the states have to be applied first. The
    // rest (1, 2, 3) is taken off the key (1, 2, 4), which leaves (0, 0, 1).
    k._getBoneMatrices(m);
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1};
    expectMatrix(m[0], moved, "posed");
}

TEST_F(SkeletonLoad, MatricesScaleThenRotateThenTranslate) {
    UiSkeleton k("k", nullptr);
    UiBone* b = k.createBone();
    b->mPosition = e2d::Vec3(1, 0, 0);
    // The binding pose must be taken before the bone is moved: it records (1, 0, 0) as the rest
    // that the offset below is measured from.
    k.SetBindingPose();
    // 90 degrees about z, scale 2, moved to (0, 3, 0).
    b->mOrientation = e2d::Quaternion(0, 0, 0.70710678f, 0.70710678f);
    b->mScale = e2d::Vec3(2, 2, 2);
    b->mPosition = e2d::Vec3(0, 3, 0);
    e2d::Mat4 m;
    b->_getOffsetTransform(m);
    // The bind point (1, 0, 0) lands on the bone's position; (2, 0, 0) one scaled unit further
    // along the turned x axis.
    const rt::Vector3f p = m.MultiplyPoint3(rt::Vector3f(1, 0, 0));
    EXPECT_NEAR(0.0f, p.x, 1e-6f);
    EXPECT_NEAR(3.0f, p.y, 1e-6f);
    // Step by step: less the rest (1, 0, 0), scaled to (2, 0, 0), turned to (0, 2, 0), moved to
    // (0, 5, 0). Another order of the steps would land elsewhere.
    const rt::Vector3f q = m.MultiplyPoint3(rt::Vector3f(2, 0, 0));
    EXPECT_NEAR(0.0f, q.x, 1e-6f);
    EXPECT_NEAR(5.0f, q.y, 1e-6f);
    EXPECT_NEAR(0.0f, q.z, 1e-6f);
}

TEST_F(SkeletonLoad, EnabledWeightsAreScaledToOneWhenTheyAddUpToMore) {
    meshfile::Skeleton s;
    s.bones = {bone(0, 0, 0, 0), bone(1, 0, 0, 0)};
    // Each clip drives a bone of its own, so the position of a bone shows the weight its clip
    // really got.
    s.clips = {clip("a", 1, {track(0, {key(0, 2, 0, 0)})}), clip("b", 1, {track(1, {key(0, 0, 4, 0)})})};
    Loaded l(meshfile::writeSkeleton(s));
    UiSkeleton& k = l.skeleton;
    struct Case {
        float wa, wb;
        bool withMissing;
        float x, y;
    };
    // Weights 1 and 1 add up to 2 and are halved: 2 becomes 1 and 4 becomes 2. Weights 0.3 and 0.2
    // stay below 1 and are used as they are: 0.6 and 0.8. Weights 1 and 0.5 are divided by 1.5,
    // which gives 4/3 on both bones.
    const Case cases[] = {{1, 1, false, 1, 2}, {0.3f, 0.2f, false, 0.6f, 0.8f}, {1, 0.5f, true, 2.0f / 1.5f, 2.0f / 1.5f},
                          {0.5f, 0.25f, true, 1, 1}};
    for (const Case& c : cases) {
        UiAnimationStateSet set;
        k._initAnimationState(&set);
        set.getAnimationState("a")->setWeight(c.wa);
        set.getAnimationState("b")->setWeight(c.wb);
        set.getAnimationState("a")->setEnabled(true);
        set.getAnimationState("b")->setEnabled(true);
        // A state whose clip the skeleton lacks adds nothing and is not applied.
        UiAnimationState* ghost = nullptr;
        if (c.withMissing) {
            // Its weight is 5. If it counted, the total in the third case would be 6.5 and both
            // bones would hardly move; in the last case the total would pass 1 and scale weights
            // that must stay as set.
            ghost = set.createAnimationState("ghost", 0, 1, 5.0f, false);
            ghost->setEnabled(true);
        }
        k.setAnimationState(set);
        EXPECT_NEAR(c.x, k.getBone(0)->mPosition.x, 1e-6f) << c.wa << " " << c.wb;
        EXPECT_NEAR(c.y, k.getBone(1)->mPosition.y, 1e-6f) << c.wa << " " << c.wb;
    }
}

TEST_F(SkeletonLoad, TheClipAppliedLastDecidesABonesPose) {
    meshfile::Skeleton s;
    s.bones = {bone(0, 0, 0, 0), bone(1, 7, 0, 0)};
    s.clips = {clip("a", 1, {track(0, {key(0, 1, 0, 0)})}), clip("b", 1, {track(0, {key(0, 0, 1, 0)})})};
    Loaded l(meshfile::writeSkeleton(s));
    UiSkeleton& k = l.skeleton;
    UiAnimationStateSet set;
    k._initAnimationState(&set);
    // States are applied in the order they were enabled, not by name, so a comes last here. Both
    // weights are 1 and are halved.
    set.getAnimationState("b")->setEnabled(true);
    set.getAnimationState("a")->setEnabled(true);
    // Each clip poses the bone from its rest and replaces what the clip before it wrote. That is
    // why the result is (0.5, 0, 0) and not the sum (0.5, 0.5, 0).
    k.setAnimationState(set);
    EXPECT_EQ(e2d::Vec3(0.5f, 0, 0), k.getBone(0)->mPosition);
    // Enabling a state that is already enabled is not without effect: it moves behind the others
    // and now has the last word.
    set.getAnimationState("b")->setEnabled(true);  // to the end
    k.setAnimationState(set);
    EXPECT_EQ(e2d::Vec3(0, 0.5f, 0), k.getBone(0)->mPosition);
    // No clip has a track for bone 1: it keeps its pose.
    EXPECT_EQ(e2d::Vec3(7, 0, 0), k.getBone(1)->mPosition);
    // A blend mask scales a bone's weight.
    set.getAnimationState("a")->setEnabled(false);
    // With a disabled the total is 1, so b is no longer halved. The 0.5 expected below now comes
    // from the mask entry of handle 0; the entry for bone 1 stays at 1.
    set.getAnimationState("b")->createBlendMask(2, 1.0f);
    set.getAnimationState("b")->setBlendMaskEntry(0, 0.5f);
    k.setAnimationState(set);
    EXPECT_EQ(e2d::Vec3(0, 0.5f, 0), k.getBone(0)->mPosition);
}

TEST_F(SkeletonLoad, StatesAreMadeAndRefreshedFromTheClips) {
    Loaded l(meshfile::writeSkeleton(meshfile::sampleSkeleton()));
    UiSkeleton& k = l.skeleton;
    UiAnimationStateSet set;
    // A state without a clip, there to show that initialising empties the set first: only the two
    // clips' states are left.
    set.createAnimationState("old", 0, 1);
    k._initAnimationState(&set);
    ASSERT_EQ(2u, set.getAnimationStates().size());
    const UiAnimationState* action = set.getAnimationState("action");
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(0.0f, action->getTimePosition());
    EXPECT_EQ(2.0f, action->getLength());
    EXPECT_EQ(1.0f, action->getWeight());
    EXPECT_FALSE(action->getEnabled());
    EXPECT_EQ(3.0f, set.getAnimationState("wave")->getLength());

    set.getAnimationState("wave")->setLoop(false);
    set.getAnimationState("wave")->setTimePosition(4);  // held at the length 3
    // Creating a clip under a name in use replaces the old one, so wave goes from length 3 to 2.
    // The states learn of it only through the refresh.
    k.createAnimation("wave", 2)->createNodeTrack(0);
    k.createAnimation("new", 5);
    set.createAnimationState("kept", 1, 1);
    // Unlike initialising, a refresh keeps states that have no clip, adds those for new clips, and
    // updates lengths in place. The time of wave, held at 3, is cut to the new end, 2.
    k._refreshAnimationState(&set);
    EXPECT_EQ(2.0f, set.getAnimationState("wave")->getLength());
    EXPECT_EQ(2.0f, set.getAnimationState("wave")->getTimePosition());
    EXPECT_TRUE(set.hasAnimationState("new"));
    EXPECT_TRUE(set.hasAnimationState("kept"));
    k.removeAnimation("new");
    // Removing a name that does not exist does nothing.
    k.removeAnimation("absent");
    EXPECT_FALSE(k.hasAnimation("new"));
}

TEST_F(SkeletonLoad, RefreshHoldsATimeToTheNewLength) {
    UiSkeleton k("k", nullptr);
    k.createAnimation("c", 5);
    UiAnimationStateSet set;
    k._initAnimationState(&set);
    UiAnimationState* c = set.getAnimationState("c");
    c->setLoop(false);
    c->setTimePosition(4);
    // The pointer c stays usable across the refresh, as the state is updated and not made anew.
    // Its time 4 lies past the new length and is held at 3.
    k.createAnimation("c", 3);
    k._refreshAnimationState(&set);
    EXPECT_EQ(3.0f, c->getTimePosition());
    // A looping state takes the new length's end as its start again.
    c->setLoop(true);
    // The time is cut to the new length 2.5 first, and for a looping state that end is the start,
    // 0. Wrapping 2.75 directly would have given 0.25.
    c->setTimePosition(2.75f);
    k.createAnimation("c", 2.5f);
    k._refreshAnimationState(&set);
    EXPECT_EQ(0.0f, c->getTimePosition());
}

TEST_F(SkeletonLoad, HandleGapsLeaveNoEmptyBoneInUse) {
    meshfile::Skeleton s;
    s.bones = {bone(0, 1, 0, 0), bone(2, 0, 0, 1)};
    // One track for the gap at 1, one for a real bone, and one for handle 40, past the end. The
    // clip keeps all three, but the first and last have no bone and must be passed over when
    // posing.
    s.clips = {clip("a", 1, {track(1, {key(0, 9, 9, 9)}), track(2, {key(0, 0, 0, 2)}), track(40, {key(0, 1, 1, 1)})})};
    Loaded l(meshfile::writeSkeleton(s));
    UiSkeleton& k = l.skeleton;
    ASSERT_EQ(3, k.getNumBones());
    EXPECT_EQ(nullptr, k.getBone(1));
    UiKAnimation* a = k.getAnimation("a");
    EXPECT_EQ(nullptr, a->getNodeTrack(1)->getAssociatedNode());
    EXPECT_EQ(nullptr, a->getNodeTrack(40)->getAssociatedNode());
    UiAnimationStateSet set;
    k._initAnimationState(&set);
    set.getAnimationState("a")->setEnabled(true);
    // An instance can be made without a mesh when only the bones matter. It copies the gap too, so
    // handles and matrix indices stay the same as in the shared skeleton.
    SkeletonInstance instance(&k, nullptr);
    ASSERT_EQ(3, instance.getNumBones());
    EXPECT_EQ(nullptr, instance.getBone(1));
    instance.setAnimationState(set);
    e2d::Mat4 m[3];
    // The slot of the gap is filled beforehand, so finding the identity there proves that it is
    // written and not merely left alone. Vertices weighted to a missing bone would otherwise use
    // stale values.
    m[1].SetScale(rt::Vector3f(5, 5, 5));
    instance._getBoneMatrices(m);
    expectMatrix(m[0], kIdentity, "bone 0 (no track)");
    expectMatrix(m[1], kIdentity, "the gap");
    // Bone 2 rests at (0, 0, 1) and its key is (0, 0, 2), hence a move of 1 along z.
    const float up[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1};
    expectMatrix(m[2], up, "bone 2");
}

TEST_F(SkeletonLoad, ARepeatedHandleStartsTheBoneAgainInPlace) {
    meshfile::Skeleton s;
    s.bones = {bone(0, 1, 0, 0)};
    s.clips = {clip("a", 1, {track(0, {key(0, 2, 0, 0)})})};
    s.header = true;
    Bytes file = meshfile::writeSkeleton(s);
    // The repeated bone comes after the clips in the file. Its position and binding pose are taken
    // anew, while the track must still end up with the bone found under handle 0.
    meshfile::append(file, meshfile::boneChunk(bone(0, 3, 0, 0)));
    Loaded l(file);
    UiSkeleton& k = l.skeleton;
    ASSERT_EQ(1, k.getNumBones());
    EXPECT_EQ(3.0f, k.getBone(0)->mPosition.x);
    EXPECT_EQ(-3.0f, k.getBone(0)->mBindDerivedInversePosition.x);
    EXPECT_EQ(k.getBone(0), k.getAnimation("a")->getNodeTrack(0)->getAssociatedNode());
    // Handle 65535 would make a list whose length does not fit: not taken.
    EXPECT_EQ(nullptr, k.createBone(0xFFFF));
    // Nor is a handle past the bones the file could hold (a 48-byte chunk each).
    for (uint16_t far : {uint16_t(0xFFFF), uint16_t(60000), uint16_t(4)}) {
        // Cleared in each round, so that the message found belongs to this handle.
        android::clearLog();
        Bytes more = meshfile::writeSkeleton(s);
        meshfile::append(more, meshfile::boneChunk(bone(far, 3, 0, 0)));
        // Handle 4 needs a list of five bones, so a file under 5 x 48 = 240 bytes cannot hold
        // them. This keeps a few bytes from demanding a huge list.
        ASSERT_LT(more.size(), 5u * 48u);
        Loaded m(more);
        EXPECT_EQ(1, m.skeleton.getNumBones()) << far;
        EXPECT_TRUE(android::logContains("bone handle " + std::to_string(far) + " is not taken")) << far;
    }
    Bytes padded = meshfile::writeSkeleton(s);
    meshfile::append(padded, meshfile::boneChunk(bone(4, 3, 0, 0)));
    // The same file with handle 4, filled up with zeros to exactly 240 bytes, now has room for
    // five bones and the handle is taken. The check above showed it to be shorter, so nothing is
    // cut off. Handles 1 to 3 are gaps that count towards the five.
    padded.resize(5 * 48, 0);
    Loaded p(padded);
    EXPECT_EQ(5, p.skeleton.getNumBones());
}

TEST_F(SkeletonLoad, AFileCutShortKeepsWhatCameBefore) {
    const Bytes file = meshfile::writeSkeleton(meshfile::sampleSkeleton());
    // The header, three bones, and the first clip's name and part of its first track.
    const std::size_t cut = meshfile::fileHeader("[Serializer_v1.10]").size() + 3 * 48 + 6 + 7 + 4 + 6 + 2 + 50 + 20;
    // The first key's 50 bytes are all there, and 20 bytes of the second, enough to create it and
    // read its time. The clip wave is never reached.
    Loaded l(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
    UiSkeleton& k = l.skeleton;
    EXPECT_EQ(3, k.getNumBones());
    // The binding pose is set even though reading ended early; without it the bones that did
    // arrive would give wrong matrices.
    EXPECT_EQ(e2d::Vec3(-1, -2, -3), k.getBone(1)->mBindDerivedInversePosition);
    ASSERT_EQ(1, k.getNumAnimations());
    NodeAnimationTrack* t = k.getAnimation("action")->getNodeTrack(0);
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(2u, t->getNumKeyFrames());
    // The key cut short has its time and rotation; the rest keeps a new key's values.
    const UiTransformKeyFrame* last = t->getNodeKeyFrame(1);
    EXPECT_EQ(0.5f, last->getTime());
    EXPECT_EQ(e2d::Vec3(0, 0, 0), last->mTranslate);
    EXPECT_EQ(e2d::Vec3(1, 1, 1), last->mScale);
}

TEST_F(SkeletonLoad, AClipWithoutLengthDoesNotWrap) {
    meshfile::Skeleton s;
    s.bones = {bone(0, 0, 0, 0)};
    s.clips = {clip("z", 0, {track(0, {key(0, 1, 0, 0), key(1, 3, 0, 0)})})};
    Loaded l(meshfile::writeSkeleton(s));
    UiAnimationStateSet set;
    l.skeleton._initAnimationState(&set);
    UiAnimationState* z = set.getAnimationState("z");
    z->setEnabled(true);
    z->setTimePosition(0.75f);  // looping without a length: 0
    EXPECT_EQ(0.0f, z->getTimePosition());
    // The clip is applied directly, since the state would only pass on time 0. Without a length
    // the first key holds: x is 1, not the 2.5 that lies between the keys at 0.75.
    l.skeleton.getAnimation("z")->apply(&l.skeleton, 0.75f, 1.0f);
    EXPECT_EQ(1.0f, l.skeleton.getBone(0)->mPosition.x);
}

TEST_F(SkeletonLoad, TheInstanceHasItsOwnBonesAndVertexCopy) {
    Loaded l(meshfile::writeSkeleton(meshfile::sampleSkeleton()));
    UiSkeleton& shared = l.skeleton;
    const Bytes meshFile = meshfile::writeMesh(meshfile::sampleMesh());
    UiMesh mesh("d/m", nullptr);
    mesh.SetAsEmbeded(meshFile.data(), meshFile.size());
    mesh.Present();
    // The shared bones' current pose becomes the instance's binding pose.
    shared.getBone(1)->mPosition = e2d::Vec3(0, 0, 9);
    // The instance is made after the shared bone was moved, so it binds to (0, 0, 9) and not to
    // the file's (1, 2, 3). An instance made while the shared skeleton is posed would take that
    // pose as its rest.
    SkeletonInstance instance(&shared, &mesh);
    // The instance is built from the shared skeleton and does not go through a load of its own, so
    // its load state says nothing about whether it can be used.
    EXPECT_EQ(kResStateNone, instance.GetLoadState());
    ASSERT_EQ(3, instance.getNumBones());
    for (uint16_t h = 0; h < 3; ++h) EXPECT_NE(shared.getBone(h), instance.getBone(h));
    EXPECT_EQ(e2d::Vec3(0, 0, -9), instance.getBone(1)->mBindDerivedInversePosition);
    EXPECT_EQ(e2d::Vec3(2, 2, 2), instance.getBone(2)->mScale);
    ASSERT_EQ(mesh.GetVertexDataSize(), instance.GetAnimatedVertexDataSize());
    // The copy starts out equal to the mesh's vertices, so it is complete before the first
    // skinning.
    EXPECT_EQ(0, std::memcmp(mesh.GetVertexData(), instance.GetAnimatedVertexData(), mesh.GetVertexDataSize()));
    // Clips are the shared skeleton's.
    EXPECT_EQ(2, instance.getNumAnimations());
    EXPECT_EQ(shared.getAnimation("wave"), instance.getAnimation("wave"));
    EXPECT_EQ(shared.getAnimation(uint16_t(1)), instance.getAnimation(uint16_t(1)));
    // Clips made or removed through an instance change the shared skeleton, and with it every
    // other instance of that skeleton.
    UiKAnimation* made = instance.createAnimation("extra", 1);
    EXPECT_EQ(made, shared.getAnimation("extra"));
    instance.removeAnimation("extra");
    EXPECT_FALSE(shared.hasAnimation("extra"));
    UiAnimationStateSet set;
    instance._initAnimationState(&set);
    EXPECT_EQ(2u, set.getAnimationStates().size());
    // Posing the instance leaves the shared bones alone.
    set.getAnimationState("action")->setEnabled(true);
    set.getAnimationState("action")->setTimePosition(1.5f);
    instance.setAnimationState(set);
    // The pose equals the translation of the clip's last key, and it is written to the instance's
    // bone only. This lets several entities play different clips from one skeleton.
    EXPECT_EQ(e2d::Vec3(0, 0, 2), instance.getBone(0)->mPosition);
    EXPECT_EQ(e2d::Vec3(0, 0, 0), shared.getBone(0)->mPosition);
}

TEST_F(SkeletonLoad, DepresentEmptiesTheSkeleton) {
    Loaded l(meshfile::writeSkeleton(meshfile::sampleSkeleton()));
    l.skeleton.Depresent(false);
    EXPECT_EQ(0, l.skeleton.getNumBones());
    EXPECT_EQ(0, l.skeleton.getNumAnimations());
    // A bone made without a handle gets the next one; 0 shows that numbering starts afresh and the
    // skeleton can be filled again.
    EXPECT_EQ(0, l.skeleton.createBone()->getHandle());
}

}  // namespace
