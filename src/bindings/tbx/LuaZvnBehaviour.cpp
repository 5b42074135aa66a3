// ZVNEngine.Behaviour and the system's five behaviour classes, registered together. Their
// members (Behaviour's `enabled`, the Lua-scripted component's, the spring bone's and the two
// post effects') come with the system's components; the point light has none.
#include "bindings/tbx/TbxBinding.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "platform/runtime/scene/ClassIDs.h"

namespace {
enum : int {
    kClassLuaBehaviour = 305,
    kClassPostFX = 310,
    kClassPostFX2 = 311,
    kClassGPointLight = 400,
    kClassCSpringBone = 401,
};
}  // namespace

int lua_register_zvn_Behaviour(lua_State* L) {
    tbx_registerClass(L, "Behaviour", "ZVNEngine.Behaviour", "ZVNEngine.Component", rt::kClassBehaviour);
    tbx_registerClass(L, "CSpringBone", "ZVNEngine.CSpringBone", "ZVNEngine.Behaviour", kClassCSpringBone);
    tbx_registerClass(L, "GPointLight", "ZVNEngine.GPointLight", "ZVNEngine.Behaviour", kClassGPointLight);
    tbx_registerClass(L, "LuaBehaviour", "ZVNEngine.LuaBehaviour", "ZVNEngine.Behaviour", kClassLuaBehaviour);
    tbx_registerClass(L, "PostFX", "ZVNEngine.PostFX", "ZVNEngine.Behaviour", kClassPostFX);
    tbx_registerClass(L, "PostFX2", "ZVNEngine.PostFX2", "ZVNEngine.Behaviour", kClassPostFX2);
    return 1;
}
