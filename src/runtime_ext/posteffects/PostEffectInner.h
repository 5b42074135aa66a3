#pragma once
// `PostEffectInner` (class id 304): a camera post effect (the adapting effect). Registered with the system's classes; so far it has the
// Behaviour part alone (its serialized form is those 12 bytes) and no per-frame work: its own
// fields, manager membership and render come with the feature.
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) PostEffectInner : public SystemBehaviour<PostEffectInner> {
public:
    static constexpr int kClassID = 304;
    static constexpr const char* kClassName = "PostEffectInner";

    DECLARE_OBJECT_SERIALIZE()
};

void RegisterClass_PostEffectInner();
