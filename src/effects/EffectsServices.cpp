#include "effects/EffectsServices.h"

#include "bindings/ui2d/Ui2dClasses.h"
#include "effects/entity/UiMeshManager.h"
#include "effects/entity/UiSkeleton3DManager.h"
#include "effects/particle/UiParticleDataManager.h"
#include "ui2d/director/UiDirectorServices.h"

namespace {
ResObjManager* makeSkeletonManager() { return new UiSkeleton3DManager(); }
ResObjManager* makeMeshManager() { return new UiMeshManager(); }
// The resource service's dumpRes asks the particle templates too, which has no effect when
// there are none yet.
void dumpParticleTemplates() {
    if (UiParticleDataManager::exists()) UiParticleDataManager::SharedParticleDataMgr()->dumpRes();
}
}  // namespace

void installEffectsServices() {
    UiDirectorServices::EntityServices services;
    services.makeSkeletonManager = makeSkeletonManager;
    services.makeMeshManager = makeMeshManager;
    services.purgeParticleData = UiParticleDataManager::PurgeParticleDataMgr;
    UiDirectorServices::setEntityServices(services);
    zvb::ParticleBindings particles;
    particles.dumpRes = dumpParticleTemplates;
    zvb::setParticleBindings(particles);
}
