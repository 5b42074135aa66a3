/*
 * Passes each report of the physics SDK to the runtime log, with an empty text in place of a null
 * pointer.
 */
#include "runtime_ext/physics/PhysicsErrorCallback.h"

#include "platform/runtime/core/LogFrontEnd.h"

void PxDefaultErrorCallback::reportError(PxErrorCode, const char* message, const char* file, int) {
    rt::LogMessage(kLogPhysics, "%s", message ? message : "");
    rt::LogMessage(kLogPhysics, "%s", file ? file : "");
}

PxErrorCallback& getSampleErrorCallback() {
    static PxDefaultErrorCallback* callback = new PxDefaultErrorCallback();
    return *callback;
}
