#pragma once
// `HDRBloomInner` (class id 303): a camera post effect (layer bloom). Registered with the system's classes; so far it has the
// Behaviour part alone (its serialized form is those 12 bytes) and no per-frame work: its own
// fields, manager membership and render come with the feature.
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) HDRBloomInner : public SystemBehaviour<HDRBloomInner> {
public:
    static constexpr int kClassID = 303;
    static constexpr const char* kClassName = "HDRBloomInner";

    DECLARE_OBJECT_SERIALIZE()
};

void RegisterClass_HDRBloomInner();
