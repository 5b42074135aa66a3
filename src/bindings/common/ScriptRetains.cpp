#include "bindings/common/ScriptRetains.h"

#include <unordered_map>

#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/UiLuaTypes.h"
#include "platform/engine2d/base/Ref.h"

namespace zvb {

namespace {

struct Held {
    unsigned count;
    // The object's proxy id when the count began: an entry left by an object that went
    // anyway (released by native code it did not own) never passes to a later object at the
    // same address, whose proxy has another id.
    int luaID;
};

std::unordered_map<const e2d::Ref*, Held>& heldByObject() {
    static auto* map = new std::unordered_map<const e2d::Ref*, Held>();  // outlives static teardown
    return *map;
}

// The object's entry when it is its own; a stale one is dropped.
Held* find(const e2d::Ref* object) {
    auto& map = heldByObject();
    auto it = map.find(object);
    if (it == map.end()) return nullptr;
    if (it->second.luaID != object->m_luaID) {
        map.erase(it);
        return nullptr;
    }
    return &it->second;
}

// Takes one of the script's references off the count; false when it holds none.
bool takeOne(e2d::Ref* object) {
    Held* held = find(object);
    if (!held) return false;
    if (--held->count == 0) heldByObject().erase(object);
    return true;
}

template <bool (*GiveBack)(e2d::Ref*), bool PushSelf>
int giveBackBinding(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    e2d::Ref* self = UiGenerated::self<e2d::Ref>(L, info);
    UiGenerated::countFits(L, info, lua_gettop(L) - 1, 0, -1, Count::Convention, false);
    if (!GiveBack(self)) return bindingUnmatchedRelease(L, info->binding);
    if (!PushSelf) return 0;
    Push<e2d::Ref*>::push(L, self);
    return 1;
}

}  // namespace

void ScriptRetains::retain(e2d::Ref* object) {
    if (Held* held = find(object)) {
        ++held->count;
    } else {
        heldByObject()[object] = Held{1, object->m_luaID};
    }
    object->retain();
}

bool ScriptRetains::release(e2d::Ref* object) {
    if (!takeOne(object)) return false;
    object->release();
    return true;
}

bool ScriptRetains::autorelease(e2d::Ref* object) {
    if (!takeOne(object)) return false;
    object->autorelease();
    return true;
}

unsigned ScriptRetains::held(const e2d::Ref* object) {
    const Held* held = find(object);
    return held ? held->count : 0;
}

int ScriptRetains::luaRelease(lua_State* L) { return giveBackBinding<&ScriptRetains::release, false>(L); }

int ScriptRetains::luaAutorelease(lua_State* L) { return giveBackBinding<&ScriptRetains::autorelease, true>(L); }

}  // namespace zvb
