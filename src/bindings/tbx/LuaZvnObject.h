#pragma once
// The four lifetime members of ZVNEngine.Object (Instantiate, DestroyImmediate, Destroy,
// DontDestroyOnLoad), which ZVNEngine.GameObject registers again with the same bindings.
#include "bindings/common/BindingClass.h"

extern const zvb::Member kTbxObjectLifetimeMembers[4];
