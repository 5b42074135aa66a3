// Stored component fields of outside bytes through the binary read of the system's runtime
// classes: the thirteen components, the physics manager, the physic material and the two
// colliders. Input: one byte choosing the class (modulo), then the stored bytes. Whatever the
// bytes say, a read that succeeds writes back bytes that read again to the same bytes, the
// awake step runs on what was read, the type tree can be made, and the reference remapping
// visits the fields. A collider is read on a game object of its own, so its awake step makes
// its shape from the stored size, and a ray query runs over the scene.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/serialize/Transfer.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/physics/PhysicsManager.h"

namespace {
const int kClasses[] = {300, 301, 302, 303, 304, 305, 306, 307, 308, 310, 311, 400, 401, 55, 134, 136, 154};
const int kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    static const bool installed = [] {
        installRuntimeExtensions();
        return true;
    }();
    (void)installed;
    zvfuzz::InputReader in(data, size);
    const int classID = kClasses[in.byte() % kClassCount];
    const std::vector<uint8_t> bytes = in.rest();
    const bool collider = classID == 136 || classID == 154;
    rt::GameObject* holder = collider ? rt::GameObject::Create("holder") : nullptr;
    rt::Object* first = holder ? holder->AddComponent(rt::ClassIDToString(classID)) : rt::ProduceObject(classID);
    rt::Object* second = rt::ProduceObject(classID);
    ZV_FUZZ_CHECK(first && second);
    if (rt::ReadObjectFromBytes(*first, bytes.data(), bytes.size())) {
        const std::vector<uint8_t> written = rt::WriteObjectToBytes(*first);
        // The physics manager's layer matrix always has its 32 rows, however few were stored.
        ZV_FUZZ_CHECK(classID == 55 || written.size() <= bytes.size());
        ZV_FUZZ_CHECK(rt::ReadObjectFromBytes(*second, written.data(), written.size()));
        // A collider names its holder in its first 8 bytes; the copy has none.
        const std::vector<uint8_t> again = rt::WriteObjectToBytes(*second);
        const size_t own = holder ? 8 : 0;
        ZV_FUZZ_CHECK(again.size() == written.size() && written.size() >= own &&
                      std::equal(again.begin() + own, again.end(), written.begin() + own));
        if (classID == 55) ZV_FUZZ_CHECK(static_cast<PhysicsManager*>(first)->GetLayerCollisionMatrix().size() == 32);
        first->AwakeFromLoad(rt::kAwakeAfterLoading);
    }
    const rt::TypeTreeNode tree = rt::GenerateTypeTree(*first);
    ZV_FUZZ_CHECK(tree.name == "Base" && tree.type == rt::ClassIDToString(classID));
    int visits = 0;
    rt::RemapObjectPPtrs(*first, [&visits](int id) {
        ++visits;
        return id;
    });
    ZV_FUZZ_CHECK(visits >= (classID == 134 ? 0 : 1));
    if (holder) {
        rt::RaycastHit hit;
        GetPhysicsManager().Raycast(rt::Ray({0, 0, -100}, {0, 0, 1}), 1000, hit, -1);
        rt::GameObject::Destroy(holder);
    } else {
        delete first;
    }
    delete second;
    zvfuzz::clearLogs();
    return 0;
}
