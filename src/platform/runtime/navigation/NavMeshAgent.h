#pragma once
// A navigation agent (component class 195) on the scene's navigation mesh: where it stands,
// where it is going, the corners of its path and how fast it walks them. The agent walks the
// corners at its speed without slowing for turns, crosses an off-mesh link in a straight
// line at the same speed and keeps to the mesh between corners.
//
// On a game object, the agent places its object's transform at its position raised by the
// base offset whenever it moves (warp, move, a step), and the player loop's navigation pass
// (UpdateNavMeshAgents) steps every enabled agent on an object active in its hierarchy; an
// agent of the pass that stands on no mesh first tries to join the scene's mesh where its
// transform stands. An agent without an object is stepped by its owner. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/runtime/math/Vector.h"
#include "platform/runtime/navigation/NavMesh.h"
#include "platform/runtime/navigation/NavMeshPath.h"
#include "platform/runtime/navigation/NavMeshTypes.h"
#include "platform/runtime/behaviour/Behaviour.h"

namespace rt {

class NavMeshAgent : public Behaviour {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    // Puts the agent on the mesh at the point nearest `position`. False when the scene has no
    // mesh or no point of it lies within the query extents; the agent then stays as it was.
    bool Warp(const Vector3f& position);
    // Plans a path to `target` and starts walking it (a partial path walks to its end). False
    // when the agent is not on a mesh or no path leads towards the target.
    bool SetDestination(const Vector3f& target);
    // Drops the path; the agent stands where it is.
    void ResetPath();
    // Halts (the path is kept) and goes on.
    void Stop() { m_Stopped = true; m_Velocity = Vector3f(); }
    void Resume() { m_Stopped = false; }
    // Slides the agent by `offset` along the surface, stopping at the mesh's edges.
    void Move(const Vector3f& offset);
    // A walkability ray from the agent towards `target` (NavMesh::Raycast). False when not on a mesh.
    bool Raycast(const Vector3f& target, NavMeshHit* hit) const;
    // The polygon path from the agent to `target` into `path`; its polygon count.
    int CalculatePolygonPath(const Vector3f& target, NavMeshPath* path) const;
    // One step of `deltaTime` seconds along the path.
    void Update(float deltaTime);

    const Vector3f& GetPosition() const { return m_Position; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool IsOnNavMesh() const;
    bool HasPath() const { return m_HasPath; }
    bool IsStopped() const { return m_Stopped; }
    bool IsOnOffMeshLink() const { return m_OnLink; }
    // What is left of the path (0 without one).
    float GetRemainingDistance() const;
    const std::vector<Vector3f>& GetCorners() const { return m_Corners; }

    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed > 0.0f ? speed : 0.0f; }
    void SetStoppingDistance(float d) { m_StoppingDistance = d > 0.0f ? d : 0.0f; }
    float GetBaseOffset() const { return m_BaseOffset; }
    // Moves the object's transform with the new offset while the agent stands on the mesh.
    void SetBaseOffset(float offset);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius > 0.0f ? radius : 0.0f; }
    float GetHeight() const { return m_Height; }
    void SetHeight(float height) { m_Height = height > 0.0f ? height : 0.0f; }
    // Avoidance quality, 0 (none) to 4 (high); kept for steering, which this agent does not do.
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int type) { m_ObstacleAvoidanceType = type < 0 ? 0 : (type > 4 ? 4 : type); }
    const NavMeshQueryFilter& GetFilter() const { return m_Filter; }
    void SetAreaMask(int32_t mask) { m_Filter.areaMask = mask; }

    // Sizes, speeds, offset, avoidance and filter; not where the agent stands or goes.
    void CopyPropertiesFrom(const Component& source) override;

private:
    friend void UpdateNavMeshAgents(float deltaTime);

    // The scene's mesh when the agent stands on it; null otherwise (also after the scene's
    // mesh was replaced, until a warp puts the agent on the new one).
    const NavMesh* Mesh() const;
    // The object's transform to the agent's position, raised by the base offset.
    void PlaceTransform();

    int m_MeshInstanceID = 0;  // by id: a new mesh at the address of a destroyed one is another
    Vector3f m_Position;
    Vector3f m_Destination;
    Vector3f m_Velocity;
    std::vector<Vector3f> m_Corners;
    std::vector<uint8_t> m_CornerFlags;
    size_t m_NextCorner = 0;
    bool m_HasPath = false;
    bool m_Stopped = false;
    bool m_OnLink = false;
    NavMeshPathStatus m_PathStatus = kPathInvalid;
    NavMeshQueryFilter m_Filter;
    float m_Speed = 3.5f;
    float m_StoppingDistance = 0.0f;
    float m_BaseOffset = 0.0f;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    int m_ObstacleAvoidanceType = 4;
};

// The navigation pass of one frame.
void UpdateNavMeshAgents(float deltaTime);

}  // namespace rt
