#pragma once
// A camera of the runtime's scene. It looks along its transform's +z; its view space is the
// GL one (looking down -z), so the world-to-camera matrix is the inverse of the transform's
// placement (without scale) with z negated. Its viewport is a rectangle normalised to the
// screen; the pixel viewport follows the screen size. Main thread only.
#include "platform/runtime/math/Matrix4x4f.h"
#include "platform/runtime/math/Rectf.h"
#include "platform/runtime/scene/Behaviour.h"

namespace rt {

enum CameraClearFlags {
    kClearSkybox = 1,
    kClearSolidColor = 2,
    kClearDepthOnly = 3,
    kClearNothing = 4,
};

class Camera : public Behaviour {
public:
    Camera() : Behaviour(kClassCamera) {}

    // The main camera: the first enabled camera, on an object active in its hierarchy, whose
    // object carries the tag "MainCamera"; null when there is none.
    static Camera* FindMain();

    int GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(int flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackgroundColor = color; }
    unsigned GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(unsigned mask) { m_CullingMask = mask; }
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
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewport; }
    void SetNormalizedViewportRect(const Rectf& rect) { m_NormalizedViewport = rect; }

    // The viewport in pixels of the current screen.
    Rectf GetScreenViewportRect() const;
    // Pixel width over height of the viewport (1 for an empty one).
    float GetAspect() const;

    Matrix4x4f GetProjectionMatrix() const;
    Matrix4x4f GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    // Projection x world-to-camera.
    Matrix4x4f GetWorldToClipMatrix() const { return GetProjectionMatrix() * GetWorldToCameraMatrix(); }

    void CopyPropertiesFrom(const Component& source) override;

private:
    int m_ClearFlags = kClearSkybox;
    ColorRGBAf m_BackgroundColor = ColorRGBAf(0.19f, 0.3f, 0.47f, 0.0f);
    unsigned m_CullingMask = 0xFFFFFFFFu;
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
