#include "platform/runtime/core/Object.h"

#include <atomic>

namespace rt {

namespace {
LuaRefRemover s_remover = nullptr;
std::atomic<int> s_nextInstanceID{1};  // objects may be made on loading threads
}  // namespace

Object::Object(int classID) : m_ClassID(classID), m_InstanceID(s_nextInstanceID.fetch_add(1)) {}

void SetLuaRefRemover(LuaRefRemover remover) { s_remover = remover; }
LuaRefRemover GetLuaRefRemover() { return s_remover; }

Object::~Object() {
    if (m_LuaRefId != 0 && s_remover) s_remover(m_LuaRefId);
}

}  // namespace rt
