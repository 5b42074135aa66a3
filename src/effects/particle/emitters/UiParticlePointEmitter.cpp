/*
 * Gives new particles the emitter position unchanged; the class has no settings of its own, so
 * copying is the base's.
 */
#include "effects/particle/emitters/UiParticlePointEmitter.h"

UiParticlePointEmitter::UiParticlePointEmitter(UiParticleTechnique* technique) : UiParticleEmitter(technique) {
    m_typeName = "Point";
}

void UiParticlePointEmitter::InitParticlePos(UiParticle* particle) { particle->position = m_position; }

void UiParticlePointEmitter::CopyAttributesTo(UiParticleEmitter* target) { UiParticleEmitter::CopyAttributesTo(target); }
