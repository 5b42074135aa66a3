#pragma once
// Runtime materials: a shader, the values of its properties and the material's own shader
// keywords. A material starts with the shader's declared properties at their defaults
// (textures unset, which draws white); values set for names the shader does not declare are
// kept too. A texture property also carries an offset and a scale, handed to programs as the
// vector "<name>_ST" (scale x, scale y, offset x, offset y). Textures are held by instance
// id: one destroyed meanwhile reads as none. Setting a pass hands the shader's pass and the
// material's values to the installed device. Main thread only.
#include <string>
#include <vector>

#include "platform/runtime/core/Object.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"

namespace rt {

class Shader;
class Texture;

enum : int { kClassMaterial = 21 };

class Material : public Object {
public:
    // A new material of `shader`; a null shader gives the default shader. The caller owns it.
    // It takes the shader's name unless `nameAfterShader` is false.
    static Material* CreateMaterial(Shader* shader, int hideFlags, bool nameAfterShader = true);
    // A new material with the shader and values of `source`.
    static Material* CreateMaterialCopy(const Material& source, int hideFlags);
    // The runtime's default material (default shader), made on first use, never freed.
    static Material* GetDefaultMaterial();

    Shader* GetShader() const { return m_Shader; }
    // A null shader gives the default one; the new shader's declared properties are added.
    void SetShader(Shader* shader);
    int GetPassCount() const;
    // Makes pass `pass` current on the installed device; the vertex channels it reads, or
    // null (with a log line) when the shader has no such pass or the device refused it.
    const ChannelAssigns* SetPass(int pass);

    // -1: none set, the shader's queue applies.
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    int GetActualRenderQueue() const;

    void SetTexture(int nameID, Texture* texture);
    Texture* GetTexture(int nameID) const;
    void SetFloat(int nameID, float value);
    float GetFloat(int nameID) const;
    void SetColor(int nameID, const ColorRGBAf& value);
    ColorRGBAf GetColor(int nameID) const;
    void SetVector(int nameID, const Vector4f& value);
    void SetMatrix(int nameID, const Matrix4x4f& value);
    // The identity for a matrix never set.
    Matrix4x4f GetMatrix(int nameID) const;
    bool HasProperty(int nameID) const;
    // (0, 0) and (1, 1) for a texture property never set.
    Vector2f GetTextureOffset(int nameID) const;
    Vector2f GetTextureScale(int nameID) const;
    void SetTextureOffset(int nameID, const Vector2f& offset);
    void SetTextureScale(int nameID, const Vector2f& scale);

    // The floats, colours and vectors that both materials have, `t` of the way from `start`
    // to `end` (t is not clamped), into this material.
    void Lerp(const Material& start, const Material& end, float t);
    // The shader's tag (see Shader::GetTag); `defaultValue` without a shader.
    std::string GetTag(const std::string& tag, bool searchFallbacks, const std::string& defaultValue) const;

    // The material's keywords, each once, in the order they were switched on.
    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    const std::vector<std::string>& GetShaderKeywords() const { return m_Keywords; }

    // Property enumeration.
    struct TextureProperty {
        int nameID;
        int dimension;
        int textureInstanceID;  // 0 when unset
        Vector2f offset;
        Vector2f scale;
    };
    const std::vector<TextureProperty>& GetTextureProperties() const { return m_Textures; }
    // Floats, vectors and colours (as vectors) and matrices, as the device receives them.
    const MaterialPropertyBlock& GetValues() const { return m_Values; }

    const std::string& GetName() const override { return m_Name; }
    void SetName(const std::string& name) override { m_Name = name; }

private:
    Material();
    void AddShaderDefaults();
    TextureProperty& TexturePropertyOf(int nameID);
    void UpdateScaleOffset(const TextureProperty& t);

    Shader* m_Shader = nullptr;
    int m_CustomRenderQueue = -1;
    std::vector<TextureProperty> m_Textures;
    MaterialPropertyBlock m_Values;  // texture entries mirror m_Textures by texture id
    std::vector<std::string> m_Keywords;
    std::string m_Name;
};

}  // namespace rt
