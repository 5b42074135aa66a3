#pragma once
// `CSpringBone` (class id 401): secondary motion for a bone of a skinned hierarchy (hair,
// tails, cloth strips). The bone keeps a virtual tip P that a damped spring pulls toward the
// tip of the bone's current pose, one step per frame in the late-update pass (after the
// animation pass), and the bone is turned to point at P. A spring bone below another one
// steps after it in the same frame and, when that one sits on its direct parent, takes its
// freshly computed pose.
//
// One step (frame f, time step dt), at most once per frame, the parent spring's step first:
//   K, R    the parent pose: the parent spring's B and W of this frame when it sits on the
//           direct parent; else the parent transform's world position and rotation; for a
//           bone without a parent (0, 0, 0) and the identity
//   q, l, e the bone's local rotation (first reset from `customRotation` when
//           `useSpecifiedRotation` is set), local position and `springEnd`
//   T = K + R(l + q(e)),  B = K + R(l),  u = (T - B) / |T - B|
//   a = stiffness u + bounciness (T - P) - dampness v;  v += dt a;  P += dt v
//   P = B + L (P - B) / |P - B|          L = |springEnd|
//   W = R q;  W = from-to(W(e), P - B) W;  the local rotation becomes R⁻¹ W
// A length below 0.00001 (L, |T - B| or |P - B|) is not divided by: u is left unnormalised,
// P keeps its place, and the bone keeps its direction, so no NaN reaches a transform.
//
// The set-up (once: its transform, P at the world position of `springEnd`, the nearest
// spring bone above it) runs from a delayed call due at once after it starts, or at its first
// LateUpdate. The parent spring is kept by instance id: one destroyed later counts as none.
//
// Stored form after the Behaviour part: `springEnd` ("Vector3f"), `useSpecifiedRotation`
// ("bool") and padding, `customRotation` ("Vector3f"), `stiffness`, `bounciness`, `dampness`
// ("float"): 52 bytes. L follows `springEnd` after every transfer. Main thread only.
#include "platform/runtime/behaviour/BehaviourManager.h"
#include "platform/runtime/math/Quaternionf.h"
#include "platform/runtime/math/Vector.h"
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) CSpringBone : public SystemBehaviour<CSpringBone> {
public:
    static constexpr int kClassID = 401;
    static constexpr const char* kClassName = "CSpringBone";

    CSpringBone() = default;
    ~CSpringBone() override;

    rt::Vector3f springEnd = rt::Vector3f(-1.0f, 0.0f, 0.0f);  // the tip in the bone's own space
    bool useSpecifiedRotation = false;
    rt::Vector3f customRotation;  // Euler angles in radians: z first, then x, then y
    float stiffness = 20.0f;
    float bounciness = 400.0f;
    float dampness = 0.9f;

    // The set-up; only its first call does anything.
    void Setup();
    // One spring step of frame `frame` (none when this frame stepped already).
    void SpringStep(int frame, float dt);

    // Run-time state, for tests.
    bool IsInitialized() const { return m_Initialized; }
    const rt::Vector3f& GetTip() const { return m_Tip; }
    const rt::Vector3f& GetVelocity() const { return m_Velocity; }
    float GetSpringLength() const { return m_SpringLength; }
    // The parent spring, null for none (or one that is gone).
    CSpringBone* GetParentSpring() const;
    bool IsParentDirect() const { return m_ParentIsDirect; }
    int GetLastFrame() const { return m_LastFrame; }

    bool MainThreadCleanup() override;
    void Update() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()

private:
    static void SetupCall(rt::Object* object, void* userData);

    rt::BehaviourListNode m_LateNode{this};
    bool m_Initialized = false;
    rt::Transform* m_Transform = nullptr;
    rt::Vector3f m_Tip;
    rt::Vector3f m_Velocity;
    float m_SpringLength = 1.0f;
    int m_ParentSpring = 0;  // instance id
    bool m_ParentIsDirect = false;
    int m_LastFrame = 0;
    rt::Quaternionf m_WorldRotation;  // W of the last step
    rt::Vector3f m_BonePosition;      // B of the last step
};

void RegisterClass_CSpringBone();
