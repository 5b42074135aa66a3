/*
 * Lists the registration functions of the component classes in one constant table, each of which
 * hands its class id and registration callback to the registrar.
 */
#include "runtime_ext/components/SystemClasses.h"

#include "runtime_ext/components/ActionBehaviour.h"
#include "runtime_ext/components/CSpringBone.h"
#include "runtime_ext/components/GPointLight.h"
#include "runtime_ext/components/LuaBehaviour.h"
#include "runtime_ext/components/TerrainBehaviour.h"
#include "runtime_ext/posteffects/BloomTonemap.h"
#include "runtime_ext/posteffects/FastBloomInner.h"
#include "runtime_ext/posteffects/HDRBloomInner.h"
#include "runtime_ext/posteffects/PostEffectInner.h"
#include "runtime_ext/posteffects/PostFX.h"
#include "runtime_ext/posteffects/PostFX2.h"
#include "runtime_ext/posteffects/PostProcessing.h"
#include "runtime_ext/posteffects/ScreenFilterBase.h"

// Position matters: index 0 is entry 76 of the built-in list, so LuaBehaviour at index 5 is entry
// 81. The size is written out, so a missing initializer would leave a null pointer at the end
// instead of failing to compile.
const rt::ClassRegistrationFunction kSystemClassRegistrations[13] = {
    RegisterClass_TerrainBehaviour, RegisterClass_FastBloomInner, RegisterClass_ActionBehaviour,
    RegisterClass_HDRBloomInner,    RegisterClass_PostEffectInner, RegisterClass_LuaBehaviour,
    RegisterClass_ScreenFilterBase, RegisterClass_BloomTonemap,    RegisterClass_PostProcessing,
    RegisterClass_PostFX,           RegisterClass_PostFX2,         RegisterClass_GPointLight,
    RegisterClass_CSpringBone,
};
