/*
 * Keeps the installed physics module's pointer; it is never deleted here.
 */
#include "platform/runtime/physics/IPhysics.h"

namespace rt {

namespace {
IPhysics* s_physics = nullptr;
}

void SetIPhysics(IPhysics* physics) { s_physics = physics; }
IPhysics* GetIPhysics() { return s_physics; }

}  // namespace rt
