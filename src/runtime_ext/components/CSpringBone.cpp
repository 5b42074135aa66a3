/*
 * Swings a bone behind its animated pose by moving a virtual tip with a damped spring and turning
 * the bone toward it. AddToManager joins the late pass and queues Setup; LateUpdate then calls
 * SpringStep with the frame number. SpringStep first steps the parent spring found by Setup, so a
 * chain resolves from the root down whatever order the manager calls it in, and each bone leaves
 * its world pose in m_BonePosition and m_WorldRotation for a direct child to read. Tip and
 * velocity carry the motion from frame to frame.
 */
#include "runtime_ext/components/CSpringBone.h"

#include <cmath>

#include "platform/runtime/behaviour/DelayedCallManager.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/serialize/MathSerializeTraits.h"

namespace {

constexpr float kMinLength = 0.00001f;

// The shortest rotation that turns the direction of `from` onto that of `to`; the identity
// when either is shorter than kMinLength. Opposite directions turn half a circle about an
// axis across them.
rt::Quaternionf fromToRotation(const rt::Vector3f& from, const rt::Vector3f& to) {
    const float lf = rt::Magnitude(from), lt = rt::Magnitude(to);
    // Written as a negated >= so that a NaN length also takes the identity.
    if (!(lf >= kMinLength) || !(lt >= kMinLength)) return rt::Quaternionf::identity();
    const rt::Vector3f a = from / lf, b = to / lt;
    const float d = rt::Dot(a, b);
    // Near opposite directions the cross product and 1 + d both approach zero, leaving nothing to
    // normalise, so an axis is built separately.
    if (d <= -1.0f + 1e-6f) {
        rt::Vector3f axis = rt::Cross(rt::Vector3f(1, 0, 0), a);
        if (rt::SqrMagnitude(axis) < 1e-6f) axis = rt::Cross(rt::Vector3f(0, 1, 0), a);
        return rt::Quaternionf::AxisAngle(rt::NormalizeSafe(axis), 3.14159265358979f);
    }
    // The half-way quaternion (a x b, 1 + a . b), normalised: exact for small angles too.
    const rt::Vector3f c = rt::Cross(a, b);
    // Turning x onto y gives (0, 0, 1, 1), normalised to about (0, 0, 0.707, 0.707): a quarter
    // turn about z.
    return rt::Normalize(rt::Quaternionf(c.x, c.y, c.z, 1.0f + d));
}

// Qy * Qx * Qz of half angles, unnormalised: z turns first, then x, then y.
rt::Quaternionf eulerRadians(const rt::Vector3f& r) {
    const rt::Quaternionf qx(std::sin(r.x * 0.5f), 0.0f, 0.0f, std::cos(r.x * 0.5f));
    const rt::Quaternionf qy(0.0f, std::sin(r.y * 0.5f), 0.0f, std::cos(r.y * 0.5f));
    const rt::Quaternionf qz(0.0f, 0.0f, std::sin(r.z * 0.5f), std::cos(r.z * 0.5f));
    return qy * qx * qz;
}

}  // namespace

template <class TransferFunction>
void CSpringBone::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
    transfer.Transfer(springEnd, "springEnd");
    transfer.Transfer(useSpecifiedRotation, "useSpecifiedRotation");
    transfer.Align();
    transfer.Transfer(customRotation, "customRotation");
    transfer.Transfer(stiffness, "stiffness");
    transfer.Transfer(bounciness, "bounciness");
    transfer.Transfer(dampness, "dampness");
    m_SpringLength = rt::Magnitude(springEnd);
}

IMPLEMENT_OBJECT_SERIALIZE(CSpringBone)

void RegisterClass_CSpringBone() { RegisterSystemClass<CSpringBone>(); }

CSpringBone::~CSpringBone() { rt::GetLateBehaviourManager().RemoveBehaviour(m_LateNode); }

void CSpringBone::AddToManager() {
    rt::GetLateBehaviourManager().AddBehaviour(m_LateNode, 0);
    rt::GetDelayedCallManager().CallDelayed(&CSpringBone::SetupCall, this, -10.0, nullptr, rt::kRunAllPasses);
}

// A set-up still pending stays pending: it does nothing once the set-up ran.
void CSpringBone::RemoveFromManager() { rt::GetLateBehaviourManager().RemoveBehaviour(m_LateNode); }

bool CSpringBone::MainThreadCleanup() {
    rt::GetLateBehaviourManager().RemoveBehaviour(m_LateNode);
    return true;
}

void CSpringBone::SetupCall(rt::Object* object, void*) { static_cast<CSpringBone*>(object)->Setup(); }

void CSpringBone::Update() { Setup(); }

