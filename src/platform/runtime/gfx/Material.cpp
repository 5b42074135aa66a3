#include "platform/runtime/gfx/Material.h"

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"

namespace rt {

Material::Material() : Object(kClassMaterial) {}

Material* Material::CreateMaterial(Shader* shader, int hideFlags) {
    Material* m = new Material();
    m->SetShader(shader);
    m->SetHideFlags(hideFlags);
    if (m->m_Shader) m->m_Name = m->m_Shader->GetName();
    return m;
}

Material* Material::CreateMaterialCopy(const Material& source, int hideFlags) {
    Material* m = new Material();
    m->m_Shader = source.m_Shader;
    m->m_CustomRenderQueue = source.m_CustomRenderQueue;
    m->m_Textures = source.m_Textures;
    m->m_Values = source.m_Values;
    m->m_Name = source.m_Name;
    m->SetHideFlags(hideFlags);
    return m;
}

Material* Material::GetDefaultMaterial() {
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

void Material::AddShaderDefaults() {
    if (!m_Shader) return;
    for (const ShaderPropertyInfo& p : m_Shader->GetProperties()) {
        if (HasProperty(p.nameID)) continue;
        switch (p.type) {
            case ShaderPropertyType::Texture:
                m_Textures.push_back(TextureProperty{p.nameID, kTexDim2D, nullptr});
                m_Values.AddTexture(p.nameID, kTexDim2D, TextureID());
                break;
            case ShaderPropertyType::Float:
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
    if (m_CustomRenderQueue >= 0) return m_CustomRenderQueue;
    return m_Shader ? m_Shader->GetRenderQueue() : 2000;
}

void Material::SetTexture(int nameID, Texture* texture) {
    const int dim = texture ? texture->GetDimension() : kTexDim2D;
    const TextureID id = texture ? texture->GetTextureID() : TextureID();
    m_Values.AddTexture(nameID, dim, id);
    for (TextureProperty& t : m_Textures) {
        if (t.nameID == nameID) {
            t.dimension = dim;
            t.texture = texture;
            return;
        }
    }
    m_Textures.push_back(TextureProperty{nameID, dim, texture});
}

Texture* Material::GetTexture(int nameID) const {
    for (const TextureProperty& t : m_Textures)
        if (t.nameID == nameID) return t.texture;
    return nullptr;
}

void Material::SetFloat(int nameID, float value) { m_Values.AddFloat(nameID, value); }

float Material::GetFloat(int nameID) const {
    const auto* p = m_Values.FindFloat(nameID);
    return p ? p->value : 0.0f;
}

void Material::SetColor(int nameID, const ColorRGBAf& value) { m_Values.AddColor(nameID, value); }

ColorRGBAf Material::GetColor(int nameID) const {
    const auto* p = m_Values.FindVector(nameID);
    return p ? ColorRGBAf(p->value.x, p->value.y, p->value.z, p->value.w) : ColorRGBAf(0, 0, 0, 0);
}

void Material::SetVector(int nameID, const Vector4f& value) { m_Values.AddVector(nameID, value); }

Vector4f Material::GetVector(int nameID) const {
    const auto* p = m_Values.FindVector(nameID);
    return p ? p->value : Vector4f();
}

void Material::SetMatrix(int nameID, const Matrix4x4f& value) { m_Values.AddMatrix(nameID, value); }

bool Material::HasProperty(int nameID) const {
    return m_Values.FindTexture(nameID) || m_Values.FindFloat(nameID) || m_Values.FindVector(nameID) ||
           m_Values.FindMatrix(nameID);
}

}  // namespace rt
