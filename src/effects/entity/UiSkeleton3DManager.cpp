#include "effects/entity/UiSkeleton3DManager.h"

#include "platform/engine2d/base/DebugLog.h"

namespace {
UiSkeleton3DManager* s_instance = nullptr;
}

UiSkeleton3DManager::UiSkeleton3DManager() {
    E2D_ASSERT(s_instance == nullptr, "Skeleton3DManager:Attempted to allocate a second instance of a singleton.");
    s_instance = this;
}

UiSkeleton3DManager::~UiSkeleton3DManager() {
    if (s_instance == this) s_instance = nullptr;
}

UiSkeleton3DManager* UiSkeleton3DManager::getInstance() { return s_instance; }

ResObj* UiSkeleton3DManager::Create(const char* name, unsigned hash) {
    (void)name;
    (void)hash;
    return nullptr;
}
