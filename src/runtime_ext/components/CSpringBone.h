#pragma once
// `CSpringBone` (class id 401): a spring-driven bone. Registered with the system's classes; so far it has the
// Behaviour part alone (its serialized form is those 12 bytes) and no per-frame work: its own
// fields, manager membership and render come with the feature.
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) CSpringBone : public SystemBehaviour<CSpringBone> {
public:
    static constexpr int kClassID = 401;
    static constexpr const char* kClassName = "CSpringBone";

    DECLARE_OBJECT_SERIALIZE()
};

void RegisterClass_CSpringBone();
