#pragma once
// A camera of the runtime's scene. It looks along its transform's +z; its view space is the
// GL one (looking down -z), so the world-to-camera matrix is the inverse of the transform's
// placement (without scale) with z negated. Its viewport is a rectangle normalised to its
// target: the render texture it draws into, or the screen; the pixel viewport follows the
// target's size. The aspect follows the pixel viewport until a script sets one.
//
// Points in the conversions: world points; viewport points (x, y from 0 to 1 across the
// normalised viewport, z the distance in front of the camera along its view); screen points
// (x, y in pixels of the target, z the same distance). A ray through a viewport or screen
// point starts on the near plane and runs towards the far plane, its direction of length 1.
//
// A camera draws the layers of its culling mask. A layer with a cull distance above 0 is
// drawn only up to that distance: along the view, or from the camera's position when the
// culling is spherical. Main thread only.
#include <string>

#include "platform/runtime/math/Matrix4x4f.h"
#include "platform/runtime/math/Ray.h"
#include "platform/runtime/math/Rectf.h"
#include "platform/runtime/behaviour/Behaviour.h"
#include "platform/runtime/imagefilter/ImageFilters.h"

namespace rt {

enum RenderingPath { kRenderingPathVertexLit = 0, kRenderingPathForward = 1, kRenderingPathDeferred = 2 };

enum CameraClearFlags {
    kClearSkybox = 1,
    kClearSolidColor = 2,
    kClearDepthOnly = 3,
    kClearNothing = 4,
};

class RenderTexture;
class Shader;

class Camera : public Behaviour {
public:
    Camera();

    // The main camera: the first enabled camera, on an object active in its hierarchy, whose
    // object carries the tag "MainCamera"; null when there is none.
    static Camera* FindMain();
    // The camera the runtime is rendering with; null outside a camera's render.
    static Camera* GetCurrent();
    static void SetCurrent(Camera* camera);

    int GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(int flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackgroundColor = color; }
    unsigned GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(unsigned mask) { m_CullingMask = mask; }
    unsigned GetEventMask() const { return m_EventMask; }
    void SetEventMask(unsigned mask) { m_EventMask = mask; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool ortho) { m_Orthographic = ortho; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }
    // Vertical field of view in degrees.
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float degrees) { m_FieldOfView = degrees; }
    float GetNear() const { return m_NearClip; }
    void SetNear(float n) { m_NearClip = n; }
    float GetFar() const { return m_FarClip; }
    void SetFar(float f) { m_FarClip = f; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    // -1: the player's setting.
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    // The path the camera renders with: its own, or the player's (the forward path, 1).
    int GetActualRenderingPath() const { return m_RenderingPath >= 0 ? m_RenderingPath : kRenderingPathForward; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewport; }
    void SetNormalizedViewportRect(const Rectf& rect) { m_NormalizedViewport = rect; }

    // The render texture the camera draws into; null for the screen (or a texture destroyed
    // since).
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    // The size in pixels of what the camera draws into.
    float GetTargetWidth() const;
    float GetTargetHeight() const;

    // The viewport in pixels of the target; setting it sets the normalised viewport.
    Rectf GetScreenViewportRect() const;
    void SetScreenViewportRect(const Rectf& pixels);
    // Width over height: the one set, else the pixel viewport's (1 for an empty one).
    float GetAspect() const;
    void SetAspect(float aspect);

    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetGamma() const { return m_Gamma; }
    void SetGamma(bool gamma) { m_Gamma = gamma; }

    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    // 32 distances, one per layer; 0 means the far plane.
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    // Whether a point on `layer` lies within the layer's cull distance.
    bool IsWithinLayerCullDistance(int layer, const Vector3f& worldPoint) const;

    // Renders the renderers whose shader tag `tag` matches the replacement shader's with
    // that shader instead (all renderers for an empty tag); null goes back to their own.
    void SetReplacementShader(Shader* shader, const std::string& tag);
    Shader* GetReplacementShader() const;
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }

    Vector3f WorldToViewportPoint(const Vector3f& p) const;
    Vector3f WorldToScreenPoint(const Vector3f& p) const;
    Vector3f ViewportToWorldPoint(const Vector3f& v) const;
    Vector3f ScreenToWorldPoint(const Vector3f& s) const;
    Vector3f ScreenToViewportPoint(const Vector3f& s) const;
    Vector3f ViewportToScreenPoint(const Vector3f& v) const;
    Ray ViewportPointToRay(const Vector2f& v) const;
    Ray ScreenPointToRay(const Vector2f& s) const;

    Matrix4x4f GetProjectionMatrix() const;
    Matrix4x4f GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    // Projection x world-to-camera.
    Matrix4x4f GetWorldToClipMatrix() const { return GetProjectionMatrix() * GetWorldToCameraMatrix(); }

    // The components that filter the camera's image (imagefilter/ImageFilters.h); a clone
    // starts without any (its components add theirs when they start running).
    void AddImageFilter(const ImageFilter& filter) { m_ImageFilters.Add(filter); }
    void RemoveImageFilter(const Behaviour* component, ImageFilterCallback callback) {
        m_ImageFilters.Remove(component, callback);
    }
    const ImageFilters& GetImageFilters() const { return m_ImageFilters; }

    void CopyPropertiesFrom(const Component& source) override;

private:
    ImageFilters m_ImageFilters;
    int m_ClearFlags = kClearSkybox;
    ColorRGBAf m_BackgroundColor = ColorRGBAf(0.19f, 0.3f, 0.47f, 0.0f);
    unsigned m_CullingMask = 0xFFFFFFFFu;
    unsigned m_EventMask = 0xFFFFFFFFu;
    int m_TransparencySortMode = 0;
    float m_Aspect = 1.0f;
    bool m_ImplicitAspect = true;
    int m_TargetTexture = 0;  // instance id
    bool m_HDR = false;
    bool m_Gamma = true;
    bool m_LayerCullSpherical = false;
    float m_LayerCullDistances[32];
    int m_ReplacementShader = 0;  // instance id
    std::string m_ReplacementTag;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_FieldOfView = 60.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_Depth = 0.0f;
    int m_RenderingPath = -1;
    bool m_OcclusionCulling = true;
    Rectf m_NormalizedViewport = Rectf(0, 0, 1, 1);
};

}  // namespace rt
