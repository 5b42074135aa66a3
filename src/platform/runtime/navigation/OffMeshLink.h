#pragma once
// An off-mesh link component (class 191): a jump between the positions of two transforms,
// one way or both. Its ends are kept by instance id, so a destroyed transform reads as none.
// A navigation mesh built for the scene takes in the links of its active objects
// (AddSceneOffMeshLinks). Main thread only.
#include "platform/runtime/navigation/NavMeshBuilder.h"
#include "platform/runtime/navigation/NavMeshTypes.h"
#include "platform/runtime/behaviour/Behaviour.h"

namespace rt {

class Transform;

class OffMeshLink : public Behaviour {
public:
    OffMeshLink() : Behaviour(kClassOffMeshLink) {}

    Transform* GetStartTransform() const;
    void SetStartTransform(Transform* transform);
    Transform* GetEndTransform() const;
    void SetEndTransform(Transform* transform);
    bool GetBiDirectional() const { return m_BiDirectional; }
    void SetBiDirectional(bool biDirectional) { m_BiDirectional = biDirectional; }

    void CopyPropertiesFrom(const Component& source) override;

private:
    int m_Start = 0;
    int m_End = 0;
    bool m_BiDirectional = true;
};

// The enabled links on objects active in their hierarchy with both ends set, in the scene's
// order, as link descriptions of the source (the link's instance id as the user id).
void AddSceneOffMeshLinks(NavMeshBuildSource& source);

}  // namespace rt
