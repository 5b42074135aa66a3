/*
 * Renders the active cameras one after another into their targets. RenderCameras gathers them,
 * sets the scene's lights once, then for each camera sets up target and matrices, culls, sorts by
 * render queue and draws opaque, lightmapped, transparent and intermediate renderers in that
 * order. Hooks and image filters can run outside code in the middle of this, so objects are
 * carried across those points as instance ids and looked up again before use. A camera with image
 * filters draws into a temporary texture, which has to be released on each way out of the loop.
 * The hooks, the occlusion flag and the last render's record are file-wide state.
 */
#include "platform/runtime/scene/RenderManager.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/Graphics.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/IntermediateRenderer.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/TagManager.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/settings/QualitySettings.h"
#include "platform/runtime/settings/RenderSettings.h"
#include "platform/runtime/shaders/ShaderConstantSetup.h"

namespace rt {

namespace {

// Read by CullIntermediateRenderers alone, together with the camera's own occlusion setting;
// CullSceneRenderers does not consult it.
bool s_hasOcclusionData = false;
// A null hook is skipped. A hook stays set from one frame to the next until its setter replaces
// it.
CameraRenderHook s_cameraHook = nullptr;
LightmappedPassHook s_lightmappedHook = nullptr;
LitPassHook s_litHook = nullptr;
// Rebuilt by each RenderCameras call. A camera destroyed before its intermediate renderers are
// drawn leaves no entry.
std::vector<CameraRenderRecord> s_lastRender;

// The six planes (a, b, c, d with a x + b y + c z + d >= 0 inside) of a world-to-clip matrix
// in the GL clip convention.
void extractPlanes(const Matrix4x4f& m, Vector4f planes[6]) {
    // A clip-space point is inside when -w <= x <= w, and likewise for y and z. Adding row i to
    // row 3 gives the plane for w + x >= 0, subtracting it the one for w - x >= 0, so planes 0 and
    // 1 bound x, 2 and 3 bound y, 4 and 5 bound z. The planes are not normalised, so their values
    // serve for sign tests, not as distances.
    for (int i = 0; i < 3; ++i) {
        for (int s = 0; s < 2; ++s) {
            const float sign = s == 0 ? 1.0f : -1.0f;
            Vector4f& p = planes[i * 2 + s];
            for (int c = 0; c < 4; ++c) p[c] = m.Get(3, c) + sign * m.Get(i, c);
        }
    }
}

// Tests the box corner lying furthest along each plane's normal; if even that corner is outside
// one plane, the whole box is. For the plane (1, 0, 0, 5), a box centred at x = -6 with extent 2
// gives -1 + 2 = 1 and stays, while with extent 0.5 it gives -0.5 and is rejected. Distance and
// radius scale alike with the plane's length, so unnormalised planes work. A box near a frustum
// corner can pass without touching the frustum, which costs a draw but loses nothing visible.
bool intersectsFrustum(const AABB& box, const Vector4f planes[6]) {
    for (int i = 0; i < 6; ++i) {
        const Vector4f& p = planes[i];
        const float distance = p.x * box.center.x + p.y * box.center.y + p.z * box.center.z + p.w;
        const float radius = std::fabs(p.x) * box.extent.x + std::fabs(p.y) * box.extent.y + std::fabs(p.z) * box.extent.z;
        if (distance + radius < 0.0f) return false;
    }
    return true;
}

// The frustum test uses the whole box, the layer distance only its centre, so a large object can
// vanish by distance while part of it is still near.
bool sees(const Camera& camera, const AABB& bounds, int layer, const Vector4f planes[6]) {
    return intersectsFrustum(bounds, planes) && camera.IsWithinLayerCullDistance(layer, bounds.center);
}

// The first slot decides for the whole renderer, whatever its other materials ask for. An empty
// first slot counts as 2000, which puts the renderer among the opaque ones.
int queueOf(const Renderer& r) {
    const Material* m = r.GetMaterial(0);
    return m ? m->GetActualRenderQueue() : 2000;
}

// Needs a renderer that has a mesh and sits on a game object; CullSceneRenderers lets no others
// through.
void drawSceneRenderer(const Camera& camera, Renderer& r) {
    const Mesh* mesh = r.GetMesh();
    GfxDevice& device = GetGfxDevice();
    // Both states are created on the first call and then shared by later draws, so no state
    // objects are made per renderer.
    static const DeviceBlendState* const alphaBlend =
        GfxDevice::CreateBlendState(GfxBlendDesc::Make(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha));
    static const DeviceDepthState* const noDepthWrite = [] {
        GfxDepthDesc d;
        d.write = false;
        return GfxDevice::CreateDepthState(d);
    }();
    // The same 2500 limit splits the lists in RenderCameras. Change both together, or a renderer
    // would be drawn in one group with the other group's blending.
    const bool transparent = queueOf(r) >= 2500;
    device.SetBlendState(transparent ? alphaBlend : nullptr, 0.0f);
    device.SetDepthState(transparent ? noDepthWrite : nullptr);
    device.SetRasterState(nullptr);
    device.SetWorldMatrix(r.GetGameObject()->GetTransform().GetLocalToWorldMatrix());

    Shader* replacement = camera.GetReplacementShader();
    const std::string& tag = camera.GetReplacementTag();
    const int subMeshes = mesh->GetSubMeshCount();
    for (int slot = 0; slot < r.GetMaterialCount(); ++slot) {
        Material* material = r.GetMaterial(slot);
        if (!material) continue;
        // Slots beyond the last sub-mesh draw that sub-mesh again: with 2 sub-meshes and 3
        // materials, slots 0, 1 and 2 draw sub-meshes 0, 1 and 1. With fewer materials than
        // sub-meshes, the remaining sub-meshes are not drawn.
        const int subMesh = slot < subMeshes ? slot : subMeshes - 1;
        Shader* shader = material->GetShader();
        if (replacement) {
            // With a tag given, only materials whose value for it equals the replacement shader's
            // are drawn, and the others are left out altogether. An empty tag replaces the shader
            // of every material.
            if (!tag.empty() && material->GetTag(tag, false, "") != replacement->GetTag(tag, false, "")) continue;
            shader = replacement;
        }
        if (!shader) continue;
        for (int pass = 0; pass < shader->GetPassCount(); ++pass) {
            const ShaderPass* p = shader->GetPass(pass);
            // A pass the device refuses is skipped, and the shader's later passes are still tried.
            if (!device.SetShaderPass(*shader, pass, material->GetValues())) continue;
            if (r.HasPropertyBlock()) device.SetMaterialPropertyBlock(&r.GetPropertyBlock());
            mesh->DrawSubMesh(subMesh, p->channels, 0);
        }
    }
}

// The lighting of the built-in lit shaders: the render settings' ambient colour and the first
// directional and point lights (enabled, on active objects, in scene order), each with its
// colour times its intensity. Spot lights and lights past the first few light nothing here.
GfxSceneLights collectSceneLights() {
    GfxSceneLights lights;
    const ColorRGBAf& ambient = GetRenderSettings().m_AmbientLight;
    lights.ambient = ColorRGBAf(ambient.r, ambient.g, ambient.b, 1.0f);
    for (GameObject* object : GameObject::GetAll()) {
        if (lights.count == GfxSceneLights::kMaxSceneLights) break;
        if (!object->IsActiveInHierarchy()) continue;
        for (Component* c : object->GetComponents()) {
            const Light* light = dynamic_cast<const Light*>(c);
            // The count is checked here as well as in the outer loop because one object can carry
            // several lights, and writing past the limit would overrun the arrays.
            if (!light || !light->GetEnabled() || lights.count == GfxSceneLights::kMaxSceneLights) continue;
            const Transform& t = object->GetTransform();
            Vector4f position;
            if (light->GetType() == kLightDirectional) {
                // Stored as the direction towards the light, with w = 0 marking a direction and w
                // = 1 below a position. A light shining straight down, forward (0, -1, 0), is
                // stored as (0, 1, 0, 0).
                const Vector3f towards = NormalizeSafe(t.GetForward()) * -1.0f;
                position = Vector4f(towards.x, towards.y, towards.z, 0.0f);
            } else if (light->GetType() == kLightPoint) {
                const Vector3f p = t.GetPosition();
                position = Vector4f(p.x, p.y, p.z, 1.0f);
            } else {
                continue;
            }
            const ColorRGBAf& colour = light->GetColor();
            const float i = light->GetIntensity();
            lights.position[lights.count] = position;
            // Intensity scales the colour but not alpha: red 0.5 at intensity 2 becomes 1.0 while
            // alpha stays 1.
            lights.color[lights.count] = ColorRGBAf(colour.r * i, colour.g * i, colour.b * i, 1.0f);
            ++lights.count;
        }
    }
    return lights;
}

// What each camera's render starts from: the device reset to the camera's pixel viewport (the
// whole target when it renders into its image-filter texture), the target cleared as the
// camera's clear flags say, and the camera's matrices.
void beginCamera(const Camera& camera, const RenderTexture* filterTarget) {
    // The target must already be active, since the viewport and the clear apply to whatever the
    // device currently draws into.
    GfxDevice& device = GetGfxDevice();
    const Rectf r = camera.GetScreenViewportRect();
    device.ResetCameraState(filterTarget ? RectInt(0, 0, filterTarget->GetWidth(), filterTarget->GetHeight())
                                         : RectInt(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                                                   static_cast<int>(std::lround(r.width)),
                                                   static_cast<int>(std::lround(r.height))));
    int clear = 0;
    switch (camera.GetClearFlags()) {
        case kClearSkybox:  // no sky in the stand-in: the background colour
        case kClearSolidColor:
            clear = kGfxClearAll;
            break;
        case kClearDepthOnly:
            // Colour is kept, so this camera draws over the image already in the target.
            clear = kGfxClearDepth | kGfxClearStencil;
            break;
        default:
            break;
    }
    if (clear) device.Clear(clear, camera.GetBackgroundColor(), 1.0f, 0);
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
}

// The camera's own set-up again after drawing elsewhere (a shadow map): its target, viewport
// and matrices, nothing cleared.
void restoreCamera(int cameraID, RenderTexture* into) {
    // Looked up by id because the hook holding this callback may have destroyed the camera; then
    // nothing is restored.
    const Camera* camera = dynamic_cast<const Camera*>(Object::IDToPointer(cameraID));
    if (!camera) return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(into);
    const Rectf r = camera->GetScreenViewportRect();
    // A texture other than the camera's own target is its image-filter texture, which is used
    // whole. Otherwise the camera's viewport within its target applies, as in beginCamera.
    device.ResetCameraState(into && into != camera->GetTargetTexture()
                                ? RectInt(0, 0, into->GetWidth(), into->GetHeight())
                                : RectInt(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                                          static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))));
    device.SetProjectionMatrix(camera->GetProjectionMatrix());
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
}

