/*
 * Places new particles at random points of an oriented box. The size and the two box axes are the
 * source values, and GenAreaAxes turns them into three half-extent vectors that InitParticlePos
 * scales by random factors. Whatever changes the size or an axis must call GenAreaAxes afterwards,
 * or particles keep spawning in the old box. The attribute methods handle the box keys and pass
 * others to the base emitter.
 */
#include "effects/particle/emitters/UiParticleBoxEmitter.h"

#include <cstdlib>
#include <cstring>

#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"

const e2d::Vec3 UiParticleBoxEmitter::VECTOR3_ZERO(0.0f, 0.0f, 0.0f);
const e2d::Vec3 UiParticleBoxEmitter::VECTOR3_UNIT_Z(0.0f, 0.0f, 1.0f);
const e2d::Vec3 UiParticleBoxEmitter::VECTOR3_UNIT_Y(0.0f, 1.0f, 0.0f);

UiParticleBoxEmitter::UiParticleBoxEmitter(UiParticleTechnique* technique)
    : UiParticleEmitter(technique), m_boxDir(VECTOR3_UNIT_Z), m_boxUp(VECTOR3_UNIT_Y) {
    m_typeName = "Box";
    // Needs both axes already set, which the initializer list has done.
    GenAreaAxes();
}

// With the starting axes, up x direction is (0,1,0) x (0,0,1) = (1,0,0), so a size of (4,2,6)
// gives the half-extents (2,0,0), (0,1,0) and (0,0,3).
void UiParticleBoxEmitter::GenAreaAxes() {
    m_xRange = m_boxUp.cross(m_boxDir) * (m_size3.x * 0.5f);
    m_yRange = m_boxUp * (m_size3.y * 0.5f);
    m_zRange = m_boxDir * (m_size3.z * 0.5f);
}

void UiParticleBoxEmitter::SetBoxDir(const e2d::Vec3& direction) {
    m_boxDir = direction.getNormalized();
    UiParticleHelper::Perpendicular(&m_boxUp, &m_boxDir);
    // Up must have unit length, as it scales both the height and the width half-extent.
    m_boxUp.normalize();
    GenAreaAxes();
}

void UiParticleBoxEmitter::SetSize(const e2d::Vec3& size) {
    m_size3 = size;
    GenAreaAxes();
}

void UiParticleBoxEmitter::InitParticlePos(UiParticle* particle) {
    // Separate statements fix the order of the draws; C++ leaves the order open for calls inside
    // one sum.
    const float sx = static_cast<float>(UiParticleHelper::SymmetricRandom());
    const float sy = static_cast<float>(UiParticleHelper::SymmetricRandom());
    const float sz = static_cast<float>(UiParticleHelper::SymmetricRandom());
    // With the emitter at (10,0,0), half-extents (2,0,0), (0,1,0), (0,0,3) and draws 0.5, -1, 0,
    // the particle starts at (11,-1,0).
    particle->position = m_position + m_xRange * sx + m_yRange * sy + m_zRange * sz;
}

void UiParticleBoxEmitter::CopyAttributesTo(UiParticleEmitter* target) {
    UiParticleEmitter::CopyAttributesTo(target);
    // Gives null for a null target or another emitter kind, which then receives the base
    // attributes only.
    UiParticleBoxEmitter* box = dynamic_cast<UiParticleBoxEmitter*>(target);
    if (!box || box == this) return;
    box->m_size3 = m_size3;
    box->m_boxDir = m_boxDir;
    // Copied directly and not through SetBoxDir, so the target gets exactly this up vector and not
    // a newly derived one.
    box->m_boxUp = m_boxUp;
    box->GenAreaAxes();
}

bool UiParticleBoxEmitter::SetAttribute(unsigned keyHash, const char* value) {
    const float number = value ? static_cast<float>(std::atof(value)) : 0.0f;
    switch (keyHash) {
        case UiParticleKey::size: {
            e2d::Vec3 size;
            UiParticleHelper::ParseVec3(value, &size);
            SetSize(size);
            return true;
        }
        case UiParticleKey::box_dir: {
            e2d::Vec3 direction;
            UiParticleHelper::ParseVec3(value, &direction);
            SetBoxDir(direction);
            return true;
        }
        // The three single keys replace one component and keep the others: width 4 on a size of
        // (1,2,3) gives (4,2,3). A later size key overrides them all.
        case UiParticleKey::box_width: SetSize(e2d::Vec3(number, m_size3.y, m_size3.z)); return true;
        case UiParticleKey::box_height: SetSize(e2d::Vec3(m_size3.x, number, m_size3.z)); return true;
        case UiParticleKey::box_depth: SetSize(e2d::Vec3(m_size3.x, m_size3.y, number)); return true;
        default: return UiParticleEmitter::SetAttribute(keyHash, value);
    }
}

bool UiParticleBoxEmitter::GetAttribute(const char* key, char* buffer, std::size_t length) {
    if (key && std::strcmp(key, "size") == 0) return WriteAttributeText(buffer, length, UiParticleHelper::ToString(m_size3));
    // Reads back the normalised direction, so a direction set as (0,0,5) comes back as (0,0,1).
    if (key && std::strcmp(key, "box_dir") == 0) return WriteAttributeText(buffer, length, UiParticleHelper::ToString(m_boxDir));
    return UiParticleEmitter::GetAttribute(key, buffer, length);
}

void UiParticleBoxEmitter::SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) {
    UiParticleEmitter::SaveScript(document, element);
    if (!document || !element) return;
    if (!UiParticleHelper::IsEqual(m_size3, VECTOR3_ZERO))
        SaveKeyElement(document, element, "size", UiParticleHelper::ToString(m_size3));
    // The constructor starts from this same constant, so a left-out key means the starting
    // direction. Up is not written; SetBoxDir derives it again on reading.
    if (!UiParticleHelper::IsEqual(m_boxDir, VECTOR3_UNIT_Z))
        SaveKeyElement(document, element, "box_dir", UiParticleHelper::ToString(m_boxDir));
}
