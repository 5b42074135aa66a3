#pragma once
// The scene's render settings: the runtime's fog, ambient light, skybox, halo and flare
// fields; the system's layered fog, sky model (atmosphere, sun, moon), environment map and
// skybox model; and the system's runtime switches of the forward loop (depth of field with
// its parameters, blur, the grab flags), which are not stored.
//
// Stored form (version 2 of the class, the only one read): the runtime's fields, then the
// system's, in declaration order below, little endian; a bool is one byte padded to four, a
// colour or vector four floats, a reference (file id, path id): 356 bytes. Reading takes the
// whole form or nothing: bytes that end early or run on past it leave the settings as they
// were (logged).
//
// Each fog or ambient setter stores its value and runs the render settings update, which the
// system's render features install (until then it only counts its runs). After a load,
// AwakeFromLoad runs, in order: the attenuation texture "_LightTextureB0" is bound, the
// update runs, the halo texture "_HaloFalloff" is bound, the sky-dome step runs (installed by
// the system as well), then the runtime's light refresh (the stand-in's lights read the
// settings each frame: nothing to do). Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/math/Vector.h"
#include "platform/runtime/serialize/PPtr.h"
#include "platform/runtime/serialize/RemapPPtrTransfer.h"
#include "platform/runtime/serialize/TypeTree.h"

namespace rt {

class RenderSettings;
// The render settings update and the sky-dome step; null removes one.
typedef void (*RenderSettingsApplyHook)(RenderSettings& settings);
void SetRenderSettingsApplyHook(RenderSettingsApplyHook hook);
void SetRenderSettingsSkyDomeHook(RenderSettingsApplyHook hook);

enum : int { kRenderSettingsStoredSize = 356 };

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

    // The stored fields from `size` bytes (references through `mapper`, else instance ids);
    // false (logged) for bytes of another length, and nothing changes. The runtime fields
    // keep their values either way.
    bool ReadFromBytes(const uint8_t* data, size_t size, const PPtrFileMapper* mapper = nullptr);
    std::vector<uint8_t> WriteToBytes(const PPtrFileMapper* mapper = nullptr);
    // Root "Base" of type "RenderSettings".
    TypeTreeNode GenerateTypeTree();
    void RemapPPtrs(const RemapPPtrTransfer::RemapFunction& remap);
    // The steps after a load (above).
    void AwakeFromLoad();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The runtime's stored fields.
    bool m_Fog = false;
    ColorRGBAf m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    int m_FogMode = 3;
    float m_FogDensity = 0.01f;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    ColorRGBAf m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;

    // The system's stored fields.
    int m_FogType = 3;  // 0 the runtime's fog, 3 the layered fog; others become layered at each update
    Vector4f m_FogInfo = Vector4f(20.0f, 30.0f, -2.0f, 0.9f);
    Vector4f m_HeightFogInfo = Vector4f(2.0f, 0.5f, 0.005f, 200.0f);
    ColorRGBAf m_FogColor2 = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    ColorRGBAf m_FogColor3 = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    PPtr<GameObject> m_SkyboxFBX;
    float m_SkyboxScale = 1.0f;
    PPtr<Material> m_SkyDomeMaterial;
    PPtr<Texture2D> m_CubeMap;
    Vector4f m_EnvInfo = Vector4f(0.0f, 0.5f, 1.0f, 2.7f);
    bool m_Atomsphere = true;
    float m_AtomsphereScale = 1.0f;
    float m_AtomsphereQuality = 0.992f;
    float m_AtomsphereLighting = 1.0f;
    float m_MieScattering = 0.04f;
    float m_MieStrength = 8.0f;
    float m_RayleighScatteringR = 0.0056076460f;
    float m_RayleighScatteringG = 0.0094827544f;
    float m_RayleighScatteringB = 0.0196634438f;
    float m_RayleighStrength = 32.0f;
    bool m_SunLight = true;
    ColorRGBAf m_SunColor = ColorRGBAf(3.33f, 2.0329502f, 0.11855237f, 1.0f);
    float m_SunDistance = 25.0f;
    ColorRGBAf m_ZenithColor = ColorRGBAf(0.0062380768f, 0.1647f, 0.55294102f, 1.0f);
    ColorRGBAf m_HorizonColor = ColorRGBAf(0.1137f, 0.5059f, 0.494f, 1.0f);
    float m_SkyColorDelta = 0.4f;
    float m_SkyColorOffset = 1.0f;
    bool m_MoonLight = false;
    ColorRGBAf m_MoonColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    float m_MoonDistance = 11.704f;
    ColorRGBAf m_MoonCorona = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    float m_MoonCoronaScale = 10.0f;
    float m_MapAndFogHeight = 0.0f;
    float m_MapAndFogCoe = 0.0f;

    // Runtime switches (not stored).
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
