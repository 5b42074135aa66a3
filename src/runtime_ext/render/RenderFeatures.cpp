/*
 * Connects the functions of the render and settings extensions to the runtime by handing it their
 * addresses. None of them runs during the installation itself. Afterwards the runtime calls them
 * at its own points, and they read the settings current at that moment.
 */
#include "runtime_ext/render/RenderFeatures.h"

#include "platform/runtime/gfx/ShaderKeywords.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/scene/RenderManager.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/RenderSettings.h"
#include "platform/runtime/shaders/ProgramBinaryCache.h"
#include "platform/runtime/shaders/ShaderConstantSetup.h"
#include "platform/runtime/shadows/ShadowMaps.h"
#include "runtime_ext/render/FrameShaderVectors.h"
#include "runtime_ext/render/ShadowMapRules.h"
#include "runtime_ext/render/ShadowMaskPass.h"
#include "runtime_ext/settings/LightmapShaderVectors.h"
#include "runtime_ext/settings/QualitySwitches.h"
#include "runtime_ext/settings/RenderSettingsUpdate.h"
#include "runtime_ext/settings/SkyDomeConstants.h"

void installRenderFeatures() {
    // A repeated call returns before the first Set call, so a hook replaced in between stays
    // replaced.
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The three results are dropped here. The functions that write the two properties look up
    // their ids themselves and keep them in statics.
    rt::GetShaderKeywordIndex("LIGHTMAP_SHADOW_MIXING");
    rt::PropertyToID("_ShadowProjectionParams");
    rt::PropertyToID("EnvTex");

    rt::SetRenderSettingsApplyHook(ApplyRenderSettingsUpdate);
    rt::SetRenderSettingsSkyDomeHook(ApplySkyDome);
    rt::SetLightmapRebuildHook(OnLightmapsRebuilt);
    rt::SetLightmapClearHook(OnLightmapsCleared);

    rt::SetCameraConstantsHook(WriteCameraInfo);
    rt::SetLightColorHook(WriteSunColor);
    rt::SetDirectionalLightHook(WriteSunDirection);

    rt::SetProgramBinaryCacheGate(UseProgramBinaryCacheFor);
    rt::SetLightmappedCasterRule(ExcludeLightmappedShadowCasters);
    // The two Hook variants read the quality settings at each call, so a changed level takes
    // effect without a new installation.
    rt::ShadowMapRules rules;
    rules.boundSize = BoundShadowMapSizeHook;
    rules.cascadesAllowed = CascadesAllowedHook;
    rules.directionalFitted = WriteShadowProjectionParams;
    rt::SetShadowMapRules(rules);
    rt::SetLitPassHook(SetupShadowMaskKeywords);
    rt::SetLightmappedPassHook(ShadowMaskPassHook);
}