// The bounds around every renderer of `ids`.
AABB boundsOf(const std::vector<int>& ids) {
    bool any = false;
    Vector3f lo, hi;
    for (int id : ids) {
        const Renderer* r = dynamic_cast<const Renderer*>(Object::IDToPointer(id));
        if (!r) continue;
        const AABB b = r->GetWorldAABB();
        const Vector3f bl = b.GetMin(), bh = b.GetMax();
        for (int a = 0; a < 3; ++a) {
            // The first renderer found sets both corners, so the starting values of lo and hi
            // never widen the box. Boxes spanning x 2 to 4 and 3 to 7 give 2 to 7, that is centre
            // 4.5 and extent 2.5.
            lo[a] = any ? std::min(lo[a], bl[a]) : bl[a];
            hi[a] = any ? std::max(hi[a], bh[a]) : bh[a];
        }
        any = true;
    }
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}


// The renderers of `ids` that still exist, drawn.
void drawRenderers(const Camera& camera, const std::vector<int>& ids) {
    for (int id : ids)
        if (Renderer* r = dynamic_cast<Renderer*>(Object::IDToPointer(id))) drawSceneRenderer(camera, *r);
}

// The lightmapped pass: its hook, then its renderers.
void drawLightmappedPass(Camera& camera, RenderTexture* into, const std::vector<int>& ids) {
    // Without lightmapped renderers the hook does not run either.
    if (ids.empty()) return;
    RenderTexture* release = nullptr;
    if (s_lightmappedHook) {
        LightmappedPass pass;
        pass.camera = &camera;
        pass.mainLight = FindMainDirectionalLight();
        // Needs both the light's own shadow setting and a quality level with shadows switched on.
        pass.mainLightHasShadows = pass.mainLight && pass.mainLight->GetShadows() != kShadowsNone &&
                                   GetQualitySettings().GetCurrent().shadows != 0;
        pass.bounds = boundsOf(ids);
        const int cameraID = camera.GetInstanceID();
        // Captures the id rather than the camera, so that calling it stays harmless after the
        // camera is destroyed.
        pass.restoreCameraSetup = [cameraID, into] { restoreCamera(cameraID, into); };
        release = s_lightmappedHook(pass);
    }
    // The hook may have destroyed the camera. The draw is then skipped, but the texture the hook
    // returned is still released below.
    if (Object::IDToPointer(camera.GetInstanceID())) drawRenderers(camera, ids);
    if (release) RenderTexture::ReleaseTemporary(release);
}

