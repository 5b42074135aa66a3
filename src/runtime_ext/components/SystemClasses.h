#pragma once
// The system's thirteen component classes, registered by the runtime's built-in class list
// as its entries 76 to 88, in this order: 300 TerrainBehaviour, 301 FastBloomInner, 302
// ActionBehaviour, 303 HDRBloomInner, 304 PostEffectInner, 305 LuaBehaviour, 306
// ScreenFilterBase, 307 BloomTonemap, 308 PostProcessing, 310 PostFX, 311 PostFX2, 400
// GPointLight, 401 CSpringBone (no class has 309).
#include "platform/runtime/classes/ClassCallbacks.h"

extern const rt::ClassRegistrationFunction kSystemClassRegistrations[13];
