/*
 * Holds one capsule or height field by value, of a kind fixed when the shape is made. The geometry
 * and pose setters check their input first; a bad value is reported through the foundation, if
 * there is one, and leaves the shape as it was. The shape counts its own references, and it holds
 * one on its material from construction to destruction.
 */
#include "platform/physics/PxShape.h"

#include "platform/physics/PxFoundation.h"
#include "platform/physics/PxMaterial.h"

namespace {

void Report(const char* message) {
    if (PxFoundation* f = PxGetFoundation()) f->error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, message);
}

}  // namespace

PxShape::PxShape(const PxGeometry& geometry, PxMaterial& material, bool exclusive, PxShapeFlags flags)
    : m_Material(&material), m_Flags(flags), m_Exclusive(exclusive) {
    m_Geometry.type = geometry.getType();
    // Whatever is not a capsule is cast to a height field without a check, so callers must pass
    // one of these two kinds.
    if (m_Geometry.type == PxGeometryType::eCAPSULE)
        m_Geometry.capsule = static_cast<const PxCapsuleGeometry&>(geometry);
    else
        m_Geometry.heightField = static_cast<const PxHeightFieldGeometry&>(geometry);
    ++material.m_RefCount;
}

PxShape::~PxShape() { m_Material->release(); }

bool PxShape::getCapsuleGeometry(PxCapsuleGeometry& out) const {
    if (m_Geometry.type != PxGeometryType::eCAPSULE) return false;
    out = m_Geometry.capsule;
    return true;
}

const PxGeometry& PxShape::getGeometry() const {
    if (m_Geometry.type == PxGeometryType::eCAPSULE) return m_Geometry.capsule;
    return m_Geometry.heightField;
}

void PxShape::setGeometry(const PxGeometry& geometry) {
    // Must come before the casts below, which rely on the kind that getType() returns.
    if (geometry.getType() != m_Geometry.type) {
        Report("PxShape::setGeometry: a shape keeps the kind of geometry it was made with");
        return;
    }
    if (geometry.getType() == PxGeometryType::eCAPSULE) {
        const auto& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        if (!capsule.isValid()) {
            Report("PxShape::setGeometry: the geometry is not valid");
            return;
        }
        m_Geometry.capsule = capsule;
    } else {
        const auto& field = static_cast<const PxHeightFieldGeometry&>(geometry);
        if (!field.isValid()) {
            Report("PxShape::setGeometry: the geometry is not valid");
            return;
        }
        m_Geometry.heightField = field;
    }
}

void PxShape::setLocalPose(const PxTransform& pose) {
    if (!pose.isValid()) {
        Report("PxShape::setLocalPose: the pose is not valid");
        return;
    }
    m_LocalPose = pose;
}

void PxShape::release() {
    // The count starts at 1 for the creator, so one acquire and two releases free the shape. A
    // caller that gave up its reference must not use the shape again.
    if (--m_RefCount == 0) delete this;
}
