#pragma once
// `BloomTonemap` (class id 307): a camera post effect (bloom with filmic tonemapping). Registered with the system's classes; so far it has the
// Behaviour part alone (its serialized form is those 12 bytes) and no per-frame work: its own
// fields, manager membership and render come with the feature.
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) BloomTonemap : public SystemBehaviour<BloomTonemap> {
public:
    static constexpr int kClassID = 307;
    static constexpr const char* kClassName = "BloomTonemap";

    DECLARE_OBJECT_SERIALIZE()
};

void RegisterClass_BloomTonemap();
