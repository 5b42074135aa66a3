/*
 * Places particles on a sphere and, with auto direction on, aims them along the same outward
 * vector. InitParticlePos leaves that vector in m_lastUnit and InitParticleDirection reads it, so
 * a particle's position must be set before its direction; in the other order it would fly along
 * the vector of the particle before it.
 */
#include "effects/particle/emitters/UiParticleSphereEmitter.h"

#include <cstdlib>
#include <cstring>

#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"

UiParticleSphereEmitter::UiParticleSphereEmitter(UiParticleTechnique* technique) : UiParticleEmitter(technique) {
    m_typeName = "Sphere";
}

void UiParticleSphereEmitter::InitParticlePos(UiParticle* particle) {
    const float x = static_cast<float>(UiParticleHelper::SymmetricRandom());
    const float y = static_cast<float>(UiParticleHelper::SymmetricRandom());
    const float z = static_cast<float>(UiParticleHelper::SymmetricRandom());
    // Normalising drops the length of the draw: (0.3, 0, 0.4) has length 0.5 and becomes (0.6, 0,
    // 0.8), which at radius 64 is an offset of (38.4, 0, 51.2).
    m_lastUnit = e2d::Vec3(x, y, z).getNormalized();
    particle->position = m_position + m_lastUnit * m_radius;
}

void UiParticleSphereEmitter::InitParticleDirection(UiParticle* particle) {
    if (!m_autoDirection) {
        UiParticleEmitter::InitParticleDirection(particle);
        return;
    }
    float angle = 0.0f;
    GenerateAngle(angle);
    UiParticleHelper::RandomDeviant(angle, &m_up, &particle->direction, &m_lastUnit);
}

void UiParticleSphereEmitter::CopyAttributesTo(UiParticleEmitter* target) {
    UiParticleEmitter::CopyAttributesTo(target);
    UiParticleSphereEmitter* sphere = dynamic_cast<UiParticleSphereEmitter*>(target);
    if (!sphere || sphere == this) return;
    // m_lastUnit stays behind, as it belongs to the last particle this emitter placed; the target
    // writes its own with its next one.
    sphere->m_radius = m_radius;
    sphere->m_autoDirection = m_autoDirection;
}

bool UiParticleSphereEmitter::SetAttribute(unsigned keyHash, const char* value) {
    switch (keyHash) {
        // A null value gives radius 0, not the default, and so puts particles at the emitter
        // position itself.
        case UiParticleKey::sphere_radius: m_radius = value ? static_cast<float>(std::atof(value)) : 0.0f; return true;
        case UiParticleKey::sphere_aotu_dir: m_autoDirection = UiParticleHelper::ParseBool(value); return true;
        default: return UiParticleEmitter::SetAttribute(keyHash, value);
    }
}

bool UiParticleSphereEmitter::GetAttribute(const char* key, char* buffer, std::size_t length) {
    if (!key) return false;
    if (std::strcmp(key, "sphere_radius") == 0) return WriteAttributeText(buffer, length, UiParticleHelper::ToString(m_radius));
    if (std::strcmp(key, "sphere_aotu_dir") == 0)
        return WriteAttributeText(buffer, length, UiParticleHelper::ToString(m_autoDirection));
    return UiParticleEmitter::GetAttribute(key, buffer, length);
}

void UiParticleSphereEmitter::SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) {
    UiParticleEmitter::SaveScript(document, element);
    if (!document || !element) return;
    // A radius equal to the default is left out, so a script without the key depends on
    // DEFAULT_RADIUS.
    if (!UiParticleHelper::IsEqual(m_radius, DEFAULT_RADIUS))
        SaveKeyElement(document, element, "sphere_radius", UiParticleHelper::ToString(m_radius));
    if (m_autoDirection) SaveKeyElement(document, element, "sphere_aotu_dir", UiParticleHelper::ToString(true));
}
