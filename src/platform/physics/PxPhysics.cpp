/*
 * Makes the SDK's objects: each create call checks its arguments, reports bad ones through the
 * foundation and returns null, or else allocates. Running out of memory also gives null but is not
 * reported. The physics object keeps no list of what it makes, so callers release each object
 * themselves.
 */
#include "platform/physics/PxPhysics.h"

#include <cmath>
#include <new>

namespace {

// The finite test rejects infinity and NaN; zero is accepted.
bool IsSetting(float v) { return std::isfinite(v) && v >= 0.0f; }

}  // namespace

// Drops one reference. The material is freed with the last one, so it outlives its creator's
// release while a shape still holds it.
void PxMaterial::release() {
    if (--m_RefCount == 0) delete this;
}

PxMaterial* PxPhysics::createMaterial(float staticFriction, float dynamicFriction, float restitution) {
    if (!IsSetting(staticFriction) || !IsSetting(dynamicFriction) || !IsSetting(restitution)) {
        m_Foundation->error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                            "PxPhysics::createMaterial: friction and restitution must be finite and not negative");
        return nullptr;
    }
    return new (std::nothrow) PxMaterial(staticFriction, dynamicFriction, restitution);
}

PxScene* PxPhysics::createScene(const PxSceneDesc& desc) {
    if (!desc.isValid()) {
        m_Foundation->error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                            "PxPhysics::createScene: the scene descriptor is not valid");
        return nullptr;
    }
    return new (std::nothrow) PxScene(desc);
}

PxRigidStatic* PxPhysics::createRigidStatic(const PxTransform& pose) {
    if (!pose.isValid()) {
        m_Foundation->error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                            "PxPhysics::createRigidStatic: the pose is not valid");
        return nullptr;
    }
    return new (std::nothrow) PxRigidStatic(pose);
}

PxShape* PxPhysics::createShape(const PxGeometry& geometry, const PxMaterial& material, bool isExclusive,
                                PxShapeFlags shapeFlags) {
    // Starts false so that a geometry type outside the two cases is refused. The type tag decides
    // the downcast, so it must match the object's real class.
    bool valid = false;
    switch (geometry.getType()) {
        case PxGeometryType::eCAPSULE: valid = static_cast<const PxCapsuleGeometry&>(geometry).isValid(); break;
        case PxGeometryType::eHEIGHTFIELD: valid = static_cast<const PxHeightFieldGeometry&>(geometry).isValid(); break;
    }
    if (!valid) {
        m_Foundation->error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                            "PxPhysics::createShape: the geometry is not valid");
        return nullptr;
    }
    // The const is cast away because the shape takes a counted reference, which changes the
    // material's count.
    return new (std::nothrow) PxShape(geometry, const_cast<PxMaterial&>(material), isExclusive, shapeFlags);
}

// Frees this object alone; the foundation stays and has its own release.
void PxPhysics::release() { delete this; }

// The foundation is kept by pointer, so it must outlive the physics object.
PxPhysics* PxCreatePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale, bool, PxPvd*) {
    if (version != PX_PHYSICS_VERSION) {
        foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxCreatePhysics: the version does not match this SDK");
        return nullptr;
    }
    if (!scale.isValid()) {
        foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxCreatePhysics: the tolerance scale is not valid");
        return nullptr;
    }
    return new (std::nothrow) PxPhysics(foundation, scale);
}

void PxRegisterArticulations(PxPhysics&) {}
void PxRegisterHeightFields(PxPhysics&) {}
void PxRegisterCloth(PxPhysics&) {}
void PxRegisterParticles(PxPhysics&) {}
