#pragma once
// The manager of the 3D entities' skeletons (UiSkeleton), by resource name: the skeleton name
// of the mesh they animate. The 2D director makes it (before the mesh manager), updates it
// once a frame at system priority and releases it.
#include "storage/res/ResObjManager.h"

class UiSkeleton3DManager : public ResObjManager {
public:
    // The new manager becomes the shared one; a second one asserts and still takes over.
    UiSkeleton3DManager();
    ~UiSkeleton3DManager() override;
    // The shared manager, or null.
    static UiSkeleton3DManager* getInstance();

    // A new skeleton of that name with `hash` as its handle, registered here.
    ResObj* Create(const char* name, unsigned hash) override;
};

// The shared skeleton manager, made on first use.
UiSkeleton3DManager* sharedUiSkeletonManger();
