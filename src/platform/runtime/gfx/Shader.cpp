/*
 * Owns the process's shaders in a name map, beside alias and built-in resource tables that hold
 * only names leading into that map. Lookups go through FilledRegistry, which registers the
 * runtime's shaders on first use, while registrations go through RawRegistry and so can run during
 * that fill. Shader numbers, the global level-of-detail limit and the warm-up count are
 * process-wide.
 */
#include "platform/runtime/gfx/Shader.h"

#include <climits>
#include <map>
#include <set>

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/ShaderProperty.h"

namespace rt {
namespace {

// Aliases and built-ins store names, not pointers, so an entry may be added before the shader it
// names; until that shader is registered, the lookup gives null.
struct Registry {
    std::map<std::string, std::unique_ptr<Shader>> byName;
    std::map<std::string, std::string> aliases;
    std::map<std::string, std::string> builtins;
    bool filled = false;
};

Registry& RawRegistry() {
    static auto* r = new Registry();  // outlives static teardown
    return *r;
}

Registry& FilledRegistry() {
    Registry& r = RawRegistry();
    if (!r.filled) {
        // Set before the call, so a lookup made while the built-ins are being registered gets the
        // partly filled registry and does not start the fill again.
        r.filled = true;
        RegisterBuiltinShaders();
    }
    return r;
}

Shader* Lookup(Registry& r, const std::string& name) {
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

uint32_t g_NextShaderID = 1;
int g_GlobalMaximumLOD = INT_MAX;
int g_WarmupCount = 0;

}  // namespace

Shader::Shader(const std::string& name, std::vector<ShaderPass> passes, std::vector<ShaderPropertyInfo> properties,
               int renderQueue)
    : Object(kClassShader),
      m_Name(name),
      m_Passes(std::move(passes)),
      m_Properties(std::move(properties)),
      m_RenderQueue(renderQueue),
      m_ShaderID(g_NextShaderID++) {
    // Ids are resolved once here, replacing any nameID passed in, so that FindProperty can compare
    // integers.
    for (ShaderPropertyInfo& p : m_Properties) p.nameID = PropertyToID(p.name);
}

Shader* Shader::Find(const std::string& name) {
    Registry& r = FilledRegistry();
    if (Shader* s = Lookup(r, name)) return s;
    auto alias = r.aliases.find(name);
    // The alias target is looked up in the name map only, so an alias of another alias finds
    // nothing.
    return alias == r.aliases.end() ? nullptr : Lookup(r, alias->second);
}

Shader* Shader::FindBuiltin(const std::string& resourceName) {
    Registry& r = FilledRegistry();
    auto it = r.builtins.find(resourceName);
    return it == r.builtins.end() ? nullptr : Lookup(r, it->second);
}

Shader* Shader::GetDefault() { return Find("Default"); }

// Callers must go on with the returned pointer: when the name is taken, the shader passed in is
// destroyed on return.
Shader* Shader::Register(std::unique_ptr<Shader> shader) {
    Registry& r = RawRegistry();
    auto it = r.byName.find(shader->GetName());
    if (it != r.byName.end()) return it->second.get();  // materials may point at the first
    Shader* s = shader.get();
    // Done before the move below, though `s` stays valid after it because only ownership changes
    // hands.
    s->SetPersistent(true);  // the name map owns it
    r.byName.emplace(s->GetName(), std::move(shader));
    return s;
}

void Shader::AddAlias(const std::string& alias, const std::string& name) { RawRegistry().aliases[alias] = name; }

void Shader::RegisterBuiltin(const std::string& resourceName, const std::string& name) {
    RawRegistry().builtins[resourceName] = name;
}

const ShaderPass* Shader::GetPass(int pass) const {
    return pass >= 0 && pass < GetPassCount() ? &m_Passes[static_cast<size_t>(pass)] : nullptr;
}

const ShaderPropertyInfo* Shader::FindProperty(int nameID) const {
    for (const ShaderPropertyInfo& p : m_Properties)
        if (p.nameID == nameID) return &p;
    return nullptr;
}

std::string Shader::GetTag(const std::string& tag, bool searchFallbacks, const std::string& defaultValue) const {
    // Ends looping fallback chains: if A falls back to B and B to A, the second insert of A fails
    // and the default is returned. An unknown fallback name makes `s` null and ends the loop too.
    std::set<const Shader*> seen;
    for (const Shader* s = this; s && seen.insert(s).second;) {
        auto it = s->m_Tags.find(tag);
        if (it != s->m_Tags.end()) return it->second;
        if (!searchFallbacks || s->m_Fallback.empty()) break;
        s = Find(s->m_Fallback);
    }
    return defaultValue;
}

int Shader::GetGlobalMaximumLOD() { return g_GlobalMaximumLOD; }
void Shader::SetGlobalMaximumLOD(int lod) { g_GlobalMaximumLOD = lod; }

void Shader::WarmupAllShaders() {
    ++g_WarmupCount;
    const MaterialPropertyBlock none;
    GfxDevice& device = GetGfxDevice();
    // Asking for the filled registry means the built-ins are warmed up even if nothing has been
    // looked up yet.
    for (auto& entry : FilledRegistry().byName)
        for (int pass = 0; pass < entry.second->GetPassCount(); ++pass) device.SetShaderPass(*entry.second, pass, none);
}

int Shader::GetWarmupCount() { return g_WarmupCount; }

}  // namespace rt
