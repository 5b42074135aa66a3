#pragma once
// The 2D layer's GUI materials and render states: globals made once by InitializeGUIShaders
// when the UI layer is set up, and used by the renderer and the 2D nodes. Main thread only.

namespace rt {
class Material;
struct DeviceBlendState;
struct DeviceRasterState;
struct DeviceDepthState;
}  // namespace rt

extern rt::Material* gGUITextureMat;              // "GUI/Texture"
extern rt::Material* gGUITextureAlphaTexMat;      // "GUI/Texture-alphatex"
extern rt::Material* gGUITextureRGBAlphaMat;      // "GUI/Texture-rgbalpha"
extern rt::Material* gGUITextMat;                 // "GUI/Text"
extern rt::Material* gGUITextureMatGray;          // "GUI/Texture-gray"
extern rt::Material* gGUITextureAlphaTexMatGray;  // "GUI/Texture-alphatex-gray"
extern rt::Material* gGUITextureRGBAlphaMatGray;  // "GUI/Texture-rgbalpha-gray"
extern rt::Material* gUiPSAddtive;                // "zvn/UiPS-Addtive"
extern rt::Material* gUiPSAddtive_A;              // "zvn/UiPS-Additive-A"

extern const rt::DeviceBlendState* gBlendDISABLE;                       // One, Zero
extern const rt::DeviceBlendState* gBlendALPHA_PREMULTIPLIED;           // One, OneMinusSrcAlpha
extern const rt::DeviceBlendState* gBlendALPHA_NON_PREMULTIPLIED;       // SrcAlpha, OneMinusSrcAlpha
extern const rt::DeviceBlendState* gBlendADDITIVE;                      // SrcAlpha, One
extern const rt::DeviceBlendState* gBlendADDITIVE_ALPHA_PREMULTIPLIED;  // One, One
extern const rt::DeviceRasterState* gCullOff;                           // no culling, no depth bias
extern const rt::DeviceDepthState* gWriteZOff;                          // no depth write, Always
extern const rt::DeviceDepthState* gWriteZOn;                           // depth write, LessEqual

// Builds the render states, then the materials (hide flags 13) in the order above; a shader
// that is not found gives a material of the runtime's default shader. The 2D engine's table
// of GUI materials (e2d::guiMaterials) gets the seven the nodes draw with. Later calls do
// nothing.
void InitializeGUIShaders();
