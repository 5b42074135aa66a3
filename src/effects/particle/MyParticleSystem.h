#pragma once
// A particle effect in the 2D scene graph: a 2D node that owns an ordered list of techniques.
// The particle data manager keeps one template system per template name; live systems are
// copies of a template. So far a system carries its template name, the template mark and its
// (still empty) list of techniques.
#include <cstddef>
#include <vector>

#include "base/ZorvStackStringT.h"
#include "platform/engine2d/nodes/Node.h"

class UiParticleTechnique;

class MyParticleSystem : public e2d::Node {
public:
    static constexpr int GUI_TYPE_PARTICLE_SYSTEM = 26;

    // The template name is copied; null gives the empty name.
    explicit MyParticleSystem(const char* templateName);

    const char* GetTemplateName() const { return m_templateName.c_str(); }
    bool IsTemplate() const { return m_isTemplate; }
    void SetIsTemplate(bool isTemplate) { m_isTemplate = isTemplate; }
    std::size_t GetNumTechniques() const { return m_techniques.size(); }

protected:
    ~MyParticleSystem() override;

private:
    ZorvStackStringT<char, 64> m_templateName;
    std::vector<UiParticleTechnique*> m_techniques;
    bool m_isTemplate = false;
};
