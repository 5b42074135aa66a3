/*
 * Fills the director's service slots with the 2D resource objects, starts and stops the two that
 * run workers, and frees everything again. The callbacks keep no pointers of their own: onInit
 * files each object in a slot, and the later callbacks fetch it back from there and skip a slot
 * that is empty. The factories and entity hooks are file-level statics, so they must be set before
 * onInit reads them. Stopping happens in onPurge alone; onRelease only unschedules and frees, so
 * it relies on onPurge having run first.
 */
#include "ui2d/director/UiDirectorServices.h"

#include "platform/engine2d/base/Scheduler.h"
#include "storage/res/ResObjManager.h"
#include "storage/res/ResService.h"
#include "ui2d/renderer/UiRenderer.h"
#include "ui2d/texture/TexDecoder.h"
#include "ui2d/zsprite/UiResZspriteManager.h"

namespace {

UiDirectorServices s_services;
UiDirectorServices::RendererMaker s_makeRenderer = nullptr;
UiDirectorServices::RendererReleaser s_releaseRenderer = nullptr;
UiDirectorServices::EntityServices s_entities;

typedef e2d::Director::Service Service;

// The cast is unchecked: T must be the class stored in that slot or one of its bases, as when the
// zsprite manager is read as a ResObjManager. An empty slot comes back as null.
template <typename T>
T* service(e2d::Director& director, Service which) {
    return static_cast<T*>(director.getService(which));
}

// The targets share one priority, so their order within a frame follows the order of the calls in
// onInit. Moving a call there changes the update order.
template <typename T>
void scheduleAtSystemPriority(e2d::Director& director, T* target) {
    director.getScheduler()->scheduleUpdate(target, e2d::Scheduler::PRIORITY_SYSTEM, false);
}

}  // namespace

void UiDirectorServices::install() { e2d::Director::setServices(&s_services); }

void UiDirectorServices::uninstall() {
    // Clears the global only while it still points here, so services installed later by someone
    // else stay in place.
    if (e2d::Director::getServices() == &s_services) e2d::Director::setServices(nullptr);
}

void UiDirectorServices::setEntityServices(const EntityServices& services) { s_entities = services; }

// Set both or neither. With a maker but no releaser, releaseRenderer falls back to ReleaseRender,
// and only for the renderer that GetRenderer knows.
void UiDirectorServices::setRendererMaker(RendererMaker make, RendererReleaser release) {
    s_makeRenderer = make;
    s_releaseRenderer = release;
}

void UiDirectorServices::onInit(e2d::Director& director) {
    director.setRenderer(s_makeRenderer ? s_makeRenderer() : CreateRender());
    // The console is the engine's and needs nothing from the system.

    ResService* resService = ResService::getInstance();
    // This reference belongs to the director's slot. onRelease gives it back before it calls
    // destroyInstance.
    resService->retain();
    director.setService(Service::ResService, resService);
    scheduleAtSystemPriority(director, resService);

    TexDecoder* decoder = TexDecoder::sharedTexDecoder();
    decoder->retain();
    director.setService(Service::TexDecoder, decoder);
    scheduleAtSystemPriority(director, decoder);

    // No retain here, unlike the two shared instances: the reference that comes with new passes to
    // the slot, and the release in onRelease ends it.
    UiResZspriteManager* zsprites = new UiResZspriteManager();
    director.setService(Service::ZspriteManager, zsprites);
    scheduleAtSystemPriority(director, zsprites);

    // The maker may be unset or may return null. In both cases the slot stays empty and nothing is
    // scheduled.
    if (ResObjManager* skeletons = s_entities.makeSkeletonManager ? s_entities.makeSkeletonManager() : nullptr) {
        director.setService(Service::SkeletonManager, skeletons);
        scheduleAtSystemPriority(director, skeletons);
    }
    if (ResObjManager* meshes = s_entities.makeMeshManager ? s_entities.makeMeshManager() : nullptr) {
        director.setService(Service::MeshManager, meshes);
        scheduleAtSystemPriority(director, meshes);
    }
}

void UiDirectorServices::onOpenGLView(e2d::Director& director) {
    if (ResService* resService = service<ResService>(director, Service::ResService)) resService->Start();
    if (TexDecoder* decoder = service<TexDecoder>(director, Service::TexDecoder)) decoder->Start();
}

void UiDirectorServices::onPurge(e2d::Director& director) {
    // Reverse of the start order: the decoder stops while the resource service is still running.
    if (TexDecoder* decoder = service<TexDecoder>(director, Service::TexDecoder)) decoder->Stop();
    if (ResService* resService = service<ResService>(director, Service::ResService)) resService->Stop();
}

void UiDirectorServices::onRelease(e2d::Director& director) {
    if (s_entities.purgeParticleData) s_entities.purgeParticleData();
    if (auto* zsprites = service<ResObjManager>(director, Service::ZspriteManager)) {
        // Recycling comes first, so the dump sees only what recycling left behind.
        zsprites->RecycleRes();
        zsprites->dumpRes();
    }
    e2d::Scheduler* scheduler = director.getScheduler();
    const Service order[] = {Service::ZspriteManager, Service::SkeletonManager, Service::MeshManager};
    for (Service which : order) {
        e2d::Ref* object = director.getService(which);
        if (!object) continue;
        // The scheduler must forget the object before its reference goes, or the next update could
        // call a freed target. The slot is emptied before the release too, so nothing can fetch a
        // dying object through the director.
        scheduler->unscheduleUpdate(object);
        director.setService(which, nullptr);
        object->release();
    }
    if (TexDecoder* decoder = service<TexDecoder>(director, Service::TexDecoder)) {
        scheduler->unscheduleUpdate(decoder);
        director.setService(Service::TexDecoder, nullptr);
        decoder->release();
        TexDecoder::purgeTexDecoder();
    }
    if (ResService* resService = service<ResService>(director, Service::ResService)) {
        scheduler->unscheduleUpdate(resService);
        director.setService(Service::ResService, nullptr);
        resService->release();
        ResService::destroyInstance();
    }
}

void UiDirectorServices::releaseRenderer(e2d::Director& director) {
    e2d::Renderer* renderer = director.getRenderer();
    // The pointer is read first and the director's copy cleared before the renderer is freed, so
    // the director never hands out a freed one.
    director.setRenderer(nullptr);
    if (!renderer) return;
    if (s_releaseRenderer) {
        s_releaseRenderer(renderer);
    } else if (renderer == GetRenderer()) {
        ReleaseRender();
    }
}

void UiDirectorServices::onRecycleCache(e2d::Director& director) {
    if (auto* meshes = service<ResObjManager>(director, Service::MeshManager)) meshes->RecycleRes();
    if (auto* skeletons = service<ResObjManager>(director, Service::SkeletonManager)) skeletons->RecycleRes();
    if (auto* zsprites = service<ResObjManager>(director, Service::ZspriteManager)) zsprites->RecycleRes();
}
