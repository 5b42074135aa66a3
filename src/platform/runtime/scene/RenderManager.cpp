#include "platform/runtime/scene/RenderManager.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/IntermediateRenderer.h"
#include "platform/runtime/scene/TagManager.h"

namespace rt {

namespace {

bool s_hasOcclusionData = false;
CameraRenderHook s_cameraHook = nullptr;
std::vector<CameraRenderRecord> s_lastRender;

// The six planes (a, b, c, d with a x + b y + c z + d >= 0 inside) of a world-to-clip matrix
// in the GL clip convention.
void extractPlanes(const Matrix4x4f& m, Vector4f planes[6]) {
    for (int i = 0; i < 3; ++i) {
        for (int s = 0; s < 2; ++s) {
            const float sign = s == 0 ? 1.0f : -1.0f;
            Vector4f& p = planes[i * 2 + s];
            for (int c = 0; c < 4; ++c) p[c] = m.Get(3, c) + sign * m.Get(i, c);
        }
    }
}

bool intersectsFrustum(const AABB& box, const Vector4f planes[6]) {
    for (int i = 0; i < 6; ++i) {
        const Vector4f& p = planes[i];
        const float distance = p.x * box.center.x + p.y * box.center.y + p.z * box.center.z + p.w;
        const float radius = std::fabs(p.x) * box.extent.x + std::fabs(p.y) * box.extent.y + std::fabs(p.z) * box.extent.z;
        if (distance + radius < 0.0f) return false;
    }
    return true;
}

// What each camera's render starts from: the device reset to the camera's pixel viewport,
// the target cleared as the camera's clear flags say, and the camera's matrices.
void beginCamera(const Camera& camera) {
    GfxDevice& device = GetGfxDevice();
    const Rectf r = camera.GetScreenViewportRect();
    device.ResetCameraState(RectInt(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                                    static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))));
    int clear = 0;
    switch (camera.GetClearFlags()) {
        case kClearSkybox:  // no sky in the stand-in: the background colour
        case kClearSolidColor:
            clear = kGfxClearAll;
            break;
        case kClearDepthOnly:
            clear = kGfxClearDepth | kGfxClearStencil;
            break;
        default:
            break;
    }
    if (clear) device.Clear(clear, camera.GetBackgroundColor(), 1.0f, 0);
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
}

}  // namespace

bool SceneHasOcclusionData() { return s_hasOcclusionData; }
void SetSceneHasOcclusionData(bool has) { s_hasOcclusionData = has; }

void CullIntermediateRenderers(const Camera& camera, std::vector<IntermediateRenderer*>& visible) {
    visible.clear();
    const unsigned mask = camera.GetCullingMask();
    const std::vector<IntermediateRenderer*>& all = GetIntermediateRenderers().GetAll();

    // The system's change to the culling: a camera that draws the 2D layer's layer (and does
    // not take the occlusion path) sees every renderer of its layers without a frustum test.
    const bool occlusionPath = camera.GetUseOcclusionCulling() && s_hasOcclusionData;
    const int uiLayer = NameToLayer("UIElement");
    if (!occlusionPath && uiLayer >= 0 && (mask & (1u << uiLayer))) {
        for (IntermediateRenderer* r : all)
            if (mask & (1u << r->GetLayer())) visible.push_back(r);
        return;
    }

    Vector4f planes[6];
    extractPlanes(camera.GetWorldToClipMatrix(), planes);
    for (IntermediateRenderer* r : all) {
        if (!(mask & (1u << r->GetLayer()))) continue;
        if (intersectsFrustum(r->GetWorldBounds(), planes)) visible.push_back(r);
    }
}

void SetCameraRenderHook(CameraRenderHook hook) { s_cameraHook = hook; }

void RenderCameras() {
    std::vector<Camera*> cameras;
    for (GameObject* object : GameObject::GetAll()) {
        if (!object->IsActiveInHierarchy()) continue;
        for (Component* c : object->GetComponents()) {
            Camera* camera = dynamic_cast<Camera*>(c);
            if (camera && camera->GetEnabled()) cameras.push_back(camera);
        }
    }
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->GetDepth() < b->GetDepth(); });

    s_lastRender.clear();
    std::vector<IntermediateRenderer*> visible;
    for (Camera* camera : cameras) {
        beginCamera(*camera);
        if (s_cameraHook) s_cameraHook(*camera);
        CullIntermediateRenderers(*camera, visible);
        for (IntermediateRenderer* r : visible) r->Render(0, nullptr);
        s_lastRender.push_back({camera, static_cast<int>(visible.size())});
    }
    GetIntermediateRenderers().Clear();
}

const std::vector<CameraRenderRecord>& GetLastRenderRecord() { return s_lastRender; }

}  // namespace rt
