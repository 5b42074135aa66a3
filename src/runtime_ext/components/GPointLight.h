#pragma once
// `GPointLight` (class id 400): one point light published to every shader through two global
// shader vectors, so that a game's shaders can add a cheap point light without the runtime's
// per-object light set-up. While it runs, each frame's Update sets
//   "PointLightPos"   = (world x, y, z of its transform, `m_Range`)
//   "PointLightColor" = (r² i², g² i², b² i², 1)   (r, g, b of `m_Color`, i = `m_Intensity`)
// in the runtime's global shader properties. There is one pair of globals: of several point
// lights, the one updated last in the frame (the one that joined BehaviourManager later)
// wins, and nothing resets them when a light stops.
//
// Stored form after the Behaviour part: `m_Range` ("float"), `m_Color` ("ColorRGBA"),
// `m_Intensity` ("float"): 36 bytes. Main thread only.
#include "platform/runtime/behaviour/BehaviourManager.h"
#include "platform/runtime/math/Vector.h"
#include "runtime_ext/components/SystemBehaviour.h"

class alignas(16) GPointLight : public SystemBehaviour<GPointLight> {
public:
    static constexpr int kClassID = 400;
    static constexpr const char* kClassName = "GPointLight";

    // Also resolves the two shader property ids, once.
    static void RegisterClass();

    GPointLight() = default;
    ~GPointLight() override;

    float m_Range = 14.0f;
    rt::ColorRGBAf m_Color = rt::ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);  // the alpha is not used
    float m_Intensity = 1.0f;

    bool MainThreadCleanup() override;
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()

private:
    rt::BehaviourListNode m_UpdateNode{this};
    rt::Transform* m_Transform = nullptr;
};

void RegisterClass_GPointLight();
