#include "effects/EffectsServices.h"

#include "bindings/ui2d/Ui2dClasses.h"
#include "effects/entity/UiEnt3D.h"
#include "effects/entity/UiMeshManager.h"
#include "effects/entity/UiSkeleton3DManager.h"
#include "effects/particle/UiParticleDataManager.h"
#include "ui2d/director/UiDirectorServices.h"

namespace {
ResObjManager* makeSkeletonManager() { return new UiSkeleton3DManager(); }
ResObjManager* makeMeshManager() { return new UiMeshManager(); }
// The resource service's dumpRes asks the particle templates too, which has no effect when
// there are none yet.
// The first step of the director's release, while every manager still stands: the particle
// templates go, and so do the entities that waited for their last frame to be drawn.
void purgeParticleData() {
    UiParticleDataManager::PurgeParticleDataMgr();
    UiEnt3D::ReleaseDrawnEntities();
}
void dumpParticleTemplates() {
    if (UiParticleDataManager::exists()) UiParticleDataManager::SharedParticleDataMgr()->dumpRes();
}
}  // namespace

void installEffectsServices() {
    UiDirectorServices::EntityServices services;
    services.makeSkeletonManager = makeSkeletonManager;
    services.makeMeshManager = makeMeshManager;
    services.purgeParticleData = purgeParticleData;
    UiDirectorServices::setEntityServices(services);
    zvb::ParticleBindings particles;
    particles.dumpRes = dumpParticleTemplates;
    zvb::setParticleBindings(particles);
}
