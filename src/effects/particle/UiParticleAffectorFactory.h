#pragma once
// The factory the particle data manager keeps for one affector kind, under the kind's type
// name (matched by its name hash, so "circle" finds "Circle"). The manager owns its
// factories. A kind whose class is built from its technique alone needs no factory class of
// its own:
//
//     using UiParticleXxxAffectorFactory = UiParticleAffectorFactoryOf<UiParticleXxxAffector>;
//
// and one row in UiParticleBuiltinFactories.cpp registers it with its type name.
#include "base/ZorvStackStringT.h"

class UiParticleAffector;
class UiParticleTechnique;

class UiParticleAffectorFactory {
public:
    explicit UiParticleAffectorFactory(const char* type) : m_type(type) {}
    virtual ~UiParticleAffectorFactory() = default;
    virtual const ZorvStackStringT<char, 64>& GetType() const { return m_type; }
    // A new affector of this kind for the technique; the caller owns it.
    virtual UiParticleAffector* CreateAffector(UiParticleTechnique* technique) = 0;

private:
    ZorvStackStringT<char, 64> m_type;
};

// The factory of a kind made as `new Kind(technique)`.
template <class Kind>
class UiParticleAffectorFactoryOf : public UiParticleAffectorFactory {
public:
    using UiParticleAffectorFactory::UiParticleAffectorFactory;
    UiParticleAffector* CreateAffector(UiParticleTechnique* technique) override { return new Kind(technique); }
};
