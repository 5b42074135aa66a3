#pragma once
// `PostFX2` (class id 311): a camera post effect. Registered with the system's classes; so far it has the
// Behaviour part alone (its serialized form is those 12 bytes) and no per-frame work: its own
// fields, manager membership and render come with the feature.
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) PostFX2 : public SystemBehaviour<PostFX2> {
public:
    static constexpr int kClassID = 311;
    static constexpr const char* kClassName = "PostFX2";

    DECLARE_OBJECT_SERIALIZE()
};

void RegisterClass_PostFX2();
