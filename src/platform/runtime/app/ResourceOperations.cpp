/*
 * Queues asset loads and unused-asset requests on the preload manager. A load reads its bytes in
 * Perform and finds or makes the asset in IntegrateMainThread, with m_Read and m_ReadOK carrying
 * the result across.
 */
#include "platform/runtime/app/ResourceOperations.h"

#include "platform/runtime/core/Object.h"
#include "platform/runtime/files/AssetLoading.h"
#include "platform/runtime/player/PlayerTrace.h"

namespace rt {

void ResourceLoadOperation::Perform() {
    m_ReadOK = GetPersistentManager().LoadObject(m_Ref, &m_Read);
    SetProgress(0.9f);
}

void ResourceLoadOperation::IntegrateMainThread() {
    // Looked up first because the asset may already be loaded; the bytes just read are then
    // dropped. A failed read with no loaded asset leaves the id at 0.
    Object* asset = FindLoadedAsset(m_Ref);
    if (!asset && m_ReadOK) asset = AddLoadedAsset(m_Ref, m_Read);
    m_AssetID = asset ? asset->GetInstanceID() : 0;
    m_Read = SerializedObject();  // the bytes are not needed any more
}

AsyncOperation* LoadResourceAsync(const ObjectRef& ref) {
    auto* op = new ResourceLoadOperation(ref);
    GetPreloadManager().AddToQueue(op);
    return op;
}

void UnloadUnusedAssetsOperation::IntegrateMainThread() { TracePlayerStep("runtime: unload unused assets"); }

AsyncOperation* UnloadUnusedAssetsAsync() {
    auto* op = new UnloadUnusedAssetsOperation();
    GetPreloadManager().AddToQueue(op);
    return op;
}

void PreloadDependencies(int instanceID) { TracePlayerStepf("runtime: preload dependencies of %d", instanceID); }

}  // namespace rt
