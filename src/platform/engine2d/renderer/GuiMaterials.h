#pragma once
// The GUI materials the 2D nodes draw with, by role. The system builds the materials when the
// UI layer is set up and fills this table; until then every slot is null, and a null
// material draws with the runtime's default. Main thread only.

namespace rt {
class Material;
class MaterialPropertyBlock;
class Texture;
}  // namespace rt

namespace e2d {

struct GuiMaterials {
    rt::Material* texture = nullptr;               // plain textured quads (sprites, colour layers)
    rt::Material* textureAlphaTex = nullptr;       // colour texture plus a separate alpha texture
    rt::Material* textureRGBAlpha = nullptr;       // colour and alpha in one texture
    rt::Material* text = nullptr;                  // label glyphs
    rt::Material* textureGray = nullptr;           // the gray twins of the first three
    rt::Material* textureAlphaTexGray = nullptr;
    rt::Material* textureRGBAlphaGray = nullptr;

    // The property-block helpers of the 2D layer, for sprites with a custom material: a new
    // block holding a material's values (the caller owns it), a block's "_MainTex", its
    // release. Null until the materials are built; a sprite then keeps no block.
    rt::MaterialPropertyBlock* (*copyPropertyBlock)(rt::Material* material) = nullptr;
    void (*setPropertyBlockMainTex)(rt::MaterialPropertyBlock* block, rt::Texture* texture) = nullptr;
    void (*releasePropertyBlock)(rt::MaterialPropertyBlock* block) = nullptr;
};

extern GuiMaterials g_guiMaterials;
inline GuiMaterials& guiMaterials() { return g_guiMaterials; }

}  // namespace e2d
