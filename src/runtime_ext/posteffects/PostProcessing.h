#pragma once
// `PostProcessing` (class id 308): a camera post effect (uber post-processing). Registered with the system's classes; so far it has the
// Behaviour part alone (its serialized form is those 12 bytes) and no per-frame work: its own
// fields, manager membership and render come with the feature.
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) PostProcessing : public SystemBehaviour<PostProcessing> {
public:
    static constexpr int kClassID = 308;
    static constexpr const char* kClassName = "PostProcessing";

    DECLARE_OBJECT_SERIALIZE()
};

void RegisterClass_PostProcessing();
