#pragma once
// A particle effect in the 2D scene graph: a 2D node that owns an ordered list of techniques.
// The particle data manager keeps one template system per template name; live systems are
// copies of a template. So far a system carries its template name, the template mark, its
// techniques, and what they read of it: the common clock (elapsed time, cycle length, time
// scale), the speed scale of new particles, the world transform and the render group; its
// update advances the clock and updates the techniques.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ZorvStackStringT.h"
#include "platform/engine2d/nodes/Node.h"

class UiParticleTechnique;

class MyParticleSystem : public e2d::Node {
public:
    static constexpr int GUI_TYPE_PARTICLE_SYSTEM = 26;
    static constexpr float DEFAULT_CYCLETIME = 3.0f;

    // The template name is copied; null gives the empty name.
    explicit MyParticleSystem(const char* templateName);

    const char* GetTemplateName() const { return m_templateName.c_str(); }
    bool IsTemplate() const { return m_isTemplate; }
    void SetIsTemplate(bool isTemplate) { m_isTemplate = isTemplate; }

    // Techniques, updated in this order. The system owns them.
    UiParticleTechnique* CreateTechnique();
    std::size_t GetNumTechniques() const { return m_techniques.size(); }
    UiParticleTechnique* GetTechnique(std::size_t index) const {
        return index < m_techniques.size() ? m_techniques[index] : nullptr;
    }
    void UpdateAllTechnique(float dt);

    // The frame: dt scaled by the time scale advances the elapsed time; a visible system
    // updates its techniques with the scaled dt.
    void update(float dt) override;

    // The length of one emission cycle; emitters and affectors measure their clocks in it.
    float GetCycleTotalTime() const { return m_cycleTotalTime; }
    void SetCycleTotalTime(float seconds) { m_cycleTotalTime = seconds; }
    // Scaled time since the play began.
    float GetElapsed() const { return m_elapsed; }
    float GetScaleTime() const { return m_scaleTime; }
    void SetScaleTime(float scale) { m_scaleTime = scale; }
    // Multiplies the starting speed of every new particle.
    float GetScaleSpeed() const { return m_scaleSpeed; }
    void SetScaleSpeed(float scale) { m_scaleSpeed = scale; }
    // The parent transform of every technique.
    const e2d::Mat4& GetWorldTransform() const { return m_worldTransform; }
    void SetWorldTransform(const e2d::Mat4& transform) { m_worldTransform = transform; }
    uint8_t GetRenderGroupID() const { return m_renderGroupId; }
    void SetRenderGroupID(unsigned id) { m_renderGroupId = static_cast<uint8_t>(id & 0xFF); }

protected:
    ~MyParticleSystem() override;

private:
    ZorvStackStringT<char, 64> m_templateName;
    e2d::Mat4 m_worldTransform;
    std::vector<UiParticleTechnique*> m_techniques;
    float m_cycleTotalTime = DEFAULT_CYCLETIME;
    float m_scaleTime = 1.0f;
    float m_scaleSpeed = 1.0f;
    float m_elapsed = 0.0f;
    uint8_t m_renderGroupId = 60;
    bool m_isTemplate = false;
};
