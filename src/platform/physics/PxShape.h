#pragma once
// A shape: a geometry with a material and flags, attached to an actor. Shapes are counted
// references: creation holds one, every actor a shape is attached to holds one, and the
// shape is freed when the last is released. An exclusive shape belongs to one actor at most.
// Main thread only.
#include <cstdint>

#include "platform/physics/PxGeometry.h"
#include "platform/physics/PxMath.h"

class PxMaterial;
class PxRigidActor;
class PxPhysics;

namespace PxShapeFlag {
enum : uint8_t {
    eSIMULATION_SHAPE = 1 << 0,
    eSCENE_QUERY_SHAPE = 1 << 1,  // scene queries test it
    eTRIGGER_SHAPE = 1 << 2,
    eVISUALIZATION = 1 << 3,
};
}
typedef uint8_t PxShapeFlags;

class PxShape {
public:
    PxGeometryType getGeometryType() const { return m_Geometry.type; }
    // False (and `out` untouched) when the shape holds another kind of geometry.
    bool getCapsuleGeometry(PxCapsuleGeometry& out) const;
    // The geometry the shape tests against.
    const PxGeometry& getGeometry() const;
    // A new geometry of the same kind; an invalid one or another kind is reported and ignored.
    void setGeometry(const PxGeometry& geometry);
    // The pose relative to the actor (identity when made).
    const PxTransform& getLocalPose() const { return m_LocalPose; }
    void setLocalPose(const PxTransform& pose);
    PxShapeFlags getFlags() const { return m_Flags; }
    void setFlags(PxShapeFlags flags) { m_Flags = flags; }
    PxMaterial* getMaterial() const { return m_Material; }
    bool isExclusive() const { return m_Exclusive; }
    // The actor it is attached to (the first one for a shared shape); null when none.
    PxRigidActor* getActor() const { return m_Actor; }

    uint32_t getReferenceCount() const { return m_RefCount; }
    void acquireReference() { ++m_RefCount; }
    void release();

    void* userData = nullptr;

private:
    friend class PxPhysics;
    friend class PxRigidActor;
    PxShape(const PxGeometry& geometry, PxMaterial& material, bool exclusive, PxShapeFlags flags);
    ~PxShape();

    // Every geometry kind a shape can hold, one at a time.
    struct GeometryHolder {
        PxGeometryType type;
        PxCapsuleGeometry capsule;
        PxHeightFieldGeometry heightField;
    };

    GeometryHolder m_Geometry;
    PxTransform m_LocalPose;
    PxMaterial* m_Material;
    PxShapeFlags m_Flags;
    bool m_Exclusive;
    PxRigidActor* m_Actor = nullptr;
    uint32_t m_RefCount = 1;
};
