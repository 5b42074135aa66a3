#pragma once
// Runtime shaders: a name, passes of GLSL ES 1.00 source, the properties a material of it
// carries (with their defaults) and a render queue. Shader::Find looks a name up in the name
// map, then in the alias table. The runtime's own shaders (the GUI programs, the default
// shader and the built-in resources) are registered on first lookup.
//
// What the device gives every program: attributes zv_Vertex (vec3), zv_Color (vec4, bytes
// normalised) and zv_TexCoord0 (vec2); uniforms zv_MatrixMVP (projection x view x world),
// zv_AlphaRef (float); each property as a uniform of its own name, textures as samplers.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/core/Object.h"
#include "platform/runtime/gfx/GfxDeviceTypes.h"
#include "platform/runtime/math/Vector.h"

namespace rt {

enum : int { kClassShader = 48 };

enum class ShaderPropertyType : int { Texture, Float, Color, Vector };

struct ShaderPropertyInfo {
    std::string name;
    int nameID = 0;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Vector4f defaultValue;  // a float default is x; textures default to white
};

struct ShaderPass {
    std::string vertexSource;
    std::string fragmentSource;
    ChannelAssigns channels;  // the vertex channels the pass reads
};

class Shader : public Object {
public:
    Shader(const std::string& name, std::vector<ShaderPass> passes, std::vector<ShaderPropertyInfo> properties,
           int renderQueue);

    // By name, then through the alias table; null when neither knows the name.
    static Shader* Find(const std::string& name);
    // The runtime's built-in shader resources by file name ("Internal-GUITexture.shader").
    static Shader* FindBuiltin(const std::string& resourceName);
    // The shader of materials made without one.
    static Shader* GetDefault();
    // Adds a shader to the name map, which owns it. A name already taken keeps its shader
    // (materials may point at it); that one is returned and the new one dropped.
    static Shader* Register(std::unique_ptr<Shader> shader);
    static void AddAlias(const std::string& alias, const std::string& name);
    // Makes a registered shader also a built-in resource under `resourceName`.
    static void RegisterBuiltin(const std::string& resourceName, const std::string& name);

    const std::string& GetName() const override { return m_Name; }
    int GetPassCount() const { return static_cast<int>(m_Passes.size()); }
    const ShaderPass* GetPass(int pass) const;
    const std::vector<ShaderPropertyInfo>& GetProperties() const { return m_Properties; }
    const ShaderPropertyInfo* FindProperty(int nameID) const;
    int GetRenderQueue() const { return m_RenderQueue; }
    // A number unique to this shader for the process (devices key their programs by it).
    uint32_t GetShaderID() const { return m_ShaderID; }

private:
    std::string m_Name;
    std::vector<ShaderPass> m_Passes;
    std::vector<ShaderPropertyInfo> m_Properties;
    int m_RenderQueue;
    uint32_t m_ShaderID;
};

// Registers the runtime's own programs; called once by the first lookup.
void RegisterBuiltinShaders();

}  // namespace rt
