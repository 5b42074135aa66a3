#include "effects/entity/UiMeshManager.h"

#include "platform/engine2d/base/DebugLog.h"

namespace {
UiMeshManager* s_instance = nullptr;
}

UiMeshManager::UiMeshManager() {
    E2D_ASSERT(s_instance == nullptr, "MeshManager:Attempted to allocate a second instance of a singleton.");
    s_instance = this;
}

UiMeshManager::~UiMeshManager() {
    if (s_instance == this) s_instance = nullptr;
}

UiMeshManager* UiMeshManager::getInstance() { return s_instance; }

ResObj* UiMeshManager::Create(const char* name, unsigned hash) {
    (void)name;
    (void)hash;
    return nullptr;
}
