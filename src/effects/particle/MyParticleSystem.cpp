#include "effects/particle/MyParticleSystem.h"

MyParticleSystem::MyParticleSystem(const char* templateName) : m_templateName(templateName) {
    setGUIType(GUI_TYPE_PARTICLE_SYSTEM);
    setBoundBox(e2d::Rect(-32.0f, -32.0f, 64.0f, 64.0f));
}

MyParticleSystem::~MyParticleSystem() = default;
