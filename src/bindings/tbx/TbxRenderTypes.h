#pragma once
// The Lua types and nil-receiver forms of the rendering classes: cameras answer a nil
// receiver with "invalid 'self'", lights with the "ferror" text, renderers, materials,
// shaders and property blocks with "invalid 'cobj'", textures with "invalid 'self'".
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxTypes.h"

namespace rt {
class Camera;
class Light;
class Renderer;
class MeshRenderer;
class SkinnedMeshRenderer;
class Material;
class Shader;
class MaterialPropertyBlock;
struct Matrix4x4f;
class Texture;
class Texture2D;
class RenderTexture;
}  // namespace rt

TBX_TYPE(rt::Camera, "ZVNEngine.Camera", kTbxInvalidSelf);
TBX_TYPE(rt::Light, "ZVNEngine.Light", kTbxNullFerror);
TBX_TYPE(rt::Renderer, "ZVNEngine.Renderer", kTbxInvalidCobj);
TBX_TYPE(rt::SkinnedMeshRenderer, "ZVNEngine.SkinnedMeshRenderer", kTbxInvalidCobj);
TBX_TYPE(rt::Material, "ZVNEngine.Material", kTbxInvalidCobj);
TBX_TYPE(rt::Shader, "ZVNEngine.Shader", kTbxInvalidCobj);
TBX_TYPE(rt::MaterialPropertyBlock, "ZVNEngine.MaterialPropertyBlock", kTbxInvalidCobj);
TBX_TYPE(rt::Matrix4x4f, "ZVNEngine.Matrix4x4", kTbxInvalidCobj);
TBX_TYPE(rt::Texture, "ZVNEngine.Texture", kTbxInvalidSelf);
TBX_TYPE(rt::Texture2D, "ZVNEngine.Texture2D", kTbxInvalidSelf);
TBX_TYPE(rt::RenderTexture, "ZVNEngine.RenderTexture", kTbxInvalidSelf);
