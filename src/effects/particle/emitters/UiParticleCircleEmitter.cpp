/*
 * Starts particles on a circle or ellipse around the emitter position, at random angles or at a
 * running angle that advances by a fixed step. InitParticlePos computes a point in the ring's own
 * plane, stores it in m_localPoint and turns it by m_orientation. InitParticleDirection reuses
 * that stored point, so for an outward direction it must run after InitParticlePos for the same
 * particle. SetNormal keeps the normal and the orientation in step.
 */
#include "effects/particle/emitters/UiParticleCircleEmitter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"

const e2d::Vec3 UiParticleCircleEmitter::DEFAULT_NORMAL(0.0f, 1.0f, 0.0f);
const e2d::Vec3 UiParticleCircleEmitter::VECTOR3_ZERO(0.0f, 0.0f, 0.0f);
const e2d::Vec3 UiParticleCircleEmitter::VECTOR3_UNIT_X(1.0f, 0.0f, 0.0f);
const e2d::Vec3 UiParticleCircleEmitter::VECTOR3_UNIT_Z(0.0f, 0.0f, 1.0f);
const e2d::Vec3 UiParticleCircleEmitter::VECTOR3_UNIT_Y(0.0f, 1.0f, 0.0f);
const e2d::Quaternion UiParticleCircleEmitter::QUATERNION_IDENTITY(0.0f, 0.0f, 0.0f, 1.0f);

// The identity orientation matches the default normal, +Y, so SetNormal need not be called here.
UiParticleCircleEmitter::UiParticleCircleEmitter(UiParticleTechnique* technique)
    : UiParticleEmitter(technique), m_normal(DEFAULT_NORMAL), m_orientation(QUATERNION_IDENTITY) {
    m_typeName = "Circle";
}

// Builds the shortest rotation from +Y to the normal, with d as the cosine of the angle between
// them. For (1,0,0), d is 0, s is about 1.414 and the quaternion is (0, 0, -0.707, 0.707): a
// quarter turn about -Z, which takes +Y to +X.
void UiParticleCircleEmitter::SetNormal(const e2d::Vec3& normal) {
    const e2d::Vec3 a = VECTOR3_UNIT_Y;
    const e2d::Vec3 b = normal.getNormalized();
    const float d = a.dot(b);
    if (d >= 1.0f) {
        // Rounding can push the dot product of two unit vectors slightly above 1, hence >= and not
        // an equality test.
        m_orientation = QUATERNION_IDENTITY;
    } else if (d < -0.999999f) {
        // Near the opposite direction s goes to 0 and the cross product vanishes, so the general
        // formula would divide by almost nothing. Any axis at right angles to +Y serves for the
        // half turn.
        m_orientation = e2d::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);  // half a turn about +X
    } else {
        const float s = std::sqrt(2.0f * (1.0f + d));
        const e2d::Vec3 axis = a.cross(b) * (1.0f / s);
        e2d::Quaternion q(axis.x, axis.y, axis.z, s * 0.5f);
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // Removes the rounding error from the length, so that the rotation does not scale the
        // ring.
        if (n > 0.0f) q = e2d::Quaternion(q.x / n, q.y / n, q.z / n, q.w / n);
        m_orientation = q;
    }
    // Kept as given, not normalised, so GetAttribute and SaveScript return the vector that was
    // set.
    m_normal = normal;
}

void UiParticleCircleEmitter::InitParticlePos(UiParticle* particle) {
    float a;
    if (m_random) {
        a = static_cast<float>(UiParticleHelper::UnitRandom() * 360.0);
    } else {
        // Steps before use: from angle 0 with step 10 the first particle sits at 10 degrees, not
        // 0. An angle of exactly 360 stays, and the next one, 370, becomes 10. One subtraction is
        // enough while neither the angle nor the step exceeds 360.
        a = m_circleAngle + m_step;
        if (a > 360.0f) a -= 360.0f;
        m_circleAngle = a;
    }
    const float radians = a * UiParticleHelper::DEG_TO_RAD;
    const float x = std::cos(radians) * m_xRadius;
    const float z = std::sin(radians) * m_zRadius;
    // Chooses the plane of the ring before it is turned: 2 is XY, 1 is XZ and other values give
    // YZ, where the x radius runs along Y. Only the XZ ring is at right angles to +Y, so only
    // there is the normal the ring's own axis. Type 1 with radii 2 and 1 at 90 degrees gives about
    // (0,0,1).
    switch (m_axisType) {
        case 2: m_localPoint = e2d::Vec3(x, z, 0.0f); break;
        case 1: m_localPoint = e2d::Vec3(x, 0.0f, z); break;
        default: m_localPoint = e2d::Vec3(0.0f, x, z); break;
    }
    // The orientation turns only the local point; the emitter position is added afterwards and is
    // not rotated.
    particle->position = m_position + m_orientation * m_localPoint;
}

void UiParticleCircleEmitter::InitParticleDirection(UiParticle* particle) {
    if (!m_autoDirection) {
        UiParticleEmitter::InitParticleDirection(particle);
        return;
    }
    // Normalises the stored point in place, which makes it the unit vector from the centre to the
    // particle: (3,0,0) becomes (1,0,0). On an ellipse this is still the line from the centre, not
    // the perpendicular to the curve.
    m_localPoint.normalize();
    particle->direction = m_orientation * m_localPoint;
}

