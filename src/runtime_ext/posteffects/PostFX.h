#pragma once
// `PostFX` (class id 310): a camera post effect. Registered with the system's classes; so far it has the
// Behaviour part alone (its serialized form is those 12 bytes) and no per-frame work: its own
// fields, manager membership and render come with the feature.
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) PostFX : public SystemBehaviour<PostFX> {
public:
    static constexpr int kClassID = 310;
    static constexpr const char* kClassName = "PostFX";

    DECLARE_OBJECT_SERIALIZE()
};

void RegisterClass_PostFX();
