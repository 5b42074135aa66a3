/*
 * Walks agents over the scene's navigation mesh. Each pass of UpdateNavMeshAgents first places an
 * enabled, active agent that is not on the current mesh with Warp, then lets Update spend the
 * frame's travel along its corner list. SetDestination makes that list and works only after a Warp
 * has succeeded, since Warp records which mesh the agent stands on. m_Position is the point on the
 * mesh and the source of truth; the transform is written from it, raised by m_BaseOffset.
 */
#include "platform/runtime/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/navigation/NavMeshSettings.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Transform.h"

namespace rt {

namespace {

// The live agents, in the order they were made: the pass's order.
std::vector<NavMeshAgent*>& liveAgents() {
    // Made on first use, so an agent constructed during static initialisation still finds a list
    // to join.
    static std::vector<NavMeshAgent*> list;
    return list;
}

}  // namespace

NavMeshAgent::NavMeshAgent() : Behaviour(kClassNavMeshAgent) { liveAgents().push_back(this); }

NavMeshAgent::~NavMeshAgent() {
    std::vector<NavMeshAgent*>& list = liveAgents();
    // Removing this way keeps the remaining agents in the order they were made.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The agent keeps the mesh's id, not a pointer, so replacing or clearing the scene's mesh makes
// this null at once. The next pass then tries to place the agent on the new mesh. An id of 0 means
// it was never placed.
const NavMesh* NavMeshAgent::Mesh() const {
    const NavMesh* scene = GetNavMeshSettings().GetNavMesh();
    return scene && m_MeshInstanceID != 0 && scene->GetInstanceID() == m_MeshInstanceID ? scene : nullptr;
}

void NavMeshAgent::PlaceTransform() {
    if (Transform* t = GetTransform()) t->SetPosition(m_Position + Vector3f(0, m_BaseOffset, 0));
}

void NavMeshAgent::SetBaseOffset(float offset) {
    m_BaseOffset = offset;
    if (Mesh()) PlaceTransform();
}

void NavMeshAgent::CopyPropertiesFrom(const Component& source) {
    Behaviour::CopyPropertiesFrom(source);
    const NavMeshAgent* from = dynamic_cast<const NavMeshAgent*>(&source);
    if (!from) return;
    // Only settings are taken here. Position, path, stopped state and mesh id stay the agent's
    // own.
    m_Filter = from->m_Filter;
    m_Speed = from->m_Speed;
    m_StoppingDistance = from->m_StoppingDistance;
    m_BaseOffset = from->m_BaseOffset;
    m_Radius = from->m_Radius;
    m_Height = from->m_Height;
    m_ObstacleAvoidanceType = from->m_ObstacleAvoidanceType;
}

bool NavMeshAgent::IsOnNavMesh() const { return Mesh() != nullptr; }

bool NavMeshAgent::Warp(const Vector3f& position) {
    const NavMesh* mesh = GetNavMeshSettings().GetNavMesh();
    if (!mesh) return false;
    const Vector3f& e = mesh->GetQueryExtents();
    NavMeshHit hit;
    // Within the query box: the distance limit is its half-diagonal, then the box itself.
    if (!mesh->SamplePosition(position, &hit, Magnitude(e), m_Filter)) return false;
    // The distance limit alone lets too much through: for extents (1, 2, 1) it is about 2.45, so a
    // point 2 to the side passes it and is refused here. A refusal leaves the agent's position and
    // path as they were.
    const Vector3f d = hit.position - position;
    if (std::fabs(d.x) > e.x || std::fabs(d.y) > e.y || std::fabs(d.z) > e.z) return false;
    m_MeshInstanceID = mesh->GetInstanceID();
    m_Position = hit.position;
    // The old corners started from another place, perhaps on another mesh.
    ResetPath();
    PlaceTransform();
    return true;
}

void NavMeshAgent::ResetPath() {
    m_HasPath = false;
    m_OnLink = false;
    m_Corners.clear();
    m_CornerFlags.clear();
    m_NextCorner = 0;
    m_PathStatus = kPathInvalid;
    m_Velocity = Vector3f();
}

bool NavMeshAgent::SetDestination(const Vector3f& target) {
    const NavMesh* mesh = Mesh();
    if (!mesh) return false;
    NavMeshPath path;
    const int polygons = mesh->CalculatePolygonPath(m_Position, target, m_Filter, &path);
    if (polygons <= 0) return false;
    // Slots for the source, the target and the turns between: 3 polygons get 5. The new path is
    // built in locals, so a failure leaves the current one running.
    std::vector<Vector3f> corners(polygons + 2);
    std::vector<uint8_t> flags(polygons + 2);
    const int n = mesh->CalculatePathCorners(corners.data(), flags.data(), polygons + 2, path);
    if (n <= 0) return false;
    corners.resize(n);
    flags.resize(n);
    m_Corners = std::move(corners);
    m_CornerFlags = std::move(flags);
    // Corner 0 is where the agent already stands. Update also reads the flag at m_NextCorner - 1,
    // so this must not be 0 while there is a path.
    m_NextCorner = 1;
    // For a partial path this is where the path ends, not the target asked for.
    m_Destination = m_Corners.back();
    m_PathStatus = path.GetStatus();
    m_HasPath = true;
    m_OnLink = false;
    return true;
}

void NavMeshAgent::Move(const Vector3f& offset) {
    const NavMesh* mesh = Mesh();
    if (!mesh) return;
    m_Position = mesh->MoveAlongSurface(m_Position, m_Position + offset, m_Filter);
    PlaceTransform();
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshHit* hit) const {
    *hit = NavMeshHit();
    const NavMesh* mesh = Mesh();
    return mesh && mesh->Raycast(m_Position, target, hit, m_Filter);
}

int NavMeshAgent::CalculatePolygonPath(const Vector3f& target, NavMeshPath* path) const {
    // Zeroed here so that an agent off the mesh does not hand back the caller's earlier path.
    path->SetPolygonCount(0);
    const NavMesh* mesh = Mesh();
    return mesh ? mesh->CalculatePolygonPath(m_Position, target, m_Filter, path) : 0;
}

// Measures along the corners, not straight to the end: from (0, 0, 0) with (3, 0, 0) and (3, 0, 4)
// still ahead it gives 3 + 4 = 7, not 5.
float NavMeshAgent::GetRemainingDistance() const {
    if (!m_HasPath) return 0.0f;
    float d = 0.0f;
    Vector3f from = m_Position;
    for (size_t i = m_NextCorner; i < m_Corners.size(); ++i) {
        d += Magnitude(m_Corners[i] - from);
        from = m_Corners[i];
    }
    return d;
}

void NavMeshAgent::Update(float deltaTime) {
    const NavMesh* mesh = Mesh();
    // The deltaTime test also refuses NaN and keeps the velocity division below away from zero.
    if (!mesh || !m_HasPath || m_Stopped || !(deltaTime > 0.0f)) {
        m_Velocity = Vector3f();
        return;
    }
    const Vector3f before = m_Position;
    // One frame may pass several corners. Speed 4 over 0.5 s gives 2; a corner 1.5 away uses 1.5
    // of it, and the remaining 0.5 goes towards the next.
    float budget = m_Speed * deltaTime;
    while (m_NextCorner < m_Corners.size()) {
        const Vector3f& corner = m_Corners[m_NextCorner];
        const bool last = m_NextCorner + 1 == m_Corners.size();
        // The previous corner entered a link: this stretch is the link itself.
        m_OnLink = m_CornerFlags[m_NextCorner - 1] == kNavMeshCornerOffMeshLink;
        const Vector3f toCorner = corner - m_Position;
        const float d = Magnitude(toCorner);
        if (last && d - m_StoppingDistance <= budget) {
            // Arrival: at the destination, or where the stopping distance begins.
            const float go = d > m_StoppingDistance ? d - m_StoppingDistance : 0.0f;
            // With d 3, a stopping distance of 1 and a budget of 2, `go` is 2 and the agent halts
            // 1 short. Already inside the stopping distance, `go` is 0 and it stays put instead of
            // backing off.
            if (d > 0.0f) m_Position += toCorner * (go / d);
            m_HasPath = false;
            m_OnLink = false;
            m_NextCorner = m_Corners.size();
            break;
        }
        if (d <= budget) {
            m_Position = corner;
            budget -= d;
            ++m_NextCorner;
            continue;
        }
        m_Position += toCorner * (budget / d);
        break;
    }
    // A link may cross a gap with no polygon beneath it, where snapping would pull the agent back
    // to the ground.
    if (!m_OnLink) {
        // Straight lines between corners stay inside the path's polygons; keep to their surface.
        NavMeshHit hit;
        if (mesh->SamplePosition(m_Position, &hit, Magnitude(mesh->GetQueryExtents()), m_Filter)) m_Position = hit.position;
    }
    // Taken from the real displacement after snapping, so it includes height changes and drops in
    // the frame of arrival.
    m_Velocity = (m_Position - before) / deltaTime;
    PlaceTransform();
}

void UpdateNavMeshAgents(float deltaTime) {
    // By instance id: agents are components, which nothing here destroys, but keep the pass
    // safe against a list that changes under it all the same.
    std::vector<int> ids;
    for (NavMeshAgent* a : liveAgents()) ids.push_back(a->GetInstanceID());
    for (int id : ids) {
        NavMeshAgent* a = dynamic_cast<NavMeshAgent*>(Object::IDToPointer(id));
        if (!a || !a->GetEnabled()) continue;
        const GameObject* go = a->GetGameObject();
        if (!go || !go->IsActiveInHierarchy()) continue;
        if (!a->Mesh()) {
            // Takes off the offset that PlaceTransform adds, so the search starts at the agent's
            // foot point. An agent that finds no mesh is tried again on the next pass.
            if (!a->Warp(go->GetTransform().GetPosition() - Vector3f(0, a->m_BaseOffset, 0))) continue;
        }
        a->Update(deltaTime);
    }
}

}  // namespace rt
