#pragma once
// Runtime shaders: a name, passes of GLSL ES 1.00 source, the properties a material of it
// carries (with their defaults), a render queue, tags ("RenderType" = "Opaque" ...) and the
// name of a fallback shader whose tags a search may go on to. Shader::Find looks a name up in
// the name map, then in the alias table. The runtime's own shaders (the GUI programs, the
// default shader and the built-in resources) are registered on first lookup.
//
// What the device gives every program: attributes zv_Vertex (vec3), zv_Color (vec4, bytes
// normalised) and zv_TexCoord0 (vec2); uniforms zv_MatrixMVP (projection x view x world),
// zv_MatrixM (world), zv_AlphaRef (float), and for lit programs zv_Viewer (the eye in world
// space, w 1, or under an orthographic projection the direction towards the viewer, w 0),
// zv_Ambient and zv_LightPosition[4] / zv_LightColor[4] (GfxSceneLights); each property as a
// uniform of its own name, textures as samplers.
// Main thread only.
#include <map>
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

    void SetTag(const std::string& tag, const std::string& value) { m_Tags[tag] = value; }
    // The shader's value of `tag`; with `searchFallbacks` the fallback chain is asked in
    // turn (a chain that loops ends where it loops). `defaultValue` when nobody has the tag.
    std::string GetTag(const std::string& tag, bool searchFallbacks, const std::string& defaultValue) const;
    const std::string& GetFallback() const { return m_Fallback; }
    void SetFallback(const std::string& name) { m_Fallback = name; }

    // Whether the device can run it (a shader can be registered as unsupported).
    bool IsSupported() const { return m_Supported; }
    void SetSupported(bool supported) { m_Supported = supported; }
    // The shader's own level-of-detail limit; -1 leaves the global one alone.
    int GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int lod) { m_MaximumLOD = lod; }
    static int GetGlobalMaximumLOD();
    static void SetGlobalMaximumLOD(int lod);

    // Prepares every pass of every registered shader on the installed device; the count of
    // warm-ups is kept for tests.
    static void WarmupAllShaders();
    static int GetWarmupCount();

private:
    std::string m_Name;
    std::vector<ShaderPass> m_Passes;
    std::vector<ShaderPropertyInfo> m_Properties;
    int m_RenderQueue;
    uint32_t m_ShaderID;
    std::map<std::string, std::string> m_Tags;
    std::string m_Fallback;
    bool m_Supported = true;
    int m_MaximumLOD = -1;
};

// Registers the runtime's own programs; called once by the first lookup.
void RegisterBuiltinShaders();

}  // namespace rt
