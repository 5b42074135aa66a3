/*
 * Plays a timed show and hide over the renderers of a hierarchy, driven by two managers.
 * AddToManager prepares the hidden state and hands ShowStep to the delayed call manager; Show then
 * makes the renderers visible and, when a phase is set, joins the behaviour manager, whose calls
 * to Update write the fade or dissolve values and at last call End. The collected instance ids are
 * the shared state: each pass looks them up again, and an emptied list tells Update that the run
 * is over. RegisterClass has to run first, since it fills the property ids.
 */
#include "runtime_ext/components/ActionBehaviour.h"

#include <cmath>

#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/behaviour/DelayedCallManager.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Renderer.h"

namespace {

struct PropertyIDs {
    int threshold = 0;
    int color = 0;
    int tintColor = 0;
};
PropertyIDs s_ids;

rt::Renderer* rendererOf(int id) { return dynamic_cast<rt::Renderer*>(rt::Object::IDToPointer(id)); }

double now() { return rt::GetTimeManager().GetCurTime(); }

// Appends an object's id before those of its children, an order Show relies on when it reads the
// base colour from the first live entry.
void collect(const rt::GameObject& object, std::vector<int>& out) {
    if (const rt::Renderer* r = object.QueryComponent<rt::Renderer>()) out.push_back(r->GetInstanceID());
    for (const rt::Transform* child : object.GetTransform().GetChildren())
        if (const rt::GameObject* go = child->GetGameObject()) collect(*go, out);
}

}  // namespace

template <class TransferFunction>
void ActionBehaviour::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
    transfer.Transfer(m_DelayIn, "m_DelayIn");
    transfer.Transfer(m_DelayOut, "m_DelayOut");
    transfer.Transfer(m_Fade, "m_Fade");
    transfer.Transfer(m_Dissolve, "m_Dissolve");
    transfer.Transfer(m_FadeIn, "m_FadeIn");
    transfer.Transfer(m_DissolveIn, "m_DissolveIn");
    transfer.Transfer(m_TintColor, "m_TintColor");  // the last byte: no padding after it
}

IMPLEMENT_OBJECT_SERIALIZE(ActionBehaviour)

void RegisterClass_ActionBehaviour() { RegisterSystemClass<ActionBehaviour>(); }

void ActionBehaviour::RegisterClass() {
    SystemBehaviour<ActionBehaviour>::RegisterClass();
    s_ids.threshold = rt::PropertyToID("_Threshold");
    s_ids.color = rt::PropertyToID("_Color");
    s_ids.tintColor = rt::PropertyToID("_TintColor");
}

void ActionBehaviour::CollectRenderers() {
    std::vector<int>().swap(m_Renderers);
    if (const rt::GameObject* go = GetGameObject()) collect(*go, m_Renderers);
}

void ActionBehaviour::AddToManager() {
    const rt::Animation* animation = GetGameObject()->QueryComponent<rt::Animation>();
    m_AnimationID = animation ? animation->GetInstanceID() : 0;
    CollectRenderers();
    // Drops values a former run left in the blocks, so the show starts from the materials' own
    // values.
    for (int id : m_Renderers)
        if (rt::Renderer* r = rendererOf(id)) r->ClearPropertyBlock();
    if (m_DelayIn < 0.0f) return;
    if (rt::Animation* a = dynamic_cast<rt::Animation*>(rt::Object::IDToPointer(m_AnimationID))) {
        a->SetEnabled(false);
        a->GetLegacyAnimation().Stop();
    }
    for (int id : m_Renderers)
        if (rt::Renderer* r = rendererOf(id)) r->SetVisible(false);
    // With m_DelayIn 2 and a speed of 4 the scale is 0.25 and the delay 0.5 seconds. A speed of 0
    // gives an infinite scale, and 0 times infinity is NaN, so the finite test also covers a zero
    // m_DelayIn.
    const double delay = static_cast<double>(m_DelayIn) * static_cast<double>(m_TimeScale);
    if (!std::isfinite(delay)) return;  // no show this run
    rt::GetDelayedCallManager().CallDelayed(&ActionBehaviour::ShowStep, this, delay, nullptr, rt::kRunAllPasses);
}

void ActionBehaviour::ShowStep(rt::Object* object, void* userData) {
    (void)userData;
    static_cast<ActionBehaviour*>(object)->Show();
}

