#pragma once
// The render settings update: the fog, ambient and environment fields turned into the
// built-in vectors shaders read and the global texture "EnvTex". It runs when the settings
// are loaded and whenever a fog or ambient setter runs, not every frame; rows a branch does
// not write keep their values. Colours reach shaders squared in red, green and blue, alpha
// as it is. The layered-fog branch puts its corrections back into the settings (the signs of
// m_FogInfo's y and z; a fog type other than 0 or 3 becomes layered-fog fields). Main thread
// only.
#include "platform/runtime/math/Vector.h"

namespace rt {
class RenderSettings;
}

// (r², g², b², a).
rt::Vector4f SquaredColor(const rt::ColorRGBAf& c);
// What the device's fixed-function ambient gets from the ambient light: (r² 0.5, g² 0.5,
// b² 0.5, a 0.5).
rt::ColorRGBAf DeviceAmbientOf(const rt::ColorRGBAf& ambient);

// The fog as the update reads it: the stored fog when m_Fog is on and the mode is not 0,
// otherwise off (density 0, from 10000 to 20000, linear).
struct FogInputs {
    bool on;
    float density, start, end;
    int mode;
};
FogInputs ReadFogInputs(const rt::RenderSettings& settings);
// The runtime fog's "zorv_FogParams": (density 1.2011224, density 1.4426950, z, w), z and w
// of the linear mode -1 / (end - start) and end / (end - start), 0 for a span of 0.0001 or
// less and for the other modes.
rt::Vector4f ComputeFogParams(const FogInputs& fog);

// The whole update into the installed device's built-in rows and the global properties.
void ApplyRenderSettingsUpdate(rt::RenderSettings& settings);
