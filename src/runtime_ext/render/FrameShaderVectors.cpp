/*
 * Computes camera and sun vectors and writes them to the graphics device's built-in parameters;
 * the Compute functions touch no device state.
 */
#include "runtime_ext/render/FrameShaderVectors.h"

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"

namespace {
// Zero is tested first so that no infinity reaches the shaders.
float reciprocal(float v) { return v == 0.0f ? 0.0f : 1.0f / v; }
}  // namespace

rt::Vector4f ComputeCameraInfo(float nearPlane, float farPlane) {
    // Far's reciprocal comes before near's: planes 0.5 and 100 give (0.5, 100, 0.01, 2).
    return rt::Vector4f(nearPlane, farPlane, reciprocal(farPlane), reciprocal(nearPlane));
}

rt::Vector4f ComputeSunColor(const rt::ColorRGBAf& c) {
    const float k = 3.14f;
    // Alpha is scaled too: 1 becomes 3.14.
    return rt::Vector4f(c.r * k, c.g * k, c.b * k, c.a * k);
}

void WriteCameraInfo(float nearPlane, float farPlane) {
    rt::GetGfxDevice().SetBuiltinVectorParam(rt::kShaderVecCameraInfo, ComputeCameraInfo(nearPlane, farPlane));
}

void WriteSunColor(const rt::ColorRGBAf& finalColor) {
    rt::GetGfxDevice().SetBuiltinVectorParam(rt::kShaderVecSunColor, ComputeSunColor(finalColor));
}

void WriteSunDirection(const rt::Vector4f& towardsLight) {
    rt::GetGfxDevice().SetBuiltinVectorParam(rt::kShaderVecSunDirection, towardsLight);
}
