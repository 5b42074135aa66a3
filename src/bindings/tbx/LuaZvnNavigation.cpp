// The module's navigation classes: the static queries of ZVNEngine.NavMesh on the scene's
// navigation mesh (no value when the scene has none), and the members of NavMeshAgent,
// OffMeshLink and NavMeshObstacle. A nil receiver raises "invalid 'cobj'", except on the
// agent's Warp, Raycast and baseOffset ("ferror") and its CalculatePath (no value at all).
#include "bindings/tbx/LuaZvnNavigation.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/runtime/navigation/NavMesh.h"
#include "platform/runtime/navigation/NavMeshAgent.h"
#include "platform/runtime/navigation/NavMeshObstacle.h"
#include "platform/runtime/navigation/NavMeshSettings.h"
#include "platform/runtime/navigation/OffMeshLink.h"
#include "platform/runtime/scene/Transform.h"

namespace {

int s_heapBuffersMade = 0;
int s_heapBuffersHeld = 0;

// The corners of a path with their flags: on the stack while they take up to 2000 bytes,
// else on the heap (freed by Release, or at the latest when the buffer goes).
class CornerBuffer {
public:
    explicit CornerBuffer(int count) : m_Count(count > 0 ? count : 0) {
        if (m_Count <= kStackCorners) {
            m_Corners = m_StackCorners;
            m_Flags = m_StackFlags;
            return;
        }
        m_HeapCorners.reset(new rt::Vector3f[m_Count]);
        m_HeapFlags.reset(new uint8_t[m_Count]);
        m_Corners = m_HeapCorners.get();
        m_Flags = m_HeapFlags.get();
        ++s_heapBuffersMade;
        ++s_heapBuffersHeld;
    }
    ~CornerBuffer() { Release(); }
    CornerBuffer(const CornerBuffer&) = delete;
    CornerBuffer& operator=(const CornerBuffer&) = delete;

    int size() const { return m_Count; }
    bool onHeap() const { return m_HeapCorners != nullptr; }
    rt::Vector3f* corners() { return m_Corners; }
    uint8_t* flags() { return m_Flags; }

    void Release() {
        if (!m_HeapCorners) return;
        m_HeapCorners.reset();
        m_HeapFlags.reset();
        m_Corners = nullptr;
        m_Flags = nullptr;
        --s_heapBuffersHeld;
    }

private:
    static constexpr int kStackCorners = 2000 / (sizeof(rt::Vector3f) + sizeof(uint8_t));

    int m_Count;
    rt::Vector3f* m_Corners;
    uint8_t* m_Flags;
    rt::Vector3f m_StackCorners[kStackCorners];
    uint8_t m_StackFlags[kStackCorners];
    std::unique_ptr<rt::Vector3f[]> m_HeapCorners;
    std::unique_ptr<uint8_t[]> m_HeapFlags;
};

// The path results after the polygon count: true when there are polygons, the path's status,
// the table of corners (Vector3 at keys 1, 2, ...) and the table of off-mesh flags (true at
// the corners entering an off-mesh link, false at the others). Four values.
int pushPathResults(lua_State* L, const rt::NavMesh* mesh, const rt::NavMeshPath& path, int polygonCount) {
    lua_pushboolean(L, polygonCount > 0);
    lua_pushnumber(L, path.GetStatus());
    CornerBuffer buffer(mesh && polygonCount > 0 ? polygonCount + 2 : 0);
    const int count =
        buffer.size() > 0 ? mesh->CalculatePathCorners(buffer.corners(), buffer.flags(), buffer.size(), path) : 0;
    const rt::Vector3f* corners = buffer.corners();
    const uint8_t* flags = buffer.flags();
    int scratch = 0;
    if (buffer.onHeap()) {
        // Pushing a Vector3 calls Lua, which may raise: the heap buffer goes first, and the
        // corners wait in memory Lua owns (collected on every path).
        unsigned char* copy = nullptr;
        if (count > 0) {
            copy = static_cast<unsigned char*>(lua_newuserdata(L, count * (sizeof(rt::Vector3f) + sizeof(uint8_t))));
            scratch = lua_gettop(L);
            std::memcpy(copy, corners, count * sizeof(rt::Vector3f));
            std::memcpy(copy + count * sizeof(rt::Vector3f), flags, count * sizeof(uint8_t));
        }
        buffer.Release();
        corners = reinterpret_cast<const rt::Vector3f*>(copy);
        flags = copy ? copy + count * sizeof(rt::Vector3f) : nullptr;
    }
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        rt::Vector3f c;
        std::memcpy(&c, corners + i, sizeof(c));  // the copy in Lua's memory keeps no alignment promise
        tbx_pushvector3(L, c);
        lua_rawseti(L, -2, i + 1);
    }
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        lua_pushboolean(L, flags[i] == rt::kNavMeshCornerOffMeshLink);
        lua_rawseti(L, -2, i + 1);
    }
    if (scratch) lua_remove(L, scratch);
    return 4;
}

