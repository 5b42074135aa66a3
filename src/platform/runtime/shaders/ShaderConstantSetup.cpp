/*
 * Turns the camera and the main light into built-in shader vectors, written through the graphics
 * device. After its own rows, each setup step calls an optional hook with the values it used, so
 * the system can fill further rows. FindMainDirectionalLight picks the light that
 * SetupMainDirectionalLight is meant to take, null included.
 */
#include "platform/runtime/shaders/ShaderConstantSetup.h"

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"

namespace rt {

namespace {
CameraConstantsHook s_camera = nullptr;
LightColorHook s_lightColor = nullptr;
DirectionalLightHook s_directional = nullptr;

float reciprocal(float v) { return v == 0.0f ? 0.0f : 1.0f / v; }
}  // namespace

void SetCameraConstantsHook(CameraConstantsHook hook) { s_camera = hook; }
void SetLightColorHook(LightColorHook hook) { s_lightColor = hook; }
void SetDirectionalLightHook(DirectionalLightHook hook) { s_directional = hook; }

void SetupCameraShaderConstants(const Camera& camera) {
    GfxDevice& device = GetGfxDevice();
    const float nearPlane = camera.GetNear(), farPlane = camera.GetFar();
    // A camera without an object keeps the default vector as its eye position.
    Vector3f eye;
    if (camera.GetGameObject()) eye = camera.GetGameObject()->GetTransform().GetPosition();
    device.SetBuiltinVectorParam(kShaderVecWorldSpaceCameraPos, Vector4f(eye.x, eye.y, eye.z, 1.0f));
    // A far plane of 1000 gives 0.001 in the last component; a far plane of 0 gives 0.
    device.SetBuiltinVectorParam(kShaderVecProjectionParams, Vector4f(1.0f, nearPlane, farPlane, reciprocal(farPlane)));
    if (s_camera) s_camera(nearPlane, farPlane);
}

ColorRGBAf GetLightFinalColor(const Light& light) {
    const ColorRGBAf& c = light.GetColor();
    const float i = light.GetIntensity();
    // The colour channels are squared but alpha is not: a channel of 0.5 at intensity 2 gives 0.5,
    // an alpha of 0.5 gives 1.
    return ColorRGBAf(c.r * c.r * i, c.g * c.g * i, c.b * c.b * i, c.a * i);
}

void SetupLightColor(const Light& light, float factor) {
    const ColorRGBAf c = GetLightFinalColor(light);
    GetGfxDevice().SetBuiltinVectorParam(kShaderVecLightColor0Main,
                                         Vector4f(c.r * factor, c.g * factor, c.b * factor, c.a * factor));
    // The hook gets the colour without the factor, unlike the row above.
    if (s_lightColor) s_lightColor(c);
}

const Light* FindMainDirectionalLight() {
    const Light* best = nullptr;
    for (GameObject* object : GameObject::GetAll()) {
        if (!object->IsActiveInHierarchy()) continue;
        for (Component* c : object->GetComponents()) {
            const Light* light = dynamic_cast<const Light*>(c);
            if (!light || !light->GetEnabled() || light->GetType() != kLightDirectional) continue;
            // The strict comparison keeps the first of equally bright lights.
            if (!best || light->GetIntensity() > best->GetIntensity()) best = light;
        }
    }
    return best;
}

void SetupMainDirectionalLight(const Light* light, float factor) {
    GfxDevice& device = GetGfxDevice();
    if (!light || !light->GetGameObject()) {
        // Without a light only the colour goes to zero; the direction row keeps its last value and
        // no hook runs.
        device.SetBuiltinVectorParam(kShaderVecLightColor0Main, Vector4f());
        return;
    }
    // The light shines along its own +z, so the rotated -z points towards it; w = 0 marks a
    // direction, not a point.
    const Vector3f towards = RotateVectorByQuat(light->GetGameObject()->GetTransform().GetRotation(), Vector3f(0, 0, -1));
    const Vector4f position(towards.x, towards.y, towards.z, 0.0f);
    device.SetBuiltinVectorParam(kShaderVecWorldSpaceLightPos0, position);
    if (s_directional) s_directional(position);
    SetupLightColor(*light, factor);
}

}  // namespace rt
