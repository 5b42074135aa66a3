#pragma once
// Methods the ZVNEngine module adds to the 2D layer's classes: they take runtime objects, so
// they come with the module, after the 2D classes are registered.
#include <lua.hpp>

#include <cstddef>

#include "bindings/common/BindingClass.h"

struct TbxBridge {
    const char* type;  // the 2D class's Lua type
    zvb::Member member;
};

// The bridges in the order they are set.
const TbxBridge* tbxBridges(std::size_t* count);