// The camera's texture for its image filters; null (and the camera draws straight into its
// target) when the pool cannot give one.
RenderTexture* filterTargetOf(const Camera& camera) {
    if (camera.GetImageFilters().IsEmpty()) return nullptr;
    const Rectf r = camera.GetScreenViewportRect();
    // Casting drops the fraction, so a viewport 0.4 pixels wide would give 0; the floor of 1 keeps
    // the texture size valid.
    const int w = std::max(1, static_cast<int>(r.width)), h = std::max(1, static_cast<int>(r.height));
    RenderTexture* t = RenderTexture::GetTemporary(w, h, 24, 0, 0, 1, GetImageFilterScale(camera));
    if (t) t->DiscardContents();
    return t;
}

}  // namespace

bool SceneHasOcclusionData() { return s_hasOcclusionData; }
void SetSceneHasOcclusionData(bool has) { s_hasOcclusionData = has; }

// Both paths keep the order in which the renderers were added, which is also the order
// RenderCameras draws them in.
void CullIntermediateRenderers(const Camera& camera, std::vector<IntermediateRenderer*>& visible) {
    visible.clear();
    const unsigned mask = camera.GetCullingMask();
    const std::vector<IntermediateRenderer*>& all = GetIntermediateRenderers().GetAll();

    // The system's change to the culling: a camera that draws the 2D layer's layer (and does
    // not take the occlusion path) sees every renderer of its layers without a frustum test.
    const bool occlusionPath = camera.GetUseOcclusionCulling() && s_hasOcclusionData;
    const int uiLayer = NameToLayer("UIElement");
    // The check for a negative layer comes first because shifting by a negative number is
    // undefined. This shortcut skips the per-layer cull distance along with the frustum test; the
    // layer mask still applies, so layer 5 needs bit 32 set in the mask.
    if (!occlusionPath && uiLayer >= 0 && (mask & (1u << uiLayer))) {
        for (IntermediateRenderer* r : all)
            if (mask & (1u << r->GetLayer())) visible.push_back(r);
        return;
    }

    Vector4f planes[6];
    extractPlanes(camera.GetWorldToClipMatrix(), planes);
    for (IntermediateRenderer* r : all) {
        if (!(mask & (1u << r->GetLayer()))) continue;
        if (sees(camera, r->GetWorldBounds(), r->GetLayer(), planes)) visible.push_back(r);
    }
}

