/*
 * Keeps a list of actors it does not own and answers ray queries by testing their shapes one after
 * another for the nearest hit. Adding and removing keep the list and the actor's scene pointer in
 * step, which lets an actor be in one scene at most.
 */
#include "platform/physics/PxScene.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PxFoundation.h"
#include "platform/physics/PxGeometryQuery.h"
#include "platform/physics/PxPhysics.h"
#include "platform/physics/PxRigidActor.h"
#include "platform/physics/PxShape.h"

namespace {

void Report(PxErrorCode code, const char* message) {
    if (PxFoundation* f = PxGetFoundation()) f->error(code, __FILE__, __LINE__, message);
}

}  // namespace

PxSceneDesc::PxSceneDesc(const PxTolerancesScale& scale) : gravity(0.0f, 0.0f, 0.0f), toleranceLength(scale.length) {}

PxScene::PxScene(const PxSceneDesc& desc) : m_Gravity(desc.gravity) {}

bool PxScene::addActor(PxRigidActor& actor) {
    if (actor.m_Scene) {
        Report(PxErrorCode::eINVALID_OPERATION, "PxScene::addActor: the actor is in a scene already");
        return false;
    }
    m_Actors.push_back(&actor);
    actor.m_Scene = this;
    return true;
}

// An actor that is not in this scene is left untouched. The flag is ignored.
void PxScene::removeActor(PxRigidActor& actor, bool) {
    auto it = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (it == m_Actors.end()) return;
    m_Actors.erase(it);
    actor.m_Scene = nullptr;
}

bool PxScene::raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastBuffer& hitCall,
                      PxHitFlags hitFlags, const PxQueryFilterData& filterData) const {
    // Cleared first, so a failed query cannot show the previous hit; on a miss the old block
    // contents remain and must not be read.
    hitCall.hasBlock = false;
    // Written as a negated comparison so that NaN fails too; the distance test below does the
    // same, while an infinite distance passes.
    if (!(std::fabs(unitDir.magnitude() - 1.0f) <= 1e-3f)) {
        Report(PxErrorCode::eINVALID_PARAMETER, "PxScene::raycast: the direction must be a unit vector");
        return false;
    }
    if (!(distance >= 0.0f)) {
        Report(PxErrorCode::eINVALID_PARAMETER, "PxScene::raycast: the distance must not be negative");
        return false;
    }
    if (!origin.isFinite()) return false;
    // Every actor here is static.
    if (!(filterData.flags & PxQueryFlag::eSTATIC)) return false;

    PxRaycastHit best;
    bool found = false;
    for (PxRigidActor* actor : m_Actors) {
        const uint32_t n = actor->getNbShapes();
        for (uint32_t i = 0; i < n; ++i) {
            PxShape* shape = nullptr;
            actor->getShapes(&shape, 1, i);
            if (!(shape->getFlags() & PxShapeFlag::eSCENE_QUERY_SHAPE)) continue;
            // Shape frame to actor frame to world, so the order of the product matters.
            const PxTransform pose = actor->getGlobalPose() * shape->getLocalPose();
            PxRaycastHit hit;
            // The ray is shortened to the best hit so far: after a hit at 5, a shape first met at
            // 8 is a miss.
            const float limit = found ? best.distance : distance;
            if (!PxGeometryQuery::raycast(origin, unitDir, shape->getGeometry(), pose, limit, hit)) continue;
            // The limit is inclusive, so an equal distance still gets here; the shape tested first
            // keeps the hit.
            if (found && hit.distance >= best.distance) continue;
            hit.shape = shape;
            hit.actor = actor;
            best = hit;
            found = true;
        }
    }
    if (!found) return false;
    // Drops unknown bits from the request. The flags do not limit the work: the geometry test
    // fills its fields regardless.
    best.flags = hitFlags & (PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eUV |
                             PxHitFlag::eFACE_INDEX);
    hitCall.block = best;
    hitCall.hasBlock = true;
    return true;
}

// The actors survive the scene. Detaching them clears their scene pointers, so a later release of
// an actor does not reach into freed memory.
void PxScene::release() {
    while (!m_Actors.empty()) removeActor(*m_Actors.back());
    delete this;
}
