// The module's navigation classes. Their members come with the navigation bindings.
#include "bindings/tbx/TbxBinding.h"
#include "bindings/tbx/TbxRegistrations.h"

namespace {
enum : int {
    kClassOffMeshLink = 191,
    kClassNavMesh = 194,
    kClassNavMeshAgent = 195,
    kClassNavMeshObstacle = 208,
};
}  // namespace

int lua_register_zvn_NavMesh(lua_State* L) {
    tbx_registerClass(L, "NavMesh", "ZVNEngine.NavMesh", "ZVNEngine.Object", kClassNavMesh);
    return 1;
}

int lua_register_zvn_NavMeshAgent(lua_State* L) {
    tbx_registerClass(L, "NavMeshAgent", "ZVNEngine.NavMeshAgent", "ZVNEngine.Behaviour", kClassNavMeshAgent);
    return 1;
}

int lua_register_zvn_OffMeshLink(lua_State* L) {
    tbx_registerClass(L, "OffMeshLink", "ZVNEngine.OffMeshLink", "ZVNEngine.Behaviour", kClassOffMeshLink);
    return 1;
}

int lua_register_zvn_NavMeshObstacle(lua_State* L) {
    tbx_registerClass(L, "NavMeshObstacle", "ZVNEngine.NavMeshObstacle", "ZVNEngine.Behaviour",
                      kClassNavMeshObstacle);
    return 1;
}
