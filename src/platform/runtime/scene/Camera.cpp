/*
 * Converts points between world, viewport and screen space, and holds the settings a camera draws
 * with. The conversions build on each other: screen points pass through the pixel viewport to
 * viewport points, and those through the projection and view matrices to the world. The matrices
 * are rebuilt on each call from the current transform, target size and lens settings, so nothing
 * has to be invalidated when one of these changes. Textures, shaders and the current camera are
 * held as instance ids and looked up at each use.
 */
#include "platform/runtime/scene/Camera.h"

#include <cmath>
#include <cstring>

#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/GameObject.h"

namespace rt {

namespace {
// 0 stands for no current camera. An id is kept so that no pointer is left dangling if the camera
// is destroyed.
int s_currentCamera = 0;  // instance id

// The point (x, y, z, 1) through a full matrix, divided by w (when w is not ~0).
Vector3f project(const Matrix4x4f& m, const Vector3f& p) {
    const Vector4f c = m.Multiply(Vector4f(p.x, p.y, p.z, 1.0f));
    // Dividing by 1 instead keeps a point with w near 0 from producing infinities.
    const float w = std::fabs(c.w) > 1e-20f ? c.w : 1.0f;
    return Vector3f(c.x / w, c.y / w, c.z / w);
}
}  // namespace

// The array has no initialiser in the class, so it is cleared here; 0 leaves a layer without a
// limit of its own.
Camera::Camera() : Behaviour(kClassCamera) { std::memset(m_LayerCullDistances, 0, sizeof(m_LayerCullDistances)); }

Camera* Camera::GetCurrent() { return dynamic_cast<Camera*>(Object::IDToPointer(s_currentCamera)); }
void Camera::SetCurrent(Camera* camera) { s_currentCamera = camera ? camera->GetInstanceID() : 0; }

// Searches the objects anew on each call. A tagged object whose camera is missing or disabled does
// not end the search.
Camera* Camera::FindMain() {
    for (GameObject* object : GameObject::GetAll()) {
        if (object->GetTag() != "MainCamera" || !object->IsActiveInHierarchy()) continue;
        Camera* camera = object->QueryComponent<Camera>();
        if (camera && camera->GetEnabled()) return camera;
    }
    return nullptr;
}

RenderTexture* Camera::GetTargetTexture() const {
    return dynamic_cast<RenderTexture*>(Object::IDToPointer(m_TargetTexture));
}

void Camera::SetTargetTexture(RenderTexture* texture) { m_TargetTexture = texture ? texture->GetInstanceID() : 0; }

float Camera::GetTargetWidth() const {
    if (const RenderTexture* t = GetTargetTexture()) return static_cast<float>(t->GetWidth());
    return static_cast<float>(GetScreenManager().GetWidth());
}

float Camera::GetTargetHeight() const {
    if (const RenderTexture* t = GetTargetTexture()) return static_cast<float>(t->GetHeight());
    return static_cast<float>(GetScreenManager().GetHeight());
}

// A normalised viewport of (0.5, 0, 0.5, 1) on a 1280 x 720 target gives (640, 0, 640, 720).
Rectf Camera::GetScreenViewportRect() const {
    const float w = GetTargetWidth(), h = GetTargetHeight();
    return Rectf(m_NormalizedViewport.x * w, m_NormalizedViewport.y * h, m_NormalizedViewport.width * w,
                 m_NormalizedViewport.height * h);
}

void Camera::SetScreenViewportRect(const Rectf& pixels) {
    const float w = GetTargetWidth(), h = GetTargetHeight();
    if (w <= 0.0f || h <= 0.0f) return;  // no target size to measure against
    m_NormalizedViewport = Rectf(pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h);
}

float Camera::GetAspect() const {
    // SetAspect turns the implicit aspect off; in this class only copying from a camera that still
    // has it on brings it back.
    if (!m_ImplicitAspect) return m_Aspect;
    const Rectf r = GetScreenViewportRect();
    return (r.width > 0.0f && r.height > 0.0f) ? r.width / r.height : 1.0f;
}

void Camera::SetAspect(float aspect) {
    m_Aspect = aspect;
    m_ImplicitAspect = false;
}

// The caller must supply 32 floats: the parameter is really a pointer, so a shorter array would be
// read past its end.
void Camera::SetLayerCullDistances(const float distances[32]) {
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

bool Camera::IsWithinLayerCullDistance(int layer, const Vector3f& worldPoint) const {
    // The range test must come before the array is indexed. Without a limit or a game object to
    // measure from, the point counts as within.
    if (layer < 0 || layer > 31 || m_LayerCullDistances[layer] <= 0.0f || !GetGameObject()) return true;
    const Transform& t = GetGameObject()->GetTransform();
    const Vector3f offset = worldPoint - t.GetPosition();
    // Along the view the distance is signed, so a point behind the camera gives a negative value
    // and passes any limit.
    const float distance = m_LayerCullSpherical ? Magnitude(offset) : Dot(offset, t.GetForward());
    return distance <= m_LayerCullDistances[layer];
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag) {
    m_ReplacementShader = shader ? shader->GetInstanceID() : 0;
    // The tag is dropped with the shader, so no old tag outlives a cleared replacement.
    m_ReplacementTag = shader ? tag : std::string();
}

Shader* Camera::GetReplacementShader() const { return dynamic_cast<Shader*>(Object::IDToPointer(m_ReplacementShader)); }

Vector3f Camera::WorldToViewportPoint(const Vector3f& p) const {
    const Matrix4x4f view = GetWorldToCameraMatrix();
    const Vector3f ndc = project(GetProjectionMatrix() * view, p);
    // Maps -1..1 to 0..1, so the centre lands at 0.5. View space looks down -z, hence the negated
    // z for the distance in front.
    return Vector3f((ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, -view.MultiplyPoint3(p).z);
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

Vector3f Camera::ViewportToWorldPoint(const Vector3f& v) const {
    Matrix4x4f clipToCamera;
    GetProjectionMatrix().Invert(clipToCamera);
    const float x = v.x * 2.0f - 1.0f, y = v.y * 2.0f - 1.0f;
    // The line through the point from the near plane to the far plane, in camera space; the
    // distance in front of the camera runs linearly along it.
    const Vector3f nearPoint = project(clipToCamera, Vector3f(x, y, -1.0f));
    // Clip z runs from -1 at the near plane to 1 at the far plane.
    const Vector3f farPoint = project(clipToCamera, Vector3f(x, y, 1.0f));
    const float nearDepth = -nearPoint.z, farDepth = -farPoint.z;
    // With planes at 0.3 and 1000, a v.z of 0.3 gives t = 0 and 1000 gives t = 1; depths outside
    // them extrapolate along the line.
    const float t = std::fabs(farDepth - nearDepth) > 1e-20f ? (v.z - nearDepth) / (farDepth - nearDepth) : 0.0f;
    return GetCameraToWorldMatrix().MultiplyPoint3(nearPoint + (farPoint - nearPoint) * t);
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Vector3f Camera::ScreenToViewportPoint(const Vector3f& s) const {
    const Rectf r = GetScreenViewportRect();
    // An empty viewport gives 0 on that axis instead of dividing by zero.
    return Vector3f(r.width != 0.0f ? (s.x - r.x) / r.width : 0.0f, r.height != 0.0f ? (s.y - r.y) / r.height : 0.0f,
                    s.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& v) const {
    const Rectf r = GetScreenViewportRect();
    return Vector3f(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Ray Camera::ViewportPointToRay(const Vector2f& v) const {
    const Vector3f origin = ViewportToWorldPoint(Vector3f(v.x, v.y, m_NearClip));
    const Vector3f end = ViewportToWorldPoint(Vector3f(v.x, v.y, m_FarClip));
    return Ray(origin, NormalizeSafe(end - origin));
}

Ray Camera::ScreenPointToRay(const Vector2f& s) const {
    // The z passed here has no effect, because ViewportPointToRay uses the clip distances as its
    // depths.
    const Vector3f v = ScreenToViewportPoint(Vector3f(s.x, s.y, 0.0f));
    return ViewportPointToRay(Vector2f(v.x, v.y));
}

Matrix4x4f Camera::GetProjectionMatrix() const {
    Matrix4x4f m;
    const float aspect = GetAspect();
    if (m_Orthographic) {
        // The size is half the height: 5 with an aspect of 2 spans -10 to 10 across and -5 to 5
        // up.
        m.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize, m_OrthographicSize,
                   m_NearClip, m_FarClip);
    } else {
        m.SetPerspective(m_FieldOfView, aspect, m_NearClip, m_FarClip);
    }
    return m;
}

Matrix4x4f Camera::GetWorldToCameraMatrix() const {
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    // Without a game object the camera acts as if at the origin looking along +z: (0, 0, 5)
    // becomes (0, 0, -5).
    if (!GetGameObject()) return flip;
    Matrix4x4f worldToLocal;
    GetGameObject()->GetTransform().GetLocalToWorldMatrixNoScale().Invert(worldToLocal);
    // The flip has to be applied last, on the camera's local z; the other order would mirror the
    // world's z instead.
    return flip * worldToLocal;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const {
    Matrix4x4f out;
    GetWorldToCameraMatrix().Invert(out);
    return out;
}

// Copies field by field, so a new setting must be added here or clones keep its default.
void Camera::CopyPropertiesFrom(const Component& source) {
    Behaviour::CopyPropertiesFrom(source);
    const Camera* c = dynamic_cast<const Camera*>(&source);
    if (!c) return;
    m_ClearFlags = c->m_ClearFlags;
    m_BackgroundColor = c->m_BackgroundColor;
    m_CullingMask = c->m_CullingMask;
    m_Orthographic = c->m_Orthographic;
    m_OrthographicSize = c->m_OrthographicSize;
    m_FieldOfView = c->m_FieldOfView;
    m_NearClip = c->m_NearClip;
    m_FarClip = c->m_FarClip;
    m_Depth = c->m_Depth;
    m_RenderingPath = c->m_RenderingPath;
    m_OcclusionCulling = c->m_OcclusionCulling;
    m_NormalizedViewport = c->m_NormalizedViewport;
    m_EventMask = c->m_EventMask;
    m_TransparencySortMode = c->m_TransparencySortMode;
    m_Aspect = c->m_Aspect;
    m_ImplicitAspect = c->m_ImplicitAspect;
    // Copies the id, so both cameras draw into the same texture.
    m_TargetTexture = c->m_TargetTexture;
    m_HDR = c->m_HDR;
    m_Gamma = c->m_Gamma;
    m_LayerCullSpherical = c->m_LayerCullSpherical;
    std::memcpy(m_LayerCullDistances, c->m_LayerCullDistances, sizeof(m_LayerCullDistances));
    m_ReplacementShader = c->m_ReplacementShader;
    m_ReplacementTag = c->m_ReplacementTag;
}

}  // namespace rt
