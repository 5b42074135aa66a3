#pragma once
// The GUI materials the 2D nodes draw with, by role. The system builds the materials when the
// UI layer is set up and fills this table; until then every slot is null, and a null
// material draws with the runtime's default. Main thread only.

namespace rt {
class Material;
}

namespace e2d {

struct GuiMaterials {
    rt::Material* texture = nullptr;               // plain textured quads (sprites, colour layers)
    rt::Material* textureAlphaTex = nullptr;       // colour texture plus a separate alpha texture
    rt::Material* textureRGBAlpha = nullptr;       // colour and alpha in one texture
    rt::Material* text = nullptr;                  // label glyphs
    rt::Material* textureGray = nullptr;           // the gray twins of the first three
    rt::Material* textureAlphaTexGray = nullptr;
    rt::Material* textureRGBAlphaGray = nullptr;
};

extern GuiMaterials g_guiMaterials;
inline GuiMaterials& guiMaterials() { return g_guiMaterials; }

}  // namespace e2d
