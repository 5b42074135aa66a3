#pragma once
// The factory the particle data manager keeps for one renderer kind, under the kind's type
// name (matched by its name hash, so "circle" finds "Circle"). The manager owns its
// factories. A kind whose class is built from its technique alone needs no factory class of
// its own:
//
//     using UiParticleXxxRendererFactory = UiParticleRendererFactoryOf<UiParticleXxxRenderer>;
//
// and one row in UiParticleBuiltinFactories.cpp registers it with its type name.
#include "base/ZorvStackStringT.h"

class UiParticleRenderer;
class UiParticleTechnique;

class UiParticleRendererFactory {
public:
    explicit UiParticleRendererFactory(const char* type) : m_type(type) {}
    virtual ~UiParticleRendererFactory() = default;
    virtual const ZorvStackStringT<char, 64>& GetType() const { return m_type; }
    // A new renderer of this kind for the technique; the caller owns it.
    virtual UiParticleRenderer* CreateRenderer(UiParticleTechnique* technique) = 0;

private:
    ZorvStackStringT<char, 64> m_type;
};

// The factory of a kind made as `new Kind(technique)`.
template <class Kind>
class UiParticleRendererFactoryOf : public UiParticleRendererFactory {
public:
    using UiParticleRendererFactory::UiParticleRendererFactory;
    UiParticleRenderer* CreateRenderer(UiParticleTechnique* technique) override { return new Kind(technique); }
};
