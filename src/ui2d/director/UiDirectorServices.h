#pragma once
// The system's part of the 2D director: what its init makes (the 2D renderer, the resource
// service, the texture decoder, the zsprite, skeleton and mesh managers, each updated once a
// frame at system priority in that order, right after the action manager), what its GL view
// starts (the worker threads), what purgeDirector stops and what its destructor releases.
// Installed before the director is first made (the UI layer's set-up does it). Main thread.
#include "platform/engine2d/director/Director.h"

class ResObjManager;

namespace e2d {
class Renderer;
}

class UiDirectorServices : public e2d::DirectorServices {
public:
    static void install();
    static void uninstall();

    // How the renderer is made and released: the UiRenderer (CreateRender, ReleaseRender)
    // unless a maker is set (tests put a recording renderer here).
    typedef e2d::Renderer* (*RendererMaker)();
    typedef void (*RendererReleaser)(e2d::Renderer* renderer);
    static void setRendererMaker(RendererMaker make, RendererReleaser release);

    // The 3D entities' parts, which live in the layer above (it installs them): their
    // skeleton and mesh managers, and the purge of the particle templates.
    struct EntityServices {
        ResObjManager* (*makeSkeletonManager)() = nullptr;
        ResObjManager* (*makeMeshManager)() = nullptr;
        void (*purgeParticleData)() = nullptr;
    };
    static void setEntityServices(const EntityServices& services);

    void onInit(e2d::Director& director) override;
    void onOpenGLView(e2d::Director& director) override;
    void onPurge(e2d::Director& director) override;
    void onRelease(e2d::Director& director) override;
    void releaseRenderer(e2d::Director& director) override;
    void onRecycleCache(e2d::Director& director) override;
};
