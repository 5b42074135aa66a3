// ZVNEngine.Component: a component's game object and transform.
#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/GameObject.h"

namespace {
// Both properties pass a getter and no setter, so this table gives scripts no way to assign either
// of them.
const zvb::Member kComponentMembers[] = {
    zvb::property("gameObject", "Component_USER_InternalGetGameObject", tbx::method<&rt::Component::GetGameObject>),
    zvb::property("transform", "Component_USER_InternalGetTransform", tbx::method<&rt::Component::GetTransform>),
};
}  // namespace

int lua_register_zvn_Component(lua_State* L) {
    // The null argument is the collector's place: this class registers none, unlike classes whose
    // values Lua owns.
    tbx_registerClass(L, "Component", "ZVNEngine.Component", "ZVNEngine.Object", rt::kClassComponent, nullptr,
                      kComponentMembers);
    return 1;
}
