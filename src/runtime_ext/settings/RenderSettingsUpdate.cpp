/*
 * Turns the stored fog, ambient and environment settings into the vectors and the texture that
 * shaders read. The fog fields are first reduced to one record, then the fog type picks the branch
 * that writes the fog rows, while the ambient, legacy fog colour and environment values are
 * written in every case. The settings are output as well as input: two of the branches write into
 * them, so the next update starts from the changed values.
 */
#include "runtime_ext/settings/RenderSettingsUpdate.h"

#include <cmath>

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/settings/RenderSettings.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"

namespace {

enum : int { kFogTypeRuntime = 0, kFogTypeLayered = 3, kFogModeLinear = 1 };

// The environment map, or the runtime's all-zero 4 x 4 texture when the reference is empty or
// does not resolve.
void bindEnvironmentTexture(const rt::RenderSettings& s) {
    static const int envTex = rt::PropertyToID("EnvTex");
    const rt::Texture2D* cube = s.m_CubeMap.Get();
    const rt::Texture2D* t = cube ? cube : rt::Texture2D::GetBlackTexture();
    rt::GetGlobalShaderProperties().AddTexture(envTex, t->GetDimension(), t->GetTextureID());
}

}  // namespace

rt::Vector4f SquaredColor(const rt::ColorRGBAf& c) { return rt::Vector4f(c.r * c.r, c.g * c.g, c.b * c.b, c.a); }

// Halved after squaring: a channel of 0.8 gives 0.64 and then 0.32, while an alpha of 0.8 gives
// 0.4.
rt::ColorRGBAf DeviceAmbientOf(const rt::ColorRGBAf& a) {
    return rt::ColorRGBAf(a.r * a.r * 0.5f, a.g * a.g * 0.5f, a.b * a.b * 0.5f, a.a * 0.5f);
}

// The off record is complete, so ComputeFogParams needs no test of its own: density 0 gives x and
// y of 0, and the span of 10000 gives z = -0.0001 and w = 2.
FogInputs ReadFogInputs(const rt::RenderSettings& s) {
    if (s.m_Fog && s.m_FogMode != 0) return FogInputs{true, s.m_FogDensity, s.m_LinearFogStart, s.m_LinearFogEnd, s.m_FogMode};
    return FogInputs{false, 0.0f, 10000.0f, 20000.0f, kFogModeLinear};
}

// In linear mode z * distance + w falls from 1 at start to 0 at end. For 20 to 120, z is -0.01 and
// w is 1.2. The span test prevents a division by zero when both ends are equal, yet lets a
// reversed range through.
rt::Vector4f ComputeFogParams(const FogInputs& fog) {
    float z = 0.0f, w = 0.0f;
    if (fog.mode == kFogModeLinear) {
        const float diff = fog.end - fog.start;
        if (std::fabs(diff) > 0.0001f) {
            z = -1.0f / diff;
            w = fog.end / diff;
        }
    }
    return rt::Vector4f(fog.density * 1.2011224f, fog.density * 1.4426950f, z, w);
}

void ApplyRenderSettingsUpdate(rt::RenderSettings& s) {
    rt::GfxDevice& device = rt::GetGfxDevice();
    const FogInputs fog = ReadFogInputs(s);
    device.SetBuiltinVectorParam(rt::kShaderVecAmbientColor, SquaredColor(s.m_AmbientLight));
    device.SetBuiltinVectorParam(rt::kShaderVecFogColorLegacy, SquaredColor(s.m_FogColor));

    if (s.m_FogType == kFogTypeRuntime) {
        device.SetBuiltinVectorParam(rt::kShaderVecFogParams, ComputeFogParams(fog));
    } else if (s.m_FogType == kFogTypeLayered) {
        if (fog.on) {
            // A reference, so the sign changes land in the stored settings. A y of -30 is stored
            // as 30 and sent as 0.03; a z of 2 is stored as -2 and sent as -0.002.
            rt::Vector4f& info = s.m_FogInfo;
            if (info.y < 0.0f) info.y = -info.y;
            if (info.z > 0.0f) info.z = -info.z;
            device.SetBuiltinVectorParam(rt::kShaderVecFogInfo,
                                         rt::Vector4f(info.x, info.y * 0.001f, info.z * 0.001f, info.w));
            device.SetBuiltinVectorParam(rt::kShaderVecFogColor, SquaredColor(s.m_FogColor));
            device.SetBuiltinVectorParam(rt::kShaderVecFogColor2, SquaredColor(s.m_FogColor2));
            device.SetBuiltinVectorParam(rt::kShaderVecFogColor3, SquaredColor(s.m_FogColor3));
        } else {
            device.SetBuiltinVectorParam(rt::kShaderVecFogInfo, rt::Vector4f(40000.0f, 40000.0f, 1.0f, 1.0f));
        }
    } else if (fog.on) {
        // Any other fog type is taken over into the layered fog's fields.
        const float start = fog.start < 1.0f ? 15.0f : fog.start;
        // The stored y and z are a thousand times those sent below, the same scale the layered
        // branch uses, so both sets must change together. m_FogType is left alone, so each later
        // update with fog on takes this branch again and overwrites these fields.
        s.m_FogInfo = rt::Vector4f(start, 30.0f, -2.0f, 0.9f);
        s.m_FogColor2 = s.m_FogColor;
        s.m_FogColor3 = s.m_FogColor;
        const rt::Vector4f colour = SquaredColor(s.m_FogColor);
        device.SetBuiltinVectorParam(rt::kShaderVecFogInfo, rt::Vector4f(start, 0.03f, -0.002f, 0.9f));
        device.SetBuiltinVectorParam(rt::kShaderVecHeightFogInfo, s.m_HeightFogInfo);
        device.SetBuiltinVectorParam(rt::kShaderVecFogColor, colour);
        device.SetBuiltinVectorParam(rt::kShaderVecFogColor2, colour);
        device.SetBuiltinVectorParam(rt::kShaderVecFogColor3, colour);
    } else {
        device.SetBuiltinVectorParam(rt::kShaderVecFogInfo, rt::Vector4f(0.0f, 40000.0f, 1.0f, 1.0f));
        device.SetBuiltinVectorParam(rt::kShaderVecHeightFogInfo, rt::Vector4f(0.0f, 0.5f, 0.005f, 20000.0f));
    }

    device.SetBuiltinVectorParam(rt::kShaderVecEnvInfo, s.m_EnvInfo);
    bindEnvironmentTexture(s);
}
