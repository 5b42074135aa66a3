#pragma once
// Property-block helpers of the 2D layer: a block holding a material's current values, a
// block's "_MainTex", and its release.

namespace rt {
class Material;
class MaterialPropertyBlock;
class Texture;
}  // namespace rt

// A new block (the caller owns it) with the material's texture properties (name, dimension,
// texture), floats, and colours and vectors; an empty block for a null material.
rt::MaterialPropertyBlock* copyMaterialPropertyBlock(rt::Material* material);
// Sets "_MainTex" of the block to the runtime texture with its dimension (a null texture
// sets no texture, which draws white). A null block is ignored.
void addMaterialPropertyBlockMainTex(rt::MaterialPropertyBlock* block, rt::Texture* texture);
// Frees a block; null is ignored.
void releaseMaterialPropertyBlock(rt::MaterialPropertyBlock* block);
