// A skeleton file on arbitrary bytes, the way a downloaded one goes: presented as a skeleton
// resource, its clips made into states, every clip enabled (with a blend mask) and applied at
// several times to an instance, the bone matrices taken and a small fixed mesh skinned with
// them, as an entity does every frame.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "effects/entity/animation/UiAnimationStateSet.h"
#include "effects/entity/animation/UiKAnimation.h"
#include "effects/entity/mesh/UiMesh.h"
#include "effects/entity/skeleton/SkeletonInstance.h"
#include "effects/entity/skeleton/UiBone.h"
#include "effects/entity/skeleton/UiSkeleton.h"

namespace {

// Three 24-byte vertices weighted to bones 0 to 3.
UiMesh& mesh() {
    static UiMesh* m = [] {
        UiMesh* mesh = new UiMesh("fuzz/m", nullptr);
        mesh->AddVertexElement(0, 0, 2, 1, 0);
        mesh->AddVertexElement(0, 12, 4, 5, 0);
        mesh->AddVertexElement(0, 16, 1, 7, 0);
        mesh->SetVertexCount(3);
        mesh->CreateVeretexMemBuffer(3 * 24);
        for (int v = 0; v < 3; ++v) {
            const float p[3] = {float(v), 1.0f, -float(v)};
            std::memcpy(mesh->GetVertexData() + v * 24, p, sizeof(p));
        }
        mesh->AddBoneAssignment(0, 0, 1.0f);
        mesh->AddBoneAssignment(1, 1, 0.5f);
        mesh->AddBoneAssignment(1, 3, 0.5f);
        mesh->AddBoneAssignment(2, 2, 0.75f);
        return mesh;
    }();
    return *m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    UiSkeleton skeleton("fuzz/s", nullptr);
    skeleton.SetAsEmbeded(data, size);
    skeleton.Present();
    ZV_FUZZ_CHECK(skeleton.GetLoadState() == kResStateReady);
    ZV_FUZZ_CHECK(skeleton.GetData().size == 0);
    for (uint16_t h = 0; h < skeleton.getNumBones(); ++h)
        if (const UiBone* b = skeleton.getBone(h)) ZV_FUZZ_CHECK(b->getHandle() == h);

    UiAnimationStateSet set;
    skeleton._initAnimationState(&set);
    ZV_FUZZ_CHECK(set.getAnimationStates().size() == skeleton.getNumAnimations());
    bool masked = false;
    for (const auto& entry : set.getAnimationStates()) {
        entry.second->setEnabled(true);
        if ((masked = !masked)) entry.second->createBlendMask(2, 0.5f);
    }
    SkeletonInstance instance(&skeleton, &mesh());
    ZV_FUZZ_CHECK(instance.getNumBones() == skeleton.getNumBones());
    std::vector<e2d::Mat4> matrices(instance.getNumBones());
    for (float t : {0.0f, 0.25f, 1.0f, 7.5f, -2.0f}) {
        for (UiAnimationState* s : set.getEnabledAnimationStates()) s->addTime(t);
        instance.setAnimationState(set);
        instance._getBoneMatrices(matrices.data());
        ZV_FUZZ_CHECK(mesh().AnimateVertices(matrices.data(), static_cast<unsigned>(matrices.size()),
                                             instance.GetAnimatedVertexData(), instance.GetAnimatedVertexDataSize()));
    }
    skeleton._refreshAnimationState(&set);
    for (uint16_t i = 0; i < skeleton.getNumAnimations(); ++i) {
        UiKAnimation* clip = skeleton.getAnimation(i);
        ZV_FUZZ_CHECK(clip != nullptr);
        clip->apply(&skeleton, 0.6f, 0.5f);
    }
    skeleton.Depresent(false);
    ZV_FUZZ_CHECK(skeleton.getNumBones() == 0 && skeleton.getNumAnimations() == 0);
    zvfuzz::clearLogs();
    return 0;
}
