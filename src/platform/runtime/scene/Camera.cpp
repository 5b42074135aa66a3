#include "platform/runtime/scene/Camera.h"

#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/GameObject.h"

namespace rt {

Camera* Camera::FindMain() {
    for (GameObject* object : GameObject::GetAll()) {
        if (object->GetTag() != "MainCamera" || !object->IsActiveInHierarchy()) continue;
        Camera* camera = object->QueryComponent<Camera>();
        if (camera && camera->GetEnabled()) return camera;
    }
    return nullptr;
}

Rectf Camera::GetScreenViewportRect() const {
    const ScreenManager& screen = GetScreenManager();
    const float w = static_cast<float>(screen.GetWidth()), h = static_cast<float>(screen.GetHeight());
    return Rectf(m_NormalizedViewport.x * w, m_NormalizedViewport.y * h, m_NormalizedViewport.width * w,
                 m_NormalizedViewport.height * h);
}

float Camera::GetAspect() const {
    const Rectf r = GetScreenViewportRect();
    return (r.width > 0.0f && r.height > 0.0f) ? r.width / r.height : 1.0f;
}

Matrix4x4f Camera::GetProjectionMatrix() const {
    Matrix4x4f m;
    const float aspect = GetAspect();
    if (m_Orthographic) {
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
    if (!GetGameObject()) return flip;
    Matrix4x4f worldToLocal;
    GetGameObject()->GetTransform().GetLocalToWorldMatrixNoScale().Invert(worldToLocal);
    return flip * worldToLocal;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const {
    Matrix4x4f out;
    GetWorldToCameraMatrix().Invert(out);
    return out;
}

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
}

}  // namespace rt
