#pragma once
// The point emitter ("Point"): every particle starts at the emitter position.
#include "effects/particle/UiParticleEmitterFactory.h"
#include "effects/particle/emitters/UiParticleEmitter.h"

class UiParticlePointEmitter : public UiParticleEmitter {
public:
    explicit UiParticlePointEmitter(UiParticleTechnique* technique);

    void InitParticlePos(UiParticle* particle) override;
    using UiParticleEmitter::CopyAttributesTo;
    void CopyAttributesTo(UiParticleEmitter* target) override;
};

using UiParticlePointEmitterFactory = UiParticleEmitterFactoryOf<UiParticlePointEmitter>;
