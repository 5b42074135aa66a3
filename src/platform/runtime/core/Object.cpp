#include "platform/runtime/core/Object.h"

namespace rt {

namespace {
LuaRefRemover s_remover = nullptr;
}

void SetLuaRefRemover(LuaRefRemover remover) { s_remover = remover; }
LuaRefRemover GetLuaRefRemover() { return s_remover; }

Object::~Object() {
    if (m_LuaRefId != 0 && s_remover) s_remover(m_LuaRefId);
}

}  // namespace rt
