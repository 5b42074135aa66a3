#pragma once
// `TerrainBehaviour` (class id 300): drives a runtime terrain instance. Registered with the system's classes; so far it has the
// Behaviour part alone (its serialized form is those 12 bytes) and no per-frame work: its own
// fields, manager membership and render come with the feature.
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) TerrainBehaviour : public SystemBehaviour<TerrainBehaviour> {
public:
    static constexpr int kClassID = 300;
    static constexpr const char* kClassName = "TerrainBehaviour";

    DECLARE_OBJECT_SERIALIZE()
};

void RegisterClass_TerrainBehaviour();
