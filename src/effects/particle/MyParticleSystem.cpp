#include "effects/particle/MyParticleSystem.h"

#include <cmath>

#include "effects/particle/technique/UiParticleTechnique.h"

MyParticleSystem::MyParticleSystem(const char* templateName) : m_templateName(templateName) {
    setGUIType(GUI_TYPE_PARTICLE_SYSTEM);
    setBoundBox(e2d::Rect(-32.0f, -32.0f, 64.0f, 64.0f));
}

MyParticleSystem::~MyParticleSystem() {
    // Each technique was made with one reference, the system's.
    std::vector<UiParticleTechnique*> techniques;
    techniques.swap(m_techniques);
    for (UiParticleTechnique* technique : techniques) technique->release();
}

UiParticleTechnique* MyParticleSystem::CreateTechnique() {
    UiParticleTechnique* technique = new UiParticleTechnique(this);
    m_techniques.push_back(technique);
    return technique;
}

void MyParticleSystem::UpdateAllTechnique(float dt) {
    for (UiParticleTechnique* technique : m_techniques) technique->Update(dt);
}

void MyParticleSystem::update(float dt) {
    // A broken frame time stops nothing and poisons no clock: the frame counts as 0.
    if (!std::isfinite(dt)) dt = 0.0f;
    dt *= m_scaleTime;
    m_elapsed += dt;
    if (!isVisible()) return;
    UpdateAllTechnique(dt);
}