// Each path binding's own path object, made on first use and kept for the process.
rt::NavMeshPath& staticPath() {
    static rt::NavMeshPath* path = new rt::NavMeshPath();
    return *path;
}

rt::NavMeshPath& agentPath() {
    static rt::NavMeshPath* path = new rt::NavMeshPath();
    return *path;
}

// The optional area mask at lo (-1, every area, when not given).
int32_t areaMaskAt(lua_State* L, int lo, const char* fn) { return lua_gettop(L) >= lo ? tbx_checkint(L, lo, fn) : -1; }

}  // namespace

int tbx_navigationHeapBuffersMade() { return s_heapBuffersMade; }
int tbx_navigationHeapBuffersHeld() { return s_heapBuffersHeld; }

namespace {

// ---- NavMesh (static) ----------------------------------------------------------------

int raycast(lua_State* L, const char* fn) {
    const rt::Vector3f from = tbx_checkvector3(L, 1, fn);
    const rt::Vector3f to = tbx_checkvector3(L, 2, fn);
    const rt::NavMeshQueryFilter filter(areaMaskAt(L, 3, fn));
    const rt::NavMesh* mesh = rt::GetNavMeshSettings().GetNavMesh();
    if (!mesh) return 0;
    rt::NavMeshHit hit;
    lua_pushboolean(L, mesh->Raycast(from, to, &hit, filter));
    tbx_pushvector3(L, hit.position);
    return 2;
}

int samplePosition(lua_State* L, const char* fn) {
    const rt::Vector3f position = tbx_checkvector3(L, 1, fn);
    const rt::NavMeshQueryFilter filter(areaMaskAt(L, 2, fn));
    const float maxDistance = lua_gettop(L) >= 3 ? tbx_checkfloat(L, 3, fn) : 100.0f;
    const rt::NavMesh* mesh = rt::GetNavMeshSettings().GetNavMesh();
    if (!mesh) return 0;
    rt::NavMeshHit hit;
    lua_pushboolean(L, mesh->SamplePosition(position, &hit, maxDistance, filter));
    tbx_pushvector3(L, hit.position);
    return 2;
}

int calculatePath(lua_State* L, const char* fn) {
    rt::NavMeshPath& path = staticPath();
    path.SetPolygonCount(0);
    const rt::Vector3f from = tbx_checkvector3(L, 1, fn);
    const rt::Vector3f to = tbx_checkvector3(L, 2, fn);
    const rt::NavMeshQueryFilter filter(areaMaskAt(L, 3, fn));
    const rt::NavMesh* mesh = rt::GetNavMeshSettings().GetNavMesh();
    if (!mesh) return 0;
    const int polygons = mesh->CalculatePolygonPath(from, to, filter, &path);
    return pushPathResults(L, mesh, path, polygons);
}

// ---- NavMeshAgent --------------------------------------------------------------------

int agentCalculatePath(lua_State* L, const char* fn) {
    rt::NavMeshPath& path = agentPath();
    path.SetPolygonCount(0);
    // The receiver as every binding checks it, except that nil gives no value and no error.
    if (lua_gettop(L) <= 0 || !tbx_isusertype(L, 1, TbxType<rt::NavMeshAgent>::name)) tbx_ferror(L, fn);
    rt::NavMeshAgent* self = tbx_topointer<rt::NavMeshAgent>(L, 1);
    if (!self) return 0;
    const rt::Vector3f target = tbx_checkvector3(L, 2, fn);
    const int polygons = self->CalculatePolygonPath(target, &path);
    return pushPathResults(L, rt::GetNavMeshSettings().GetNavMesh(), path, polygons);
}

int agentRaycast(lua_State* L, const char* fn) {
    rt::NavMeshAgent* self = tbx_self<rt::NavMeshAgent>(L, fn, kTbxNullFerror);
    const rt::Vector3f target = tbx_checkvector3(L, 2, fn);
    rt::NavMeshHit hit;
    lua_pushboolean(L, self->Raycast(target, &hit));
    tbx_pushvector3(L, hit.position);
    tbx_pushvector3(L, hit.normal);
    lua_pushnumber(L, hit.distance);
    return 4;
}

// ---- registration --------------------------------------------------------------------

using rt::NavMeshAgent;
using rt::NavMeshObstacle;
using rt::OffMeshLink;
using tbx::body;
using tbx::method;
using tbx::methodNullFerror;
using zvb::property;

// ok (there are polygons), the path's status, its corners and whether each enters an off-mesh link.
const char kPathSignature[] =
    "function (from: Vector3, to: Vector3 [, areaMask: integer]) -> boolean, integer (status), {Vector3}, "
    "{boolean} or nothing";

const zvb::Member kNavMeshMembers[] = {
    {"Raycast", body<&raycast>, "NavMesh_USER_INTERNAL_CALL_Raycast",
     "function (from: Vector3, to: Vector3 [, areaMask: integer]) -> boolean (blocked), Vector3 (hit position) "
     "or nothing"},
    {"SamplePosition", body<&samplePosition>, "NavMesh_USER_INTERNAL_CALL_SamplePosition",
     "function (position: Vector3 [, areaMask: integer [, maxDistance: number]]) -> boolean (found), Vector3 or "
     "nothing"},
    {"CalculatePath", body<&calculatePath>, "NavMesh_USER_INTERNAL_CALL_CalculatePathInternal", kPathSignature},
};

const zvb::Member kNavMeshAgentMembers[] = {
    {"CalculatePath", body<&agentCalculatePath>, "NavMeshAgent_USER_INTERNAL_CALL_CalculatePathInternal",
     "method (target: Vector3) -> boolean, integer (status), {Vector3}, {boolean}"},
    {"Move", method<&NavMeshAgent::Move>, "NavMeshAgent_USER_INTERNAL_CALL_Move"},
    {"Warp", methodNullFerror<&NavMeshAgent::Warp>, "NavMeshAgent_USER_INTERNAL_CALL_Warp"},
    {"Raycast", body<&agentRaycast>, "NavMeshAgent_USER_INTERNAL_CALL_Raycast",
     "method (target: Vector3) -> boolean (blocked), Vector3 (position), Vector3 (normal), number (distance)"},
    property("obstacleAvoidanceType", "NavMeshAgent_Get_USER_PropObstacleAvoidanceType",
             method<&NavMeshAgent::GetObstacleAvoidanceType>, "NavMeshAgent_Set_USER_PropObstacleAvoidanceType",
             method<&NavMeshAgent::SetObstacleAvoidanceType>),
    property("baseOffset", "NavMeshAgent_Get_USER_PropBaseOffset", methodNullFerror<&NavMeshAgent::GetBaseOffset>,
             "NavMeshAgent_Set_USER_PropBaseOffset", methodNullFerror<&NavMeshAgent::SetBaseOffset>),
};

const zvb::Member kOffMeshLinkMembers[] = {
    property("startTransform", "OffMeshLink_Get_USER_PropStartTransform", method<&OffMeshLink::GetStartTransform>),
    property("endTransform", "OffMeshLink_Get_USER_PropEndTransform", method<&OffMeshLink::GetEndTransform>),
    property("biDirectional", "OffMeshLink_Get_USER_PropBiDirectional", method<&OffMeshLink::GetBiDirectional>),
};

const zvb::Member kNavMeshObstacleMembers[] = {
    property("height", "NavMeshObstacle_Get_USER_PropHeight", method<&NavMeshObstacle::GetHeight>,
             "NavMeshObstacle_Set_USER_PropHeight", method<&NavMeshObstacle::SetHeight>),
    property("radius", "NavMeshObstacle_Get_USER_PropRadius", method<&NavMeshObstacle::GetRadius>,
             "NavMeshObstacle_Set_USER_PropRadius", method<&NavMeshObstacle::SetRadius>),
};

}  // namespace

int lua_register_zvn_NavMesh(lua_State* L) {
    tbx_registerClass(L, "NavMesh", "ZVNEngine.NavMesh", "ZVNEngine.Object", rt::kClassNavMesh, nullptr,
                      kNavMeshMembers);
    return 1;
}

int lua_register_zvn_NavMeshAgent(lua_State* L) {
    tbx_registerClass(L, "NavMeshAgent", "ZVNEngine.NavMeshAgent", "ZVNEngine.Behaviour", rt::kClassNavMeshAgent,
                      nullptr, kNavMeshAgentMembers);
    return 1;
}

int lua_register_zvn_OffMeshLink(lua_State* L) {
    tbx_registerClass(L, "OffMeshLink", "ZVNEngine.OffMeshLink", "ZVNEngine.Behaviour", rt::kClassOffMeshLink,
                      nullptr, kOffMeshLinkMembers);
    return 1;
}

int lua_register_zvn_NavMeshObstacle(lua_State* L) {
    tbx_registerClass(L, "NavMeshObstacle", "ZVNEngine.NavMeshObstacle", "ZVNEngine.Behaviour",
                      rt::kClassNavMeshObstacle, nullptr, kNavMeshObstacleMembers);
    return 1;
}
