#pragma once
// The 3D runtime's base of handles that are not objects (an animation state, for one). It
// carries a Lua proxy's reference id like Object and cuts the proxy loose the same way when
// it is destroyed, also as the base of a derived handle. Main thread only.
#include "platform/runtime/core/Object.h"

namespace rt {

class TrackedReferenceBase {
public:
    TrackedReferenceBase() = default;
    virtual ~TrackedReferenceBase();
    TrackedReferenceBase(const TrackedReferenceBase&) = delete;
    TrackedReferenceBase& operator=(const TrackedReferenceBase&) = delete;

    // Reference id of the Lua proxy: 0 until the first push; written by the registry.
    int m_LuaRefId = 0;
};

}  // namespace rt
