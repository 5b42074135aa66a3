#pragma once
// The render code's writes of per-camera and per-light built-in vectors, with the points where
// the system adds its own rows:
// - a camera's shader constants: "_WorldSpaceCameraPos" and "_ProjectionParams" = (1, near,
//   far, 1 / far) from the clip distances its projection uses, then the camera hook;
// - a light's colour: "_LightColor0" = its final colour times the caller's factor, the final
//   colour of m_Color (r, g, b, a) and intensity i being (r² i, g² i, b² i, a i), then the
//   light-colour hook with the final colour;
// - the main directional light of a forward base pass: "_WorldSpaceLightPos0" = the direction
//   towards the light (its rotation applied to (0, 0, -1)) with w = 0, then the directional
//   hook, then the light's colour; with no such light "_LightColor0" becomes zero and nothing
//   else is written.
// Everything goes to the installed device. A reciprocal of a clip distance of 0 is written as 0.
// Main thread only.
#include "platform/runtime/math/Vector.h"

namespace rt {

class Camera;
class Light;

typedef void (*CameraConstantsHook)(float nearPlane, float farPlane);
typedef void (*LightColorHook)(const ColorRGBAf& finalColor);
typedef void (*DirectionalLightHook)(const Vector4f& towardsLight);
// Null removes a hook.
void SetCameraConstantsHook(CameraConstantsHook hook);
void SetLightColorHook(LightColorHook hook);
void SetDirectionalLightHook(DirectionalLightHook hook);

void SetupCameraShaderConstants(const Camera& camera);

ColorRGBAf GetLightFinalColor(const Light& light);
void SetupLightColor(const Light& light, float factor);

// The enabled directional light on an active object with the highest intensity (the first
// of equals in scene order); null when there is none.
const Light* FindMainDirectionalLight();
void SetupMainDirectionalLight(const Light* light, float factor);

}  // namespace rt
