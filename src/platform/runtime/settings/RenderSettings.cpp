/*
 * Holds the one walk over the stored render settings fields, and the steps that pass changed
 * settings on to the renderer. Reading, writing, the type tree and reference remapping each send
 * their own transfer object through Transfer, so they share one field order. The setters and
 * AwakeFromLoad meet in ApplySettings, which calls the installed hook. Reading and remapping call
 * no hook, so after a load AwakeFromLoad has to follow.
 */
#include "platform/runtime/settings/RenderSettings.h"

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/serialize/MathSerializeTraits.h"
#include "platform/runtime/serialize/ProxyTransfer.h"
#include "platform/runtime/serialize/StreamedBinaryRead.h"
#include "platform/runtime/serialize/StreamedBinaryWrite.h"

namespace rt {

namespace {
RenderSettingsApplyHook s_apply = nullptr;
RenderSettingsApplyHook s_skyDome = nullptr;

// The runtime's light attenuation and halo textures; the stand-in's lights read neither, so
// the built-in white texture stands for both.
void bindRuntimeTexture(const char* name) {
    const Texture2D* white = Texture2D::GetWhiteTexture();
    GetGlobalShaderProperties().AddTexture(PropertyToID(name), kTexDim2D, white->GetTextureID());
}
}  // namespace

// Installing a hook runs nothing: settings applied earlier reach it only at the next setter,
// ApplySettings call or load.
void SetRenderSettingsApplyHook(RenderSettingsApplyHook hook) { s_apply = hook; }
void SetRenderSettingsSkyDomeHook(RenderSettingsApplyHook hook) { s_skyDome = hook; }

// The order of the calls is the stored layout, so a field added, moved or dropped here changes the
// bytes, and kRenderSettingsStoredSize has to follow. The runtime switches and the update count
// are left out. The body is in this file only, so a new kind of transfer has to be driven from
// here.
template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Fog, "m_Fog");
    // The bool fills byte 0 only; the padding makes the colour start at byte 4.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientLight, "m_AmbientLight");
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");

    // The system's fields start at byte 88 and take 268 bytes, which gives the 356 in total.
    transfer.Transfer(m_FogType, "m_FogType");
    transfer.Transfer(m_FogInfo, "m_FogInfo");
    transfer.Transfer(m_HeightFogInfo, "m_HeightFogInfo");
    transfer.Transfer(m_FogColor2, "m_FogColor2");
    transfer.Transfer(m_FogColor3, "m_FogColor3");
    transfer.Transfer(m_SkyboxFBX, "m_SkyboxFBX");
    transfer.Transfer(m_SkyboxScale, "m_SkyboxScale");
    transfer.Transfer(m_SkyDomeMaterial, "m_SkyDomeMaterial");
    transfer.Transfer(m_CubeMap, "m_CubeMap");
    transfer.Transfer(m_EnvInfo, "m_EnvInfo");
    transfer.Transfer(m_Atomsphere, "m_Atomsphere");
    transfer.Align();
    transfer.Transfer(m_AtomsphereScale, "m_AtomsphereScale");
    transfer.Transfer(m_AtomsphereQuality, "m_AtomsphereQuality");
    transfer.Transfer(m_AtomsphereLighting, "m_AtomsphereLighting");
    transfer.Transfer(m_MieScattering, "m_MieScattering");
    transfer.Transfer(m_MieStrength, "m_MieStrength");
    transfer.Transfer(m_RayleighScatteringR, "m_RayleighScatteringR");
    transfer.Transfer(m_RayleighScatteringG, "m_RayleighScatteringG");
    transfer.Transfer(m_RayleighScatteringB, "m_RayleighScatteringB");
    transfer.Transfer(m_RayleighStrength, "m_RayleighStrength");
    transfer.Transfer(m_SunLight, "m_SunLight");
    transfer.Align();
    transfer.Transfer(m_SunColor, "m_SunColor");
    transfer.Transfer(m_SunDistance, "m_SunDistance");
    transfer.Transfer(m_ZenithColor, "m_ZenithColor");
    transfer.Transfer(m_HorizonColor, "m_HorizonColor");
    transfer.Transfer(m_SkyColorDelta, "m_SkyColorDelta");
    transfer.Transfer(m_SkyColorOffset, "m_SkyColorOffset");
    transfer.Transfer(m_MoonLight, "m_MoonLight");
    transfer.Align();
    transfer.Transfer(m_MoonColor, "m_MoonColor");
    transfer.Transfer(m_MoonDistance, "m_MoonDistance");
    transfer.Transfer(m_MoonCorona, "m_MoonCorona");
    transfer.Transfer(m_MoonCoronaScale, "m_MoonCoronaScale");
    transfer.Transfer(m_MapAndFogHeight, "m_MapAndFogHeight");
    transfer.Transfer(m_MapAndFogCoe, "m_MapAndFogCoe");
}

