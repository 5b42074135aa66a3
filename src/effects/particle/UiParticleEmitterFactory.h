#pragma once
// The factory the particle data manager keeps for one emitter kind, under the kind's type
// name (matched by its name hash, so "circle" finds "Circle"). The manager owns its
// factories. A kind whose class is built from its technique alone needs no factory class of
// its own:
//
//     using UiParticleXxxEmitterFactory = UiParticleEmitterFactoryOf<UiParticleXxxEmitter>;
//
// and one row in UiParticleBuiltinFactories.cpp registers it with its type name.
#include "base/ZorvStackStringT.h"

class UiParticleEmitter;
class UiParticleTechnique;

class UiParticleEmitterFactory {
public:
    explicit UiParticleEmitterFactory(const char* type) : m_type(type) {}
    virtual ~UiParticleEmitterFactory() = default;
    virtual const ZorvStackStringT<char, 64>& GetType() const { return m_type; }
    // A new emitter of this kind for the technique; the caller owns it.
    virtual UiParticleEmitter* CreateEmitter(UiParticleTechnique* technique) = 0;

private:
    ZorvStackStringT<char, 64> m_type;
};

// The factory of a kind made as `new Kind(technique)`.
template <class Kind>
class UiParticleEmitterFactoryOf : public UiParticleEmitterFactory {
public:
    using UiParticleEmitterFactory::UiParticleEmitterFactory;
    UiParticleEmitter* CreateEmitter(UiParticleTechnique* technique) override { return new Kind(technique); }
};
