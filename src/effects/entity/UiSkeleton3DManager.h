#pragma once
// The manager of the 3D entities' skeleton resources. The 2D director makes it (before the
// mesh manager), updates it once a frame at system priority and releases it. Until the
// skeleton resource itself exists it makes no objects.
#include "storage/res/ResObjManager.h"

class UiSkeleton3DManager : public ResObjManager {
public:
    // The new manager becomes the shared one; a second one asserts and still takes over.
    UiSkeleton3DManager();
    ~UiSkeleton3DManager() override;
    static UiSkeleton3DManager* getInstance();

    ResObj* Create(const char* name, unsigned hash) override;
};