void ActionBehaviour::Show() {
    for (int id : m_Renderers)
        if (rt::Renderer* r = rendererOf(id)) r->SetVisible(true);
    if (rt::Animation* a = dynamic_cast<rt::Animation*>(rt::Object::IDToPointer(m_AnimationID))) {
        a->SetEnabled(true);
        rt::LegacyAnimation& legacy = a->GetLegacyAnimation();
        legacy.Rewind();
        legacy.PlayDefaultAnimation(rt::kStopSameLayer);
    }
    if (!m_Renderers.empty() && (m_Fade > 0.0f || m_FadeIn > 0.0f)) {
        // The first renderer of the list that is still there.
        rt::Renderer* first = nullptr;
        for (int id : m_Renderers)
            if ((first = rendererOf(id)) != nullptr) break;
        // Without a material the base values of the former run, or the white defaults, stay in
        // use.
        if (const rt::Material* material = first ? first->GetMaterial(0) : nullptr) {
            m_BaseColor = material->GetColor(m_TintColor ? s_ids.tintColor : s_ids.color);
            m_BaseAlpha = m_BaseColor.a;
        }
    }
    m_ShowTime = static_cast<float>(now());
    if (m_DelayOut > 0.0f || m_FadeIn > 0.0f || m_DissolveIn > 0.0f) rt::GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
}

void ActionBehaviour::ApplyDissolve(float threshold) {
    for (int id : m_Renderers) {
        rt::Renderer* r = rendererOf(id);
        if (!r) continue;
        r->GetPropertyBlockForChange().AddFloat(s_ids.threshold, threshold);
        r->ComputeCustomPropertiesHash();
    }
}

void ActionBehaviour::ApplyFade(float alpha) {
    const rt::ColorRGBAf colour(m_BaseColor.r, m_BaseColor.g, m_BaseColor.b, alpha);
    const int property = m_TintColor ? s_ids.tintColor : s_ids.color;
    for (int id : m_Renderers) {
        rt::Renderer* r = rendererOf(id);
        if (!r) continue;
        r->GetPropertyBlockForChange().AddColor(property, colour);
        r->ComputeCustomPropertiesHash();
    }
}

void ActionBehaviour::Update() {
    if (!(m_DelayOut > 0.0f) || m_Renderers.empty()) return;
    const float t = static_cast<float>(now() - static_cast<double>(m_ShowTime));

    const float inLength = m_FadeIn > 0.0f ? m_FadeIn : (m_DissolveIn > 0.0f ? m_DissolveIn : 0.0f);
    // Both phases can write in one frame when m_DelayOut is below the in-length; the out-phase
    // writes second.
    if (t < inLength) {
        const float k = t / inLength;
        // Dissolve is chosen before fade here, while the length above prefers m_FadeIn: with
        // m_FadeIn 2 and m_DissolveIn 1, the threshold falls from 1 towards 0 across 2 seconds.
        if (m_DissolveIn > 0.0f) {
            ApplyDissolve(1.0f - k);
        } else if (m_FadeIn > 0.0f) {
            ApplyFade(m_BaseAlpha * k);
        }
    }
    if (!(t > m_DelayOut)) return;

    const float outLength = m_Fade > 0.0f ? m_Fade : (m_Dissolve > 0.0f ? m_Dissolve : 0.0f);
    if (outLength > 0.0f) {
        // With m_DelayOut 3, m_Fade 2 and no dissolve, t = 4 gives k = 0.5 and half the base
        // alpha; at t = 5 k reaches 1 and End runs.
        const float k = (t - m_DelayOut) / outLength;
        if (k < 1.0f) {
            if (m_Dissolve > 0.0f) {
                ApplyDissolve(k);
            } else if (m_Fade > 0.0f) {
                ApplyFade((1.0f - k) * m_BaseAlpha);
            }
            return;
        }
    }
    End();
}

void ActionBehaviour::End() {
    if (rt::Animation* a = dynamic_cast<rt::Animation*>(rt::Object::IDToPointer(m_AnimationID))) a->SetEnabled(false);
    for (int id : m_Renderers)
        if (rt::Renderer* r = rendererOf(id)) r->SetVisible(false);
    // The empty list makes later Update calls return at once; the node itself stays listed until
    // RemoveFromManager or MainThreadCleanup.
    std::vector<int>().swap(m_Renderers);
}

void ActionBehaviour::RemoveFromManager() {
    // Same condition as the schedule in AddToManager; without the cancel a pending show could
    // still run after the component stopped.
    if (!(m_DelayIn < 0.0f)) rt::GetDelayedCallManager().CancelCallDelayed(this, &ActionBehaviour::ShowStep, nullptr);
    rt::GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
}

bool ActionBehaviour::MainThreadCleanup() {
    SystemBehaviour<ActionBehaviour>::MainThreadCleanup();
    rt::GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    return true;
}