void CSpringBone::LateUpdate() {
    Setup();
    const rt::TimeManager& time = rt::GetTimeManager();
    SpringStep(time.GetFrameCount(), time.GetDeltaTime());
}

CSpringBone* CSpringBone::GetParentSpring() const {
    return m_ParentSpring ? dynamic_cast<CSpringBone*>(rt::Object::IDToPointer(m_ParentSpring)) : nullptr;
}

void CSpringBone::Setup() {
    if (m_Initialized) return;
    m_Transform = GetTransform();
    if (!m_Transform) return;  // not on a game object: nothing to set up yet
    // Set only once a transform exists, so an early call is retried later. Nothing here clears it,
    // so the parent spring found below stays the one used after a later move in the hierarchy.
    m_Initialized = true;
    m_Tip = m_Transform->TransformPoint(springEnd);
    m_ParentSpring = 0;
    m_ParentIsDirect = false;
    rt::Transform* parent = m_Transform->GetParent();
    for (rt::Transform* t = parent; t; t = t->GetParent()) {
        const rt::GameObject* go = t->GetGameObject();
        const CSpringBone* spring = go ? go->QueryComponent<CSpringBone>() : nullptr;
        if (!spring) continue;
        m_ParentSpring = spring->GetInstanceID();
        // A spring further up still steps first, but its pose is then read through the direct
        // parent's transform.
        m_ParentIsDirect = t == parent;
        break;
    }
}

void CSpringBone::SpringStep(int frame, float dt) {
    if (frame == m_LastFrame) return;
    Setup();
    if (!m_Initialized) return;
    // Taken before the parent's step (the order changes nothing else): a chain that a
    // changed hierarchy turned into a loop then ends instead of recursing for ever.
    m_LastFrame = frame;
    CSpringBone* parentSpring = GetParentSpring();
    if (parentSpring) parentSpring->SpringStep(frame, dt);
    const rt::Vector3f p0 = m_Tip;

    // Must come before q is read: q otherwise holds the rotation the last step wrote, unless
    // something such as animation has set it since.
    if (useSpecifiedRotation) m_Transform->SetLocalRotation(eulerRadians(customRotation));

    rt::Vector3f k;
    rt::Quaternionf r = rt::Quaternionf::identity();
    if (parentSpring && parentSpring->m_Initialized && m_ParentIsDirect) {
        k = parentSpring->m_BonePosition;
        r = parentSpring->m_WorldRotation;
    } else if (const rt::Transform* parent = m_Transform->GetParent()) {
        k = parent->GetPosition();
        r = parent->GetRotation();
    }

    const rt::Quaternionf q = m_Transform->GetLocalRotation();
    const rt::Vector3f l = m_Transform->GetLocalPosition();
    const rt::Vector3f tip = k + rt::RotateVectorByQuat(r, l + rt::RotateVectorByQuat(q, springEnd));
    const rt::Vector3f bone = k + rt::RotateVectorByQuat(r, l);

    rt::Vector3f u = tip - bone;
    const float tipLength = rt::Magnitude(u);
    if (tipLength >= kMinLength) u = u / tipLength;

    // With the default settings, a still tip lagging 0.1 behind the pose along the bone's
    // direction gets 20 + 400 x 0.1 = 60.
    const rt::Vector3f a = u * stiffness + (tip - p0) * bounciness - m_Velocity * dampness;
    // The new velocity moves the tip in the same step: from rest, a = 60 and dt = 0.02 give v =
    // 1.2 and a move of 0.024.
    m_Velocity = m_Velocity + a * dt;
    rt::Vector3f p = p0 + m_Velocity * dt;

    const rt::Vector3f fromBone = p - bone;
    const float distance = rt::Magnitude(fromBone);
    // Puts the tip back at bone length: with L = 1 and a distance of 1.25 the offset is scaled by
    // 0.8. The velocity keeps its value.
    if (m_SpringLength >= kMinLength && distance >= kMinLength) p = bone + fromBone * (m_SpringLength / distance);
    m_Tip = p;

    rt::Quaternionf w = r * q;
    // The correcting turn is expressed in world space, so it multiplies the posed rotation from
    // the left.
    w = fromToRotation(rt::RotateVectorByQuat(w, springEnd), p - bone) * w;
    m_WorldRotation = w;
    m_BonePosition = bone;

    const rt::Quaternionf local = rt::Inverse(r) * w;
    // A NaN length fails the comparison too and ends as the identity.
    const bool tooShort = !(std::sqrt(rt::Dot(local, local)) >= kMinLength);
    m_Transform->SetLocalRotation(tooShort ? rt::Quaternionf::identity() : local);
}
