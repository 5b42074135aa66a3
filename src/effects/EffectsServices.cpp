#include "effects/EffectsServices.h"

#include "effects/entity/UiMeshManager.h"
#include "effects/entity/UiSkeleton3DManager.h"
#include "effects/particle/UiParticleDataManager.h"
#include "ui2d/director/UiDirectorServices.h"

namespace {
ResObjManager* makeSkeletonManager() { return new UiSkeleton3DManager(); }
ResObjManager* makeMeshManager() { return new UiMeshManager(); }
}  // namespace

void installEffectsServices() {
    UiDirectorServices::EntityServices services;
    services.makeSkeletonManager = makeSkeletonManager;
    services.makeMeshManager = makeMeshManager;
    services.purgeParticleData = UiParticleDataManager::PurgeParticleDataMgr;
    UiDirectorServices::setEntityServices(services);
}
