#pragma once
// The manager of the 3D entities' mesh resources. The 2D director makes it, updates it once a
// frame at system priority and releases it. Until the mesh resource itself exists it makes
// no objects.
#include "storage/res/ResObjManager.h"

class UiMeshManager : public ResObjManager {
public:
    // The new manager becomes the shared one; a second one asserts and still takes over.
    UiMeshManager();
    ~UiMeshManager() override;
    static UiMeshManager* getInstance();

    ResObj* Create(const char* name, unsigned hash) override;
};
