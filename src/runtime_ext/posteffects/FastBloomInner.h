#pragma once
// `FastBloomInner` (class id 301): a camera post effect (mobile bloom). Registered with the system's classes; so far it has the
// Behaviour part alone (its serialized form is those 12 bytes) and no per-frame work: its own
// fields, manager membership and render come with the feature.
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) FastBloomInner : public SystemBehaviour<FastBloomInner> {
public:
    static constexpr int kClassID = 301;
    static constexpr const char* kClassName = "FastBloomInner";

    DECLARE_OBJECT_SERIALIZE()
};

void RegisterClass_FastBloomInner();
