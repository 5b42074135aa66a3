/*
 * Keeps property values in two stores: m_Values, the block that SetPass hands to the device, and
 * m_Textures, which holds the instance ids, offsets and scales that are read back. SetTexture and
 * the offset and scale setters write both, so the two must be changed together. Choosing a shader
 * adds defaults just for names without a value, so values set earlier survive a shader change.
 * Getters return a neutral value for a missing property instead of failing.
 */
#include "platform/runtime/gfx/Material.h"

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"

namespace rt {

Material::Material() : Object(kClassMaterial) {}

// The shader goes in first because the name is read from m_Shader, which may be the default shader
// rather than the one passed.
Material* Material::CreateMaterial(Shader* shader, int hideFlags, bool nameAfterShader) {
    Material* m = new Material();
    m->SetShader(shader);
    m->SetHideFlags(hideFlags);
    if (m->m_Shader && nameAfterShader) m->m_Name = m->m_Shader->GetName();
    return m;
}

// Copies the fields directly instead of calling SetShader, as the source's values already include
// its defaults. The shader and textures are shared, not duplicated, while later value changes to
// either material leave the other alone.
Material* Material::CreateMaterialCopy(const Material& source, int hideFlags) {
    Material* m = new Material();
    m->m_Shader = source.m_Shader;
    m->m_CustomRenderQueue = source.m_CustomRenderQueue;
    m->m_Textures = source.m_Textures;
    m->m_Values = source.m_Values;
    m->m_Keywords = source.m_Keywords;
    m->m_Name = source.m_Name;
    m->SetHideFlags(hideFlags);
    return m;
}

Material* Material::GetDefaultMaterial() {
    // The initializer runs once; later calls return the same object, so a change made through one
    // caller is seen by the others.
    static Material* m = [] {
        Material* d = CreateMaterial(nullptr, 0);
        d->SetName("Default-Material");
        return d;
    }();
    return m;
}

void Material::SetShader(Shader* shader) {
    m_Shader = shader ? shader : Shader::GetDefault();
    AddShaderDefaults();
}

// Runs on each SetShader and never removes anything: properties of the previous shader stay in the
// material.
void Material::AddShaderDefaults() {
    if (!m_Shader) return;
    for (const ShaderPropertyInfo& p : m_Shader->GetProperties()) {
        // HasProperty looks at the name across all value types, so a value already stored under
        // it, whatever its type, keeps the default out.
        if (HasProperty(p.nameID)) continue;
        switch (p.type) {
            case ShaderPropertyType::Texture:
                m_Textures.push_back(TextureProperty{p.nameID, kTexDim2D, 0, Vector2f(0, 0), Vector2f(1, 1)});
                // The empty texture id gives the device an entry for the name even though no
                // texture is set yet.
                m_Values.AddTexture(p.nameID, kTexDim2D, TextureID());
                break;
            case ShaderPropertyType::Float:
                // A float's default is carried in the x component of the property's vector.
                m_Values.AddFloat(p.nameID, p.defaultValue.x);
                break;
            case ShaderPropertyType::Color:
            case ShaderPropertyType::Vector:
                m_Values.AddVector(p.nameID, p.defaultValue);
                break;
        }
    }
}

int Material::GetPassCount() const { return m_Shader ? m_Shader->GetPassCount() : 0; }

// The result points into the shader's own pass, so it must not be kept beyond the shader's life.
// Callers have to check for null before drawing, as Blit does.
const ChannelAssigns* Material::SetPass(int pass) {
    const ShaderPass* p = m_Shader ? m_Shader->GetPass(pass) : nullptr;
    if (!p) {
        LogMessage(kLogError, "Material '%s': the shader has no pass %d", m_Name.c_str(), pass);
        return nullptr;
    }
    if (!GetGfxDevice().SetShaderPass(*m_Shader, pass, m_Values)) return nullptr;
    return &p->channels;
}

int Material::GetActualRenderQueue() const {
    // Zero counts as a custom queue; any negative value falls through to the shader's.
    if (m_CustomRenderQueue >= 0) return m_CustomRenderQueue;
    return m_Shader ? m_Shader->GetRenderQueue() : 2000;
}

// Finds the entry for the name or appends one with offset (0, 0) and scale (1, 1). The reference
// is good only until the next append to m_Textures, which may move the entries.
Material::TextureProperty& Material::TexturePropertyOf(int nameID) {
    for (TextureProperty& t : m_Textures)
        if (t.nameID == nameID) return t;
    m_Textures.push_back(TextureProperty{nameID, kTexDim2D, 0, Vector2f(0, 0), Vector2f(1, 1)});
    return m_Textures.back();
}

// The device id is taken now and stored in m_Values, while the instance id goes to m_Textures for
// GetTexture. A null texture keeps the entry with id 0 and leaves its offset and scale as they
// were.
void Material::SetTexture(int nameID, Texture* texture) {
    const int dim = texture ? texture->GetDimension() : kTexDim2D;
    const TextureID id = texture ? texture->GetTextureID() : TextureID();
    m_Values.AddTexture(nameID, dim, id);
    TextureProperty& t = TexturePropertyOf(nameID);
    t.dimension = dim;
    t.textureInstanceID = texture ? texture->GetInstanceID() : 0;
}

// Resolves the instance id at each call, so the result should not be cached across a possible
// destruction of the texture.
Texture* Material::GetTexture(int nameID) const {
    for (const TextureProperty& t : m_Textures)
        if (t.nameID == nameID) return dynamic_cast<Texture*>(Object::IDToPointer(t.textureInstanceID));
    return nullptr;
}

Vector2f Material::GetTextureOffset(int nameID) const {
    for (const TextureProperty& t : m_Textures)
        if (t.nameID == nameID) return t.offset;
    return Vector2f(0, 0);
}

Vector2f Material::GetTextureScale(int nameID) const {
    for (const TextureProperty& t : m_Textures)
        if (t.nameID == nameID) return t.scale;
    return Vector2f(1, 1);
}

// Both halves are written together, since programs read them as one vector. For "_MainTex" with
// scale (2, 3) and offset (0.5, 0), "_MainTex_ST" becomes (2, 3, 0.5, 0). Setting just an offset
// on a new entry therefore also sends scale (1, 1).
void Material::UpdateScaleOffset(const TextureProperty& t) {
    m_Values.AddVector(PropertyToID(PropertyName(t.nameID) + "_ST"),
                       Vector4f(t.scale.x, t.scale.y, t.offset.x, t.offset.y));
}

void Material::SetTextureOffset(int nameID, const Vector2f& offset) {
    TextureProperty& t = TexturePropertyOf(nameID);
    t.offset = offset;
    UpdateScaleOffset(t);
}

void Material::SetTextureScale(int nameID, const Vector2f& scale) {
    TextureProperty& t = TexturePropertyOf(nameID);
    t.scale = scale;
    UpdateScaleOffset(t);
}

void Material::SetFloat(int nameID, float value) { m_Values.AddFloat(nameID, value); }

float Material::GetFloat(int nameID) const {
    const auto* p = m_Values.FindFloat(nameID);
    return p ? p->value : 0.0f;
}

void Material::SetColor(int nameID, const ColorRGBAf& value) { m_Values.AddColor(nameID, value); }

// Reads the vector store, so a value given through SetVector can be read as a colour, x to w
// becoming r to a. A missing one gives transparent black.
ColorRGBAf Material::GetColor(int nameID) const {
    const auto* p = m_Values.FindVector(nameID);
    return p ? ColorRGBAf(p->value.x, p->value.y, p->value.z, p->value.w) : ColorRGBAf(0, 0, 0, 0);
}

void Material::SetVector(int nameID, const Vector4f& value) { m_Values.AddVector(nameID, value); }

void Material::SetMatrix(int nameID, const Matrix4x4f& value) { m_Values.AddMatrix(nameID, value); }

Matrix4x4f Material::GetMatrix(int nameID) const {
    const auto* p = m_Values.FindMatrix(nameID);
    return p ? p->value : Matrix4x4f();
}

bool Material::HasProperty(int nameID) const {
    return m_Values.FindTexture(nameID) || m_Values.FindFloat(nameID) || m_Values.FindVector(nameID) ||
           m_Values.FindMatrix(nameID);
}

// Names found in just one of the two materials are skipped, leaving this material's value for them
// unchanged. From 2 to 6, t = 0.25 gives 3 and t = 1.5 gives 8. Textures, matrices, keywords and
// the shader are not touched.
void Material::Lerp(const Material& start, const Material& end, float t) {
    for (const auto& a : start.m_Values.GetFloats())
        if (const auto* b = end.m_Values.FindFloat(a.nameID)) SetFloat(a.nameID, a.value + (b->value - a.value) * t);
    for (const auto& a : start.m_Values.GetVectors()) {
        const auto* b = end.m_Values.FindVector(a.nameID);
        if (!b) continue;
        Vector4f v;
        for (int i = 0; i < 4; ++i) v[i] = a.value[i] + (b->value[i] - a.value[i]) * t;
        SetVector(a.nameID, v);
    }
}

std::string Material::GetTag(const std::string& tag, bool searchFallbacks, const std::string& defaultValue) const {
    return m_Shader ? m_Shader->GetTag(tag, searchFallbacks, defaultValue) : defaultValue;
}

void Material::EnableKeyword(const std::string& keyword) {
    // This check keeps the list free of duplicates, which lets DisableKeyword stop at its first
    // match.
    if (!IsKeywordEnabled(keyword)) m_Keywords.push_back(keyword);
}

void Material::DisableKeyword(const std::string& keyword) {
    for (auto it = m_Keywords.begin(); it != m_Keywords.end(); ++it) {
        if (*it == keyword) {
            // Erasing invalidates the iterator, so the loop must end here. A keyword that is not
            // in the list is ignored.
            m_Keywords.erase(it);
            return;
        }
    }
}

bool Material::IsKeywordEnabled(const std::string& keyword) const {
    for (const std::string& k : m_Keywords)
        if (k == keyword) return true;
    return false;
}

}  // namespace rt
