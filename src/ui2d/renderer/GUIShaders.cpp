/*
 * Creates the GUI blend, raster and depth states and the GUI materials, then shares part of them
 * with the 2D engine. All the globals are null until InitializeGUIShaders has run, so code that
 * draws with them must come after it. The engine's nodes reach the same materials through a table
 * of pointers, along with three functions for handling property blocks.
 */
#include "ui2d/renderer/GUIShaders.h"

#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Shader.h"
#include "ui2d/renderer/UiMaterialHelpers.h"

rt::Material* gGUITextureMat = nullptr;
rt::Material* gGUITextureAlphaTexMat = nullptr;
rt::Material* gGUITextureRGBAlphaMat = nullptr;
rt::Material* gGUITextMat = nullptr;
rt::Material* gGUITextureMatGray = nullptr;
rt::Material* gGUITextureAlphaTexMatGray = nullptr;
rt::Material* gGUITextureRGBAlphaMatGray = nullptr;
rt::Material* gUiPSAddtive = nullptr;
rt::Material* gUiPSAddtive_A = nullptr;

const rt::DeviceBlendState* gBlendDISABLE = nullptr;
const rt::DeviceBlendState* gBlendALPHA_PREMULTIPLIED = nullptr;
const rt::DeviceBlendState* gBlendALPHA_NON_PREMULTIPLIED = nullptr;
const rt::DeviceBlendState* gBlendADDITIVE = nullptr;
const rt::DeviceBlendState* gBlendADDITIVE_ALPHA_PREMULTIPLIED = nullptr;
const rt::DeviceRasterState* gCullOff = nullptr;
const rt::DeviceDepthState* gWriteZOff = nullptr;
const rt::DeviceDepthState* gWriteZOn = nullptr;

namespace {

// The shader is found by its exact name, so a string here must match the shader's own spelling,
// odd or not.
rt::Material* Make(const char* shaderName) { return rt::Material::CreateMaterial(rt::Shader::Find(shaderName), 13); }

}  // namespace

void InitializeGUIShaders() {
    // This material doubles as the "done" mark. It is made after all the states, so once it is set
    // they exist too.
    if (gGUITextureMat) return;
    using rt::BlendFactor;
    using rt::GfxBlendDesc;
    // Source times one plus target times zero: the new colour simply replaces the old.
    gBlendDISABLE = rt::GfxDevice::CreateBlendState(GfxBlendDesc::Make(BlendFactor::One, BlendFactor::Zero));
    // For colours already multiplied by alpha: 0.8 at alpha 0.5 is stored as 0.4, and over 0.4
    // gives 0.4 + 0.4 * 0.5 = 0.6.
    gBlendALPHA_PREMULTIPLIED =
        rt::GfxDevice::CreateBlendState(GfxBlendDesc::Make(BlendFactor::One, BlendFactor::OneMinusSrcAlpha));
    // For plain colours: 0.8 at alpha 0.5 over 0.4 gives 0.8 * 0.5 + 0.4 * 0.5 = 0.6, the same as
    // the premultiplied state. Using the wrong one of the two makes edges too dark or too bright.
    gBlendALPHA_NON_PREMULTIPLIED =
        rt::GfxDevice::CreateBlendState(GfxBlendDesc::Make(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha));
    // The target is kept in full, so overlaps only get brighter: 0.8 at alpha 0.5 over 0.4 gives
    // 0.8.
    gBlendADDITIVE = rt::GfxDevice::CreateBlendState(GfxBlendDesc::Make(BlendFactor::SrcAlpha, BlendFactor::One));
    gBlendADDITIVE_ALPHA_PREMULTIPLIED =
        rt::GfxDevice::CreateBlendState(GfxBlendDesc::Make(BlendFactor::One, BlendFactor::One));

    rt::GfxRasterDesc raster;
    // A mirrored sprite has its winding reversed and would vanish if back faces were culled.
    raster.cull = rt::CullMode::Off;
    gCullOff = rt::GfxDevice::CreateRasterState(raster);
    rt::GfxDepthDesc depth;
    // Without depth tests or writes, what is drawn later covers what was drawn earlier.
    depth.write = false;
    depth.compare = rt::CompareFunc::Always;
    gWriteZOff = rt::GfxDevice::CreateDepthState(depth);
    // The same description is reused, so both fields are set again.
    depth.write = true;
    depth.compare = rt::CompareFunc::LessEqual;
    gWriteZOn = rt::GfxDevice::CreateDepthState(depth);

    gGUITextureMat = Make("GUI/Texture");
    gGUITextureAlphaTexMat = Make("GUI/Texture-alphatex");
    gGUITextureRGBAlphaMat = Make("GUI/Texture-rgbalpha");
    gGUITextMat = Make("GUI/Text");
    gGUITextureMatGray = Make("GUI/Texture-gray");
    gGUITextureAlphaTexMatGray = Make("GUI/Texture-alphatex-gray");
    gGUITextureRGBAlphaMatGray = Make("GUI/Texture-rgbalpha-gray");
    gUiPSAddtive = Make("zvn/UiPS-Addtive");
    gUiPSAddtive_A = Make("zvn/UiPS-Additive-A");

    // The 2D engine's nodes draw with these through the engine's own table.
    e2d::GuiMaterials& nodes = e2d::guiMaterials();
    // The table gets the same pointers, not copies, so a change to one of these materials shows in
    // both places.
    nodes.texture = gGUITextureMat;
    nodes.textureAlphaTex = gGUITextureAlphaTexMat;
    nodes.textureRGBAlpha = gGUITextureRGBAlphaMat;
    nodes.text = gGUITextMat;
    nodes.textureGray = gGUITextureMatGray;
    nodes.textureAlphaTexGray = gGUITextureAlphaTexMatGray;
    nodes.textureRGBAlphaGray = gGUITextureRGBAlphaMatGray;
    nodes.copyPropertyBlock = copyMaterialPropertyBlock;
    nodes.setPropertyBlockMainTex = addMaterialPropertyBlockMainTex;
    nodes.releasePropertyBlock = releaseMaterialPropertyBlock;
}
