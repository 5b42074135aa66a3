#pragma once
// `GPointLight` (class id 400): one point light published as shader globals. Registered with the system's classes; so far it has the
// Behaviour part alone (its serialized form is those 12 bytes) and no per-frame work: its own
// fields, manager membership and render come with the feature.
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) GPointLight : public SystemBehaviour<GPointLight> {
public:
    static constexpr int kClassID = 400;
    static constexpr const char* kClassName = "GPointLight";

    DECLARE_OBJECT_SERIALIZE()
};

void RegisterClass_GPointLight();
