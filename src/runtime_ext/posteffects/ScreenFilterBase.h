#pragma once
// `ScreenFilterBase` (class id 306): a camera image filter through a material. Registered with the system's classes; so far it has the
// Behaviour part alone (its serialized form is those 12 bytes) and no per-frame work: its own
// fields, manager membership and render come with the feature.
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) ScreenFilterBase : public SystemBehaviour<ScreenFilterBase> {
public:
    static constexpr int kClassID = 306;
    static constexpr const char* kClassName = "ScreenFilterBase";

    DECLARE_OBJECT_SERIALIZE()
};

void RegisterClass_ScreenFilterBase();
