/*
 * Passes a nonzero Lua reference id to the installed remover on destruction.
 */
#include "platform/runtime/core/TrackedReferenceBase.h"

namespace rt {

TrackedReferenceBase::~TrackedReferenceBase() {
    LuaRefRemover remover = GetLuaRefRemover();
    if (m_LuaRefId != 0 && remover) remover(m_LuaRefId);
}

}  // namespace rt
