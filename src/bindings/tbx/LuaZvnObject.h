#pragma once
// The four lifetime members of ZVNEngine.Object (Instantiate, DestroyImmediate, Destroy,
// DontDestroyOnLoad), which ZVNEngine.GameObject registers again with the same bindings.
#include "bindings/tbx/TbxBinding.h"

extern const TbxMember kTbxObjectLifetimeMembers[4];
