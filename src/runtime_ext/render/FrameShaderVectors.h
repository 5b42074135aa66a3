#pragma once
// The system's per-frame built-in vectors, written where the runtime writes its own (see
// platform/runtime/shaders/ShaderConstantSetup.h for the calls a render step makes):
// - "_CameraInfo" = (near, far, 1 / far, 1 / near) beside the camera's "_ProjectionParams"
//   (a clip distance of 0 gives 0 for its reciprocal);
// - "SunColor" = a light's final colour times 3.14 (single precision, all four components,
//   whatever factor "_LightColor0" got) beside "_LightColor0";
// - "SunDirection" = the main directional light's "_WorldSpaceLightPos0".
// Without a main directional light both sun rows keep their values. Main thread only.
#include "platform/runtime/math/Vector.h"

rt::Vector4f ComputeCameraInfo(float nearPlane, float farPlane);
rt::Vector4f ComputeSunColor(const rt::ColorRGBAf& finalColor);

// The hooks the runtime's set-up calls.
void WriteCameraInfo(float nearPlane, float farPlane);
void WriteSunColor(const rt::ColorRGBAf& finalColor);
void WriteSunDirection(const rt::Vector4f& towardsLight);
