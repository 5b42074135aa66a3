#pragma once
// `ActionBehaviour` (class id 302): a small timeline over every renderer of its game object's
// hierarchy, played each time the component starts running.
//
// Start (AddToManager): the object's Animation is remembered, the renderers are collected
// again (depth first: an object's first renderer, then its children in transform order) and
// their property blocks cleared. With `m_DelayIn` negative that is all. Otherwise the Animation
// is disabled and stopped, every renderer hidden, and the show step scheduled after
// `m_DelayIn` x the time scale seconds of the runtime clock (a delay that is not finite, as a
// speed of 0 gives, schedules nothing: the hierarchy stays hidden until the next run).
// Show: the renderers are visible again, the Animation enabled, rewound and played; when a
// fade is set the first renderer's first material's "_TintColor" (with `m_TintColor`) or
// "_Color" gives the base colour and alpha; the show time is taken; with an out-phase or an
// in-phase the component joins BehaviourManager.
// Update, t seconds after the show: the in-phase (`m_FadeIn`, else `m_DissolveIn`) sets
// "_Threshold" to 1 - k, or the fade colour's alpha to base x k, for k = t / length while t is
// below its length; once t is past `m_DelayOut` the out-phase (`m_Fade`, else `m_Dissolve`)
// sets "_Threshold" to k, or the alpha to (1 - k) x base, for k = (t - m_DelayOut) / length
// below 1; then the Animation is disabled, the renderers hidden and the list emptied. Nothing
// of this runs unless `m_DelayOut` is positive. All values go through the renderers' property
// blocks (their hash recomputed), never the shared materials.
//
// Renderers and the Animation are held by instance id: one destroyed during the run is
// skipped. The base colour is white with alpha 1 until a material gives one. Main thread only.
#include <vector>

#include "platform/runtime/behaviour/BehaviourManager.h"
#include "platform/runtime/math/Vector.h"
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) ActionBehaviour : public SystemBehaviour<ActionBehaviour> {
public:
    static constexpr int kClassID = 302;
    static constexpr const char* kClassName = "ActionBehaviour";

    // Also resolves the shader property ids, once.
    static void RegisterClass();

    ActionBehaviour() = default;

    // Serialized settings (seconds; all 0 / false on construction).
    float m_DelayIn = 0.0f;
    float m_DelayOut = 0.0f;
    float m_Fade = 0.0f;
    float m_Dissolve = 0.0f;
    float m_FadeIn = 0.0f;
    float m_DissolveIn = 0.0f;
    bool m_TintColor = false;

    // Multiplies `m_DelayIn` when the show is scheduled; read at the next run.
    float GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    // The renderers of the run (instance ids; empty once it ended).
    const std::vector<int>& GetRendererIDs() const { return m_Renderers; }
    const rt::ColorRGBAf& GetBaseColor() const { return m_BaseColor; }
    float GetBaseAlpha() const { return m_BaseAlpha; }

    bool MainThreadCleanup() override;
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()

private:
    static void ShowStep(rt::Object* object, void* userData);
    void Show();
    void CollectRenderers();
    // The fade or dissolve value for every listed renderer.
    void ApplyDissolve(float threshold);
    void ApplyFade(float alpha);
    void End();

    int m_AnimationID = 0;
    std::vector<int> m_Renderers;
    rt::BehaviourListNode m_UpdateNode{this};
    float m_TimeScale = 1.0f;
    float m_ShowTime = 0.0f;
    rt::ColorRGBAf m_BaseColor = rt::ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float m_BaseAlpha = 1.0f;
};

void RegisterClass_ActionBehaviour();
