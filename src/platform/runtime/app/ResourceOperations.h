#pragma once
// The 3D runtime's asynchronous resource operations on the preload manager. Each comes back
// with a reference for the caller, who releases it.
#include <cstdint>

#include "platform/runtime/app/PreloadManager.h"
#include "platform/runtime/files/PersistentManager.h"

namespace rt {

class Object;

// Loads the asset of an object reference: its bytes are read on the preload thread, the
// asset is made on the main thread (AssetLoading.h). An asset loaded before is simply
// found again.
class ResourceLoadOperation : public PreloadManagerOperation {
public:
    explicit ResourceLoadOperation(const ObjectRef& ref) : m_Ref(ref) {}
    const char* GetDebugName() const override { return "ResourceLoad"; }
    void Perform() override;
    void IntegrateMainThread() override;

private:
    ObjectRef m_Ref;
    SerializedObject m_Read;
    bool m_ReadOK = false;
    int m_AssetID = 0;
};

AsyncOperation* LoadResourceAsync(const ObjectRef& ref);

// Unloads the assets nothing uses. Nothing here keeps references between assets, so no
// asset counts as unused: the operation only completes (and traces
// "runtime: unload unused assets").
class UnloadUnusedAssetsOperation : public PreloadManagerOperation {
public:
    const char* GetDebugName() const override { return "UnloadUnusedAssets"; }
    void Perform() override {}
    void IntegrateMainThread() override;
};

AsyncOperation* UnloadUnusedAssetsAsync();

// The resource manager's preload of the dependencies of an object: assets loaded here have
// none of their own, so it is only traced ("runtime: preload dependencies of <id>").
void PreloadDependencies(int instanceID);

}  // namespace rt
