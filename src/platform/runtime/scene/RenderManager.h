#pragma once
// The runtime's render of a frame: every enabled camera on an active object, in ascending
// depth (equal depths in creation order), sets the graphics device up (its pixel viewport,
// the clear its flags ask for, its matrices), culls the scene's renderers and draws those it
// sees; then the frame's intermediate renderers are deleted. A camera sees a renderer whose
// layer bit is in its culling mask and whose world bounds meet its view frustum. What each
// camera drew is recorded for tests. Main thread only.
#include <vector>

namespace rt {

class Camera;
class IntermediateRenderer;

// Whether the scene carries occlusion data: cameras that use occlusion culling take the
// occlusion path only then. The stand-in's scenes have none unless a test says so.
bool SceneHasOcclusionData();
void SetSceneHasOcclusionData(bool has);

// The renderers `camera` sees, in the order they were added.
void CullIntermediateRenderers(const Camera& camera, std::vector<IntermediateRenderer*>& visible);

// Runs at the start of each camera's render, after the device is set up; null removes it.
typedef void (*CameraRenderHook)(Camera& camera);
void SetCameraRenderHook(CameraRenderHook hook);

void RenderCameras();

struct CameraRenderRecord {
    Camera* camera;
    int renderersDrawn;
};
// The cameras of the last RenderCameras in render order (pointers for comparison only).
const std::vector<CameraRenderRecord>& GetLastRenderRecord();

}  // namespace rt
