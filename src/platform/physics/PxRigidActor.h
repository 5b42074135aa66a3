#pragma once
// Actors: a global pose and the shapes attached to it. This SDK build has static actors only
// (PxRigidStatic); a scene that is never stepped has no use for moving ones. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/physics/PxMath.h"

class PxShape;
class PxScene;
class PxPhysics;

class PxRigidActor {
public:
    const PxTransform& getGlobalPose() const { return m_GlobalPose; }
    // Moves the actor; a pose that is not finite or not a rotation is reported and ignored.
    void setGlobalPose(const PxTransform& pose);
    // Holds a reference to the shape. False (reported) when an exclusive shape is attached
    // elsewhere already, or attached here.
    bool attachShape(PxShape& shape);
    void detachShape(PxShape& shape);
    uint32_t getNbShapes() const { return static_cast<uint32_t>(m_Shapes.size()); }
    // Copies up to `bufferSize` shapes from `startIndex`; the number copied.
    uint32_t getShapes(PxShape** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;
    PxScene* getScene() const { return m_Scene; }
    // Leaves its scene, drops its shapes and frees the actor.
    void release();

    void* userData = nullptr;

protected:
    explicit PxRigidActor(const PxTransform& pose) : m_GlobalPose(pose) {}
    virtual ~PxRigidActor();

private:
    friend class PxScene;
    PxTransform m_GlobalPose;
    std::vector<PxShape*> m_Shapes;
    PxScene* m_Scene = nullptr;
};

class PxRigidStatic : public PxRigidActor {
private:
    friend class PxPhysics;
    explicit PxRigidStatic(const PxTransform& pose) : PxRigidActor(pose) {}
    ~PxRigidStatic() override = default;
};
