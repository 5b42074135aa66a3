#pragma once
// The scene's render settings: fog, ambient light and the system's runtime switches of the
// forward loop (depth of field with its parameters, blur, the grab flags). Each fog or
// ambient setter stores its value and runs the render settings update, which the system's
// render features install (until then it only counts its runs). The layered fog, sky and
// environment fields come with those features. Main thread only.
#include "platform/runtime/math/Vector.h"

namespace rt {

class RenderSettings;
// The render settings update; null removes it.
typedef void (*RenderSettingsApplyHook)(RenderSettings& settings);
void SetRenderSettingsApplyHook(RenderSettingsApplyHook hook);

class RenderSettings {
public:
    // Every field back to its default (the update is not run).
    void Reset() { *this = RenderSettings(); }

    void SetFogEnabled(bool fog);
    void SetFogColor(const ColorRGBAf& color);
    void SetFogMode(int mode);
    void SetFogDensity(float density);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    void SetAmbientLight(const ColorRGBAf& color);
    // The render settings update.
    void ApplySettings();
    int GetApplyCount() const { return m_ApplyCount; }

    bool m_Fog = false;
    ColorRGBAf m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    int m_FogMode = 3;
    float m_FogDensity = 0.01f;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    ColorRGBAf m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);

    // Runtime switches (not serialized).
    bool m_DOF = false;
    Vector4f m_DoFParams = Vector4f(0.0f, 1.7f, 0.0f, 0.1f);
    bool m_Blur = false;
    bool m_CurrentGrab = false;
    bool m_UIGrab = false;

private:
    int m_ApplyCount = 0;
};

RenderSettings& GetRenderSettings();

}  // namespace rt
