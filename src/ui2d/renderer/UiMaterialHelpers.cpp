/*
 * Builds a heap-allocated property block from a material's values, sets its main texture and
 * deletes it; no pointer to the block is kept here, so the caller must hand each one back for
 * release.
 */
#include "ui2d/renderer/UiMaterialHelpers.h"

#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"

rt::MaterialPropertyBlock* copyMaterialPropertyBlock(rt::Material* material) {
    auto* block = new rt::MaterialPropertyBlock();
    if (!material) return block;
    for (const rt::Material::TextureProperty& t : material->GetTextureProperties()) {
        rt::Texture* texture = material->GetTexture(t.nameID);  // null once destroyed
        // A destroyed texture still gets its entry, with the dimension the material lists and a
        // default id, so its name is not dropped from the block.
        block->AddTexture(t.nameID, t.dimension, texture ? texture->GetTextureID() : rt::TextureID());
    }
    for (const auto& f : material->GetValues().GetFloats()) block->AddFloat(f.nameID, f.value);
    for (const auto& v : material->GetValues().GetVectors()) block->AddVector(v.nameID, v.value);
    return block;
}

void addMaterialPropertyBlockMainTex(rt::MaterialPropertyBlock* block, rt::Texture* texture) {
    if (!block) return;
    // Looked up on the first call with a non-null block, then reused.
    static const int mainTex = rt::PropertyToID("_MainTex");
    // Without a texture to ask, the dimension falls back to 2D.
    block->AddTexture(mainTex, texture ? texture->GetDimension() : rt::kTexDim2D,
                      texture ? texture->GetTextureID() : rt::TextureID());
}

void releaseMaterialPropertyBlock(rt::MaterialPropertyBlock* block) { delete block; }
