/*
 * Creates skeletons by name and registers them with the base manager; the newest manager is
 * reachable through a static pointer that lives from its constructor to its destructor.
 */
#include "effects/entity/UiSkeleton3DManager.h"

#include "effects/entity/skeleton/UiSkeleton.h"
#include "platform/engine2d/base/DebugLog.h"

namespace {
UiSkeleton3DManager* s_instance = nullptr;
}

UiSkeleton3DManager::UiSkeleton3DManager() {
    E2D_ASSERT(s_instance == nullptr, "Skeleton3DManager:Attempted to allocate a second instance of a singleton.");
    s_instance = this;
}

UiSkeleton3DManager::~UiSkeleton3DManager() {
    // The skeletons go now, while this is still the manager they belong to.
    DestroyAll();
    if (s_instance == this) s_instance = nullptr;
}

UiSkeleton3DManager* UiSkeleton3DManager::getInstance() { return s_instance; }

ResObj* UiSkeleton3DManager::Create(const char* name, unsigned hash) {
    UiSkeleton* skeleton = new UiSkeleton(name, this);
    skeleton->SetHandle(hash);
    AddResource(skeleton);
    return skeleton;
}

UiSkeleton3DManager* sharedUiSkeletonManger() {
    // The constructor stores the new object in s_instance, so the result of new is not needed
    // here.
    if (!s_instance) new UiSkeleton3DManager();
    return s_instance;
}
