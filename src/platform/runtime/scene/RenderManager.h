#pragma once
// The runtime's render of a frame: every enabled camera on an active object, in ascending
// depth (equal depths in creation order), becomes the current camera, makes its target
// current (its render texture, or the device's own target), sets the graphics device up (its
// pixel viewport, the clear its flags ask for, its matrices), culls the scene's renderers and
// draws those it sees: first the renderers of the scene's objects, then the intermediate
// renderers; afterwards the frame's intermediate renderers are deleted. Each camera's shader
// constants and the main directional light's vectors are written after its device set-up
// (shaders/ShaderConstantSetup.h). A camera with image
// filters draws into a texture of its own and hands the image through them
// (imagefilter/ImageFilters.h): the after-opaque ones between its opaque and its other
// renderers, the others at the end. A camera sees a
// renderer whose layer bit is in its culling mask, whose world bounds meet its view frustum
// and whose bounds' centre lies within the camera's cull distance of that layer.
//
// A scene renderer draws each of its materials' passes over its sub-meshes (Renderer.h), in
// ascending render queue of its first material; queues below 2500 draw opaque, the others
// alpha-blended without writing depth, both culling back faces and testing depth. What each
// camera drew is recorded for tests. Before the cameras the device gets the scene's lighting
// for the built-in lit shaders: the render settings' ambient colour and the first four enabled
// directional and point lights on active objects (GfxSceneLights). Main thread only.
#include <functional>
#include <vector>

#include "platform/runtime/math/AABB.h"

namespace rt {

class Camera;
class IntermediateRenderer;
class Light;
class Renderer;
class RenderTexture;

// Whether the scene carries occlusion data: cameras that use occlusion culling take the
// occlusion path only then. The stand-in's scenes have none unless a test says so.
bool SceneHasOcclusionData();
void SetSceneHasOcclusionData(bool has);

// The renderers `camera` sees, in the order they were added.
void CullIntermediateRenderers(const Camera& camera, std::vector<IntermediateRenderer*>& visible);
// The enabled, visible renderers with a mesh on objects active in their hierarchy that
// `camera` sees, in scene order.
void CullSceneRenderers(const Camera& camera, std::vector<Renderer*>& visible);

// Runs at the start of each camera's render, after the device is set up; null removes it.
typedef void (*CameraRenderHook)(Camera& camera);
void SetCameraRenderHook(CameraRenderHook hook);

// A camera's opaque renderers that are baked into a lightmap (Renderer::IsLightmapped) draw
// in a pass of their own after the other opaque ones. What that pass knows when it starts:
struct LightmappedPass {
    Camera* camera = nullptr;
    const Light* mainLight = nullptr;   // the main directional light; null without one
    bool mainLightHasShadows = false;   // it casts shadows and the quality level has them
    AABB bounds;                        // of the pass's renderers
    RenderTexture* screenSpaceShadows = nullptr;  // the camera's collected shadows (none here)
    // Back to the camera's target, viewport and matrices (after drawing elsewhere).
    std::function<void()> restoreCameraSetup;
};
// Runs before the pass's renderers draw; a texture it gives back is released after they drew.
// Null removes it.
typedef RenderTexture* (*LightmappedPassHook)(const LightmappedPass& pass);
void SetLightmappedPassHook(LightmappedPassHook hook);
// Runs at the start of each camera's opaque renderers; null removes it.
typedef void (*LitPassHook)();
void SetLitPassHook(LitPassHook hook);

void RenderCameras();

struct CameraRenderRecord {
    Camera* camera;
    int renderersDrawn;       // intermediate renderers
    int sceneRenderersDrawn;  // renderers of the scene's objects
};
// The cameras of the last RenderCameras in render order (pointers for comparison only).
const std::vector<CameraRenderRecord>& GetLastRenderRecord();

}  // namespace rt
