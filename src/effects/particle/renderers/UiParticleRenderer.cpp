/*
 * Keeps the settings that renderers have in common, a texture, a material type and a power ratio,
 * and carries them between script text, live objects and copies. Values come in by key hash
 * through SetAttribute and go out by key name through GetAttribute and SaveScript, so a new key
 * has to be added in all three. An unknown key returns false, which tells the caller that it was
 * not handled here.
 */
#include "effects/particle/renderers/UiParticleRenderer.h"

#include <cstdlib>
#include <cstring>

#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"
#include "effects/particle/technique/UiParticleTechnique.h"

UiParticleRenderer::UiParticleRenderer(UiParticleTechnique* technique) : m_technique(technique) {}

UiParticleRenderer::~UiParticleRenderer() = default;

// A renderer without a technique counts as a template, so its texture is only named.
bool UiParticleRenderer::IsTemplateTechnique() const { return !m_technique || m_technique->IsTemplate(); }

void UiParticleRenderer::SetMaterialTexture(const char* name) {
    m_textureName = name;
    m_fullTextureName = UiParticleDataManager::SharedParticleDataMgr()->GetTextureFolder();
    // No separator is put in, so the folder must end with its own: "a/" and "b" give "a/b". The
    // folder is read at this moment; a later change to it does not reach names already built.
    m_fullTextureName += m_textureName.c_str();
}

void UiParticleRenderer::CopyAttributesTo(UiParticleRenderer* target) {
    if (!target || target == this) return;
    // Goes through the setter so that the target gets a full name too, even when this renderer is
    // a template holding only the short one.
    target->SetMaterialTexture(m_textureName.c_str());
    target->SetMaterialType(m_materialType);
    target->m_addPowerRatio = m_addPowerRatio;
}

bool UiParticleRenderer::SetAttribute(unsigned keyHash, const char* value) {
    switch (keyHash) {
        case UiParticleKey::texture_name:
            // A template only names its texture; its live copies load it.
            if (IsTemplateTechnique())
                m_textureName = value;
            else
                SetMaterialTexture(value);
            return true;
        case UiParticleKey::mat_type:
            // Null and text that is not a number both give type 0.
            SetMaterialType(static_cast<MaterialType>(value ? std::atoi(value) : 0));
            return true;
        case UiParticleKey::add_power_ratio:
            m_addPowerRatio = value ? static_cast<float>(std::atof(value)) : 0.0f;
            return true;
        default:
            return false;
    }
}

bool UiParticleRenderer::GetAttribute(const char* key, char* buffer, std::size_t length) {
    if (!key) return false;
    if (std::strcmp(key, "texture_name") == 0) return WriteAttributeText(buffer, length, m_textureName.c_str());
    // Can be read but not set or saved, since it is derived from the folder and the short name.
    if (std::strcmp(key, "full_tex_name") == 0) return WriteAttributeText(buffer, length, m_fullTextureName.c_str());
    if (std::strcmp(key, "mat_type") == 0)
        return WriteAttributeText(buffer, length, UiParticleHelper::ToString(static_cast<int>(m_materialType)));
    if (std::strcmp(key, "add_power_ratio") == 0)
        return WriteAttributeText(buffer, length, UiParticleHelper::ToString(m_addPowerRatio));
    return false;
}

bool UiParticleRenderer::SetDynAttrib(unsigned keyHash, DynamicAttribute* value) {
    (void)keyHash;
    (void)value;
    // No dynamic attribute is handled at this level, so each key is reported as not taken.
    return false;
}

void UiParticleRenderer::SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) {
    if (!document || !element) return;
    // An empty name, type 0 and a ratio of 0 are left out, which keeps the script to the settings
    // that were changed.
    if (!m_textureName.empty()) SaveKeyElement(document, element, "texture_name", m_textureName.c_str());
    if (m_materialType != 0)
        SaveKeyElement(document, element, "mat_type", UiParticleHelper::ToString(static_cast<int>(m_materialType)));
    if (!UiParticleHelper::IsEqual(m_addPowerRatio, 0.0f))
        SaveKeyElement(document, element, "add_power_ratio", UiParticleHelper::ToString(m_addPowerRatio));
}
