/*
 * Places new particles on a segment kept relative to the emitter position. Attributes,
 * SetLinePostion or a copy define the segment; InitParticlePos then reads it for each particle
 * and, in stepping mode, advances a walking point that it shares with those setters. The end and
 * the unit direction are derived from start and line, so code that changes either of those two
 * must refresh them as well.
 */
#include "effects/particle/emitters/UiParticleLineEmitter.h"

#include <cstdlib>
#include <cstring>

#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"

UiParticleLineEmitter::UiParticleLineEmitter(UiParticleTechnique* technique) : UiParticleEmitter(technique) {
    m_typeName = "Line";
}

void UiParticleLineEmitter::SetLinePostion(const e2d::Vec3& start, const e2d::Vec3& line) {
    m_start = start;
    m_end = start + line;
    m_line = line;
    m_currentPoint = start;
    m_unitDirection = line.getNormalized();
}

void UiParticleLineEmitter::InitParticlePos(UiParticle* particle) {
    if (m_randomized) {
        particle->position = m_position + m_start + m_line * static_cast<float>(UiParticleHelper::UnitRandom());
        return;
    }
    // The step comes before the placing. With start 0, a line of length 1 and increment 0.5, the
    // particles land at 0.5 and 1.0, then at 0.5 again.
    const e2d::Vec3 next = m_currentPoint + m_unitDirection * m_increment;
    particle->position = m_position + next;
    m_currentPoint = next;
    const e2d::Vec3 past = m_currentPoint - m_end;
    // Reached means within 0.001 units (the squared distance is compared); passed means the rest
    // vector points along the line. The squared test catches rounding that stops just short of the
    // end.
    if (past.lengthSquared() <= 0.000001f || m_unitDirection.dot(past) > 0.0f) m_currentPoint = m_start;
}

void UiParticleLineEmitter::CopyAttributesTo(UiParticleEmitter* target) {
    UiParticleEmitter::CopyAttributesTo(target);
    UiParticleLineEmitter* line = dynamic_cast<UiParticleLineEmitter*>(target);
    if (!line || line == this) return;
    // Going through the setter also rebuilds the target's end and unit direction and puts its walk
    // back at the start.
    line->SetLinePostion(m_start, m_line);
    line->m_randomized = m_randomized;
    line->m_increment = m_increment;
}

bool UiParticleLineEmitter::SetAttribute(unsigned keyHash, const char* value) {
    switch (keyHash) {
        case UiParticleKey::start_point:
            UiParticleHelper::ParseVec3(value, &m_start);
            m_currentPoint = m_start;
            // Both keys recompute the end from start and line, so they may arrive in either order.
            m_end = m_start + m_line;
            return true;
        case UiParticleKey::line_direction:
            UiParticleHelper::ParseVec3(value, &m_line);
            m_end = m_start + m_line;
            m_unitDirection = m_line.getNormalized();
            return true;
        case UiParticleKey::is_randomized: m_randomized = UiParticleHelper::ParseBool(value); return true;
        case UiParticleKey::increment: m_increment = value ? static_cast<float>(std::atof(value)) : 0.0f; return true;
        default: return UiParticleEmitter::SetAttribute(keyHash, value);
    }
}

bool UiParticleLineEmitter::GetAttribute(const char* key, char* buffer, std::size_t length) {
    using H = UiParticleHelper;
    if (!key) return false;
    if (std::strcmp(key, "start_point") == 0) return WriteAttributeText(buffer, length, H::ToString(m_start));
    if (std::strcmp(key, "line_direction") == 0) return WriteAttributeText(buffer, length, H::ToString(m_line));
    if (std::strcmp(key, "is_randomized") == 0) return WriteAttributeText(buffer, length, H::ToString(m_randomized));
    if (std::strcmp(key, "increment") == 0) return WriteAttributeText(buffer, length, H::ToString(m_increment));
    return UiParticleEmitter::GetAttribute(key, buffer, length);
}

void UiParticleLineEmitter::SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) {
    UiParticleEmitter::SaveScript(document, element);
    if (!document || !element) return;
    using H = UiParticleHelper;
    SaveKeyElement(document, element, "start_point", H::ToString(m_start));
    SaveKeyElement(document, element, "line_direction", H::ToString(m_line));
    // True is the default, so only false needs writing.
    if (!m_randomized) SaveKeyElement(document, element, "is_randomized", H::ToString(false));
    if (!H::IsEqual(m_increment, DEFAULT_INC)) SaveKeyElement(document, element, "increment", H::ToString(m_increment));
}