// Layer and activity are tested once per object, before its components are searched. The mesh
// check is a guarantee drawSceneRenderer relies on, as it uses the mesh without testing it.
void CullSceneRenderers(const Camera& camera, std::vector<Renderer*>& visible) {
    visible.clear();
    const unsigned mask = camera.GetCullingMask();
    Vector4f planes[6];
    extractPlanes(camera.GetWorldToClipMatrix(), planes);
    for (GameObject* object : GameObject::GetAll()) {
        if (!(mask & (1u << object->GetLayer())) || !object->IsActiveInHierarchy()) continue;
        for (Component* c : object->GetComponents()) {
            Renderer* r = dynamic_cast<Renderer*>(c);
            if (!r || !r->GetEnabled() || !r->GetVisible() || !r->GetMesh()) continue;
            if (sees(camera, r->GetWorldAABB(), object->GetLayer(), planes)) visible.push_back(r);
        }
    }
}

void SetCameraRenderHook(CameraRenderHook hook) { s_cameraHook = hook; }
void SetLightmappedPassHook(LightmappedPassHook hook) { s_lightmappedHook = hook; }
void SetLitPassHook(LitPassHook hook) { s_litHook = hook; }

void RenderCameras() {
    std::vector<Camera*> cameras;
    for (GameObject* object : GameObject::GetAll()) {
        if (!object->IsActiveInHierarchy()) continue;
        for (Component* c : object->GetComponents()) {
            Camera* camera = dynamic_cast<Camera*>(c);
            if (camera && camera->GetEnabled()) cameras.push_back(camera);
        }
    }
    // Stable, so cameras of equal depth keep the order in which they were gathered.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->GetDepth() < b->GetDepth(); });

    // By instance id: an image filter's callback may destroy cameras and renderers.
    std::vector<int> cameraIDs;
    for (Camera* camera : cameras) cameraIDs.push_back(camera->GetInstanceID());

    s_lastRender.clear();
    std::vector<IntermediateRenderer*> visible;
    std::vector<Renderer*> sceneVisible;
    std::vector<int> opaque, lightmapped, transparent;
    GfxDevice& device = GetGfxDevice();
    // Collected once, before the loop, so all cameras of the frame share the same lights even if a
    // hook changes one midway.
    device.SetSceneLights(collectSceneLights());
    for (int cameraID : cameraIDs) {
        Camera* camera = dynamic_cast<Camera*>(Object::IDToPointer(cameraID));
        if (!camera) continue;
        Camera::SetCurrent(camera);
        RenderTexture* target = camera->GetTargetTexture();
        // Remembered by id because filter callbacks can destroy the target before the final copy
        // into it.
        const int targetID = target ? target->GetInstanceID() : 0;
        RenderTexture* filterTarget = filterTargetOf(*camera);
        RenderTexture* into = filterTarget ? filterTarget : target;
        // Skipped when the camera has no texture to draw into and the device has no valid target
        // of its own.
        if (into || device.GetRenderTarget().IsValid()) RenderTexture::SetActive(into);
        beginCamera(*camera, filterTarget);
        SetupCameraShaderConstants(*camera);
        SetupMainDirectionalLight(FindMainDirectionalLight(), 1.0f);
        // Runs before culling, so changes it makes to layers, the culling mask or renderers
        // already count for this camera.
        if (s_cameraHook) s_cameraHook(*camera);
        CullSceneRenderers(*camera, sceneVisible);
        // Stable, so renderers with equal queues stay in scene order. Queues 3000, 2000 and 2450
        // become 2000, 2450 and 3000, and the split below keeps that order within each list.
        std::stable_sort(sceneVisible.begin(), sceneVisible.end(),
                         [](const Renderer* a, const Renderer* b) { return queueOf(*a) < queueOf(*b); });
        const int sceneDrawn = static_cast<int>(sceneVisible.size());
        opaque.clear();
        lightmapped.clear();
        transparent.clear();
        // The queue is tested before the lightmap: a lightmapped renderer at queue 3000 goes with
        // the transparent ones, not into the lightmapped pass.
        for (Renderer* r : sceneVisible)
            (queueOf(*r) >= 2500 ? transparent : r->IsLightmapped() ? lightmapped : opaque).push_back(r->GetInstanceID());
        if (s_litHook) s_litHook();
        drawRenderers(*camera, opaque);
        drawLightmappedPass(*camera, into, lightmapped);
        // The lightmapped hook may have destroyed the camera, so the old pointer must not be used
        // before this lookup. Leaving early still has to give the temporary texture back.
        camera = dynamic_cast<Camera*>(Object::IDToPointer(cameraID));
        if (!camera) {
            if (filterTarget) RenderTexture::ReleaseTemporary(filterTarget);
            continue;
        }
        if (filterTarget && !camera->GetImageFilters().GetAfterOpaque().empty()) {
            // The returned texture takes the place of the one passed in, and it is the one to
            // release from here on.
            filterTarget = RunImageFilters(camera->GetImageFilters().GetAfterOpaque(), filterTarget, nullptr, false);
            camera = dynamic_cast<Camera*>(Object::IDToPointer(cameraID));
            if (!camera) {
                RenderTexture::ReleaseTemporary(filterTarget);
                continue;
            }
            // Back to drawing, into the filtered image; its depth is fresh.
            RenderTexture::SetActive(filterTarget);
            device.ResetCameraState(RectInt(0, 0, filterTarget->GetWidth(), filterTarget->GetHeight()));
            // Colour is left out of this clear, since it holds the filtered image.
            device.Clear(kGfxClearDepth | kGfxClearStencil, camera->GetBackgroundColor(), 1.0f, 0);
            device.SetProjectionMatrix(camera->GetProjectionMatrix());
            device.SetViewMatrix(camera->GetWorldToCameraMatrix());
        }
        drawRenderers(*camera, transparent);
        CullIntermediateRenderers(*camera, visible);
        for (IntermediateRenderer* r : visible) r->Render(0, nullptr);
        s_lastRender.push_back({camera, static_cast<int>(visible.size()), sceneDrawn});
        if (filterTarget) {
            // The target may have gone under an after-opaque filter: the device's own then.
            target = dynamic_cast<RenderTexture*>(Object::IDToPointer(targetID));
            // A copy, because a filter callback can destroy the camera and its filter list with it
            // while the filters run.
            const std::vector<ImageFilters::Entry> atEnd = camera->GetImageFilters().GetAtEnd();
            if (atEnd.empty()) {
                Blit(filterTarget, target);
                RenderTexture::ReleaseTemporary(filterTarget);
            } else {
                RenderTexture* left = RunImageFilters(atEnd, filterTarget, target, true);
                // The filters may hand back the target itself, which is not a temporary and must
                // not go to the pool.
                if (left != target) RenderTexture::ReleaseTemporary(left);
            }
        }
    }
    if (device.GetRenderTarget().IsValid()) RenderTexture::SetActive(nullptr);
    Camera::SetCurrent(nullptr);
    // Must follow the loop: each camera culls the same intermediate renderers anew, and the
    // visible list points straight at them.
    GetIntermediateRenderers().Clear();
}

const std::vector<CameraRenderRecord>& GetLastRenderRecord() { return s_lastRender; }

}  // namespace rt
