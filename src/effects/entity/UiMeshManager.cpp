/*
 * Creates meshes by name, registers them with the base manager, and publishes the newest manager
 * through a static pointer that the constructor sets and the destructor clears.
 */
#include "effects/entity/UiMeshManager.h"

#include "effects/entity/UiEnt3D.h"
#include "effects/entity/mesh/UiMesh.h"
#include "platform/engine2d/base/DebugLog.h"

namespace {
UiMeshManager* s_instance = nullptr;
}

UiMeshManager::UiMeshManager() {
    E2D_ASSERT(s_instance == nullptr, "MeshManager:Attempted to allocate a second instance of a singleton.");
    s_instance = this;
}

UiMeshManager::~UiMeshManager() {
    // The meshes go now, while this is still the manager they belong to.
    DestroyAll();
    // A later manager may have taken the pointer over; it must then stay with that one.
    if (s_instance == this) s_instance = nullptr;
}

UiMeshManager* UiMeshManager::getInstance() { return s_instance; }

ResObj* UiMeshManager::Create(const char* name, unsigned hash) {
    UiMesh* mesh = new UiMesh(name, this);
    mesh->SetHandle(hash);
    AddResource(mesh);
    return mesh;
}

void UiMeshManager::update(float dt) {
    UiEnt3D::ReleaseDrawnEntities();
    ResObjManager::update(dt);
}

UiMeshManager* sharedUiMeshManger() {
    if (!s_instance) new UiMeshManager();
    return s_instance;
}
