#pragma once
// Installs the system's render features into the runtime: the render settings update and the
// sky-dome constants at load, the lightmap vectors at each rebuild, the per-frame vectors
// ("_CameraInfo", "SunColor", "SunDirection"), the quality switches' two effects (the
// program-binary gate, the lightmapped-caster culling), the shadow-map rules, the shadow-mask
// keywords of the lit passes and the shadow-mask step of the lightmapped pass. It registers
// the keyword "LIGHTMAP_SHADOW_MIXING" after the built-in ones and looks up the property names
// "_ShadowProjectionParams" and "EnvTex". Calling it again changes nothing. Main thread only.
void installRenderFeatures();
