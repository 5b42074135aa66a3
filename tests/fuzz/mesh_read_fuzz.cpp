// A mesh file on arbitrary bytes, the way a downloaded one goes: presented as a mesh resource
// (read, joined, laid out for the 2D renderer), then skinned by a small fixed skeleton into an
// instance's copy as an entity does every frame. What is loaded must match its counts, and its
// indices and weights must stay within its vertices.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "effects/entity/animation/UiAnimationStateSet.h"
#include "effects/entity/animation/UiKAnimation.h"
#include "effects/entity/mesh/UiMesh.h"
#include "effects/entity/skeleton/SkeletonInstance.h"
#include "effects/entity/skeleton/UiBone.h"
#include "effects/entity/skeleton/UiSkeleton.h"

namespace {

// Four bones, one clip moving and turning two of them.
UiSkeleton& skeleton() {
    static UiSkeleton* s = [] {
        UiSkeleton* k = new UiSkeleton("fuzz/s", nullptr);
        for (int i = 0; i < 4; ++i) k->createBone()->mPosition = e2d::Vec3(float(i), 0, 1);
        k->SetBindingPose();
        UiKAnimation* clip = k->createAnimation("action", 2);
        for (uint16_t h : {1, 3}) {
            NodeAnimationTrack* t = clip->createNodeTrack(h, k->getBone(h));
            t->createNodeKeyFrame(0);
            UiTransformKeyFrame* kf = t->createNodeKeyFrame(1);
            kf->mTranslate = e2d::Vec3(1, 2, 3);
            kf->mRotate = e2d::Quaternion(0, 0.6f, 0, 0.8f);
            kf->mScale = e2d::Vec3(2, 1, 1);
        }
        return k;
    }();
    return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    UiMesh mesh("fuzz/dir/m", nullptr);
    mesh.SetAsEmbeded(data, size);
    mesh.Present();
    ZV_FUZZ_CHECK(mesh.GetLoadState() == kResStateReady);
    ZV_FUZZ_CHECK(mesh.GetData().size == 0);
    ZV_FUZZ_CHECK(uint64_t(mesh.GetVertexCount()) * mesh.GetVertexSize() == mesh.GetVertexDataSize());
    ZV_FUZZ_CHECK(mesh.GetIndexCount() * 2u == mesh.GetIndexDataSize());
    ZV_FUZZ_CHECK(mesh.GetVertexCount() <= 65535u);
    ZV_FUZZ_CHECK(mesh.GetBoneAssignments().size() <= mesh.GetVertexCount());
    for (unsigned i = 0; i < mesh.GetIndexCount(); ++i) ZV_FUZZ_CHECK(mesh.GetIndexData()[i] < mesh.GetVertexCount());
    unsigned declared = 0;
    for (const VertexElement& e : mesh.GetVertexElements()) {
        declared += VertexElementTypeSize(e.type);
        ZV_FUZZ_CHECK(e.source == 0);
    }
    ZV_FUZZ_CHECK(declared == mesh.GetVertexSize());

    UiAnimationStateSet set;
    skeleton()._initAnimationState(&set);
    set.getAnimationState("action")->setEnabled(true);
    SkeletonInstance instance(&skeleton(), &mesh);
    ZV_FUZZ_CHECK(instance.GetAnimatedVertexDataSize() == mesh.GetVertexDataSize());
    std::vector<e2d::Mat4> matrices(instance.getNumBones());
    for (float t : {0.5f, 1.5f}) {
        set.getAnimationState("action")->setTimePosition(t);
        instance.setAnimationState(set);
        instance._getBoneMatrices(matrices.data());
        const bool ok = mesh.AnimateVertices(matrices.data(), static_cast<unsigned>(matrices.size()),
                                             instance.GetAnimatedVertexData(), instance.GetAnimatedVertexDataSize());
        ZV_FUZZ_CHECK(ok || mesh.GetVertexSize() < 12);
        // A destination of another size is refused.
        if (mesh.GetVertexDataSize() > 0)
            ZV_FUZZ_CHECK(!mesh.AnimateVertices(matrices.data(), static_cast<unsigned>(matrices.size()),
                                                instance.GetAnimatedVertexData(), mesh.GetVertexDataSize() - 1));
    }
    mesh.Depresent(false);
    ZV_FUZZ_CHECK(mesh.GetVertexCount() == 0 && mesh.GetVertexData() == nullptr);
    zvfuzz::clearLogs();
    return 0;
}
