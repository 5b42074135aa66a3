#pragma once
// The manager of the 3D entities' meshes (UiMesh), by resource name: the path the resource
// service reads. The 2D director makes it, updates it once a frame at system priority and
// releases it.
#include "storage/res/ResObjManager.h"

class UiMesh;

class UiMeshManager : public ResObjManager {
public:
    // The new manager becomes the shared one; a second one asserts and still takes over.
    UiMeshManager();
    ~UiMeshManager() override;
    // The shared manager, or null.
    static UiMeshManager* getInstance();

    // A new mesh of that name with `hash` as its handle, registered here.
    ResObj* Create(const char* name, unsigned hash) override;
    // Runs at the start of each frame, after the frame before was drawn: the entities
    // destroyed while the renderer still held their draws go first (UiEnt3D::Destroy).
    void update(float dt) override;
};

// The shared mesh manager, made on first use.
UiMeshManager* sharedUiMeshManger();