bool RenderSettings::ReadFromBytes(const uint8_t* data, size_t size, const PPtrFileMapper* mapper) {
    // Into a copy, so damaged bytes change nothing; the copy keeps the runtime fields.
    RenderSettings read = *this;
    StreamedBinaryRead transfer(data, size, mapper);
    read.Transfer(transfer);
    // Both tests are needed: a form cut short fails the transfer, while one with bytes left over
    // shows only by the position, as 360 bytes would stop at 356.
    if (transfer.HasFailed() || transfer.GetPosition() != size) {
        LogMessage(kLogError, "RenderSettings: the stored settings are damaged (%zu bytes, %d expected); kept as they were",
                   size, static_cast<int>(kRenderSettingsStoredSize));
        return false;
    }
    *this = read;
    return true;
}

std::vector<uint8_t> RenderSettings::WriteToBytes(const PPtrFileMapper* mapper) {
    std::vector<uint8_t> bytes;
    StreamedBinaryWrite transfer(bytes, mapper);
    Transfer(transfer);
    return bytes;
}

TypeTreeNode RenderSettings::GenerateTypeTree() {
    TypeTreeNode root;
    root.type = "RenderSettings";
    root.name = "Base";
    ProxyTransfer transfer(root);
    Transfer(transfer);
    ProxyTransfer::SumSizes(root);
    return root;
}

void RenderSettings::RemapPPtrs(const RemapPPtrTransfer::RemapFunction& remap) {
    RemapPPtrTransfer transfer(remap);
    Transfer(transfer);
}

// The sky-dome step runs here and not in the setters. It comes after the update, so it sees
// whatever the update's hook changed in the settings.
void RenderSettings::AwakeFromLoad() {
    bindRuntimeTexture("_LightTextureB0");
    ApplySettings();
    bindRuntimeTexture("_HaloFalloff");
    if (s_skyDome) s_skyDome(*this);
}

// The run is counted before the hook, and also when none is installed. The hook gets the settings
// writable and should assign fields directly, since a setter called from it would enter here
// again.
void RenderSettings::ApplySettings() {
    ++m_ApplyCount;
    if (s_apply) s_apply(*this);
}

// As in the setters below, the value is stored first so that the hook sees it, and the update runs
// even if nothing changed. Assigning the public field instead skips the update.
void RenderSettings::SetFogEnabled(bool fog) {
    m_Fog = fog;
    ApplySettings();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color) {
    m_FogColor = color;
    ApplySettings();
}

void RenderSettings::SetFogMode(int mode) {
    m_FogMode = mode;
    ApplySettings();
}

void RenderSettings::SetFogDensity(float density) {
    m_FogDensity = density;
    ApplySettings();
}

// Start and end are not checked against each other, and each setter runs its own update. Going
// from 0 and 300 to 400 and 600 with the start first runs one update with 400 and 300; with the
// end first it passes through 0 and 600.
void RenderSettings::SetLinearFogStart(float start) {
    m_LinearFogStart = start;
    ApplySettings();
}

void RenderSettings::SetLinearFogEnd(float end) {
    m_LinearFogEnd = end;
    ApplySettings();
}

void RenderSettings::SetAmbientLight(const ColorRGBAf& color) {
    m_AmbientLight = color;
    ApplySettings();
}

RenderSettings& GetRenderSettings() {
    static RenderSettings settings;
    return settings;
}

}  // namespace rt
