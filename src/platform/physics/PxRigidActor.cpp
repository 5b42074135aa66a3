/*
 * Keeps an actor's pose and its list of attached shapes. Attaching takes a reference on the shape
 * and detaching gives it back, so the list and the counts must change together.
 */
#include "platform/physics/PxRigidActor.h"

#include <algorithm>

#include "platform/physics/PxFoundation.h"
#include "platform/physics/PxScene.h"
#include "platform/physics/PxShape.h"

namespace {

// Without a foundation the message is dropped.
void Report(PxErrorCode code, const char* message) {
    if (PxFoundation* f = PxGetFoundation()) f->error(code, __FILE__, __LINE__, message);
}

}  // namespace

PxRigidActor::~PxRigidActor() = default;

void PxRigidActor::setGlobalPose(const PxTransform& pose) {
    if (!pose.isValid()) {
        Report(PxErrorCode::eINVALID_PARAMETER, "PxRigidActor::setGlobalPose: the pose is not valid");
        return;
    }
    m_GlobalPose = pose;
}

bool PxRigidActor::attachShape(PxShape& shape) {
    if (std::find(m_Shapes.begin(), m_Shapes.end(), &shape) != m_Shapes.end() ||
        (shape.isExclusive() && shape.m_Actor != nullptr)) {
        Report(PxErrorCode::eINVALID_OPERATION, "PxRigidActor::attachShape: an exclusive shape is attached already");
        return false;
    }
    m_Shapes.push_back(&shape);
    // The first actor to attach a shared shape stays recorded; later ones leave it alone.
    if (!shape.m_Actor) shape.m_Actor = this;
    shape.acquireReference();
    return true;
}

void PxRigidActor::detachShape(PxShape& shape) {
    auto it = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (it == m_Shapes.end()) return;
    // Erased before the release below, which may free the shape.
    m_Shapes.erase(it);
    if (shape.m_Actor == this) shape.m_Actor = nullptr;
    shape.release();
}

uint32_t PxRigidActor::getShapes(PxShape** buffer, uint32_t bufferSize, uint32_t startIndex) const {
    uint32_t n = 0;
    // A start index past the end copies nothing and returns 0.
    for (size_t i = startIndex; i < m_Shapes.size() && n < bufferSize; ++i) buffer[n++] = m_Shapes[i];
    return n;
}

void PxRigidActor::release() {
    // Leaves the scene first, so that the scene's list does not keep a pointer to a freed actor.
    if (m_Scene) m_Scene->removeActor(*this);
    while (!m_Shapes.empty()) detachShape(*m_Shapes.back());
    delete this;
}