void UiParticleCircleEmitter::CopyAttributesTo(UiParticleEmitter* target) {
    UiParticleEmitter::CopyAttributesTo(target);
    UiParticleCircleEmitter* circle = dynamic_cast<UiParticleCircleEmitter*>(target);
    if (!circle || circle == this) return;
    circle->m_random = m_random;
    circle->m_step = m_step;
    // The running angle goes along, so a stepping copy continues from where this emitter stands.
    circle->m_circleAngle = m_circleAngle;
    circle->m_xRadius = m_xRadius;
    circle->m_zRadius = m_zRadius;
    circle->m_autoDirection = m_autoDirection;
    circle->m_axisType = m_axisType;
    // Going through SetNormal also rebuilds the target's orientation, which is not copied above.
    circle->SetNormal(m_normal);
}

bool UiParticleCircleEmitter::SetAttribute(unsigned keyHash, const char* value) {
    const float number = value ? static_cast<float>(std::atof(value)) : 0.0f;
    switch (keyHash) {
        case UiParticleKey::circle_random: m_random = UiParticleHelper::ParseBool(value); return true;
        case UiParticleKey::circle_step: m_step = number; return true;
        case UiParticleKey::circle_angle: m_circleAngle = number; return true;
        case UiParticleKey::circle_normal: {
            e2d::Vec3 normal;
            UiParticleHelper::ParseVec3(value, &normal);
            SetNormal(normal);
            return true;
        }
        case UiParticleKey::circle_x_radius: m_xRadius = number; return true;
        case UiParticleKey::circle_z_radius: m_zRadius = number; return true;
        case UiParticleKey::circle_auto_dir: m_autoDirection = UiParticleHelper::ParseBool(value); return true;
        // The number is stored unchecked; InitParticlePos treats anything but 1 and 2 as the YZ
        // plane, and a null value gives 0.
        case UiParticleKey::axis_type: m_axisType = value ? std::atoi(value) : 0; return true;
        // Sets both radii, so an x or z radius key has to come after it to make an ellipse.
        // GetAttribute has no matching case here and reports the two radii separately.
        case UiParticleKey::circle_radius: m_xRadius = m_zRadius = number; return true;
        default: return UiParticleEmitter::SetAttribute(keyHash, value);
    }
}

bool UiParticleCircleEmitter::GetAttribute(const char* key, char* buffer, std::size_t length) {
    using H = UiParticleHelper;
    if (!key) return false;
    auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
    if (is("circle_random")) return WriteAttributeText(buffer, length, H::ToString(m_random));
    if (is("circle_step")) return WriteAttributeText(buffer, length, H::ToString(m_step));
    if (is("circle_angle")) return WriteAttributeText(buffer, length, H::ToString(m_circleAngle));
    if (is("circle_normal")) return WriteAttributeText(buffer, length, H::ToString(m_normal));
    if (is("circle_x_radius")) return WriteAttributeText(buffer, length, H::ToString(m_xRadius));
    if (is("circle_z_radius")) return WriteAttributeText(buffer, length, H::ToString(m_zRadius));
    if (is("circle_auto_dir")) return WriteAttributeText(buffer, length, H::ToString(m_autoDirection));
    if (is("axis_type")) return WriteAttributeText(buffer, length, H::ToString(static_cast<int>(m_axisType)));
    return UiParticleEmitter::GetAttribute(key, buffer, length);
}

void UiParticleCircleEmitter::SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) {
    UiParticleEmitter::SaveScript(document, element);
    if (!document || !element) return;
    using H = UiParticleHelper;
    // From here on, only values that differ from the defaults are written. Changing a default
    // therefore changes what saved files without that key mean. The random flag is written only
    // when off, the automatic direction below only when on.
    if (!m_random) SaveKeyElement(document, element, "circle_random", H::ToString(false));
    if (!H::IsEqual(m_step, DEFAULT_STEP)) SaveKeyElement(document, element, "circle_step", H::ToString(m_step));
    if (!H::IsEqual(m_circleAngle, DEFAULT_ANGLE))
        SaveKeyElement(document, element, "circle_angle", H::ToString(m_circleAngle));
    if (!H::IsEqual(m_normal, DEFAULT_NORMAL)) SaveKeyElement(document, element, "circle_normal", H::ToString(m_normal));
    if (!H::IsEqual(m_xRadius, DEFAULT_RADIUS))
        SaveKeyElement(document, element, "circle_x_radius", H::ToString(m_xRadius));
    if (!H::IsEqual(m_zRadius, DEFAULT_RADIUS))
        SaveKeyElement(document, element, "circle_z_radius", H::ToString(m_zRadius));
    if (m_autoDirection) SaveKeyElement(document, element, "circle_auto_dir", H::ToString(true));
    if (m_axisType != DEFAULT_AXIS)
        SaveKeyElement(document, element, "axis_type", H::ToString(static_cast<int>(m_axisType)));
}
