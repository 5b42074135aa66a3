#pragma once
// The one error callback of the process's physics SDK objects: each report becomes two
// runtime console messages of kind 5 (above the kinds that reach the Android log, so only an
// installed log hook sees them), the message text and then the file name, both printed as
// plain text, never as format texts. The code and line are not passed on.
#include "platform/physics/PxFoundation.h"

// The console kind of the physics module's messages.
constexpr int kLogPhysics = 5;

class PxDefaultErrorCallback : public PxErrorCallback {
public:
    void reportError(PxErrorCode code, const char* message, const char* file, int line) override;
};

// Made on first use, never freed.
PxErrorCallback& getSampleErrorCallback();
