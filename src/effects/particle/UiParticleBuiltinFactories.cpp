// The factories every particle data manager registers when it is made, one row per kind, in
// this order: emitters, then affectors, then renderers. A kind is plugged in by replacing its
// placeholder line with its row (include its header above), e.g.
//
//     AddEmitterFactory(new UiParticleCircleEmitterFactory("Circle"));
//
// The blank lines between rows keep rows added from different branches apart when they merge.
#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/emitters/UiParticleBoxEmitter.h"
#include "effects/particle/emitters/UiParticleCircleEmitter.h"
#include "effects/particle/emitters/UiParticleLineEmitter.h"
#include "effects/particle/emitters/UiParticlePointEmitter.h"
#include "effects/particle/emitters/UiParticlePositionEmitter.h"
#include "effects/particle/emitters/UiParticleSphereEmitter.h"

void UiParticleDataManager::RegisterBuiltinFactories() {
    // Emitters.
    AddEmitterFactory(new UiParticleCircleEmitterFactory("Circle"));

    AddEmitterFactory(new UiParticleBoxEmitterFactory("Box"));

    AddEmitterFactory(new UiParticlePointEmitterFactory("Point"));

    AddEmitterFactory(new UiParticleLineEmitterFactory("Line"));

    AddEmitterFactory(new UiParticlePositionEmitterFactory("Position"));

    AddEmitterFactory(new UiParticleSphereEmitterFactory("Sphere"));

    // Affectors.
    // "Colour": UiParticleColourAffectorFactory

    // "LinearForce": UiParticleLinearForceAffectorFactory

    // "Randomiser": UiParticleRandomiserAffectorFactory

    // "Rotation": UiParticleRotationAffectorFactory

    // "Scale": UiParticleScaleAffectorFactory

    // "TextureAnimator": UiParticleTexAnimAffectorFactory

    // "PathFollower": UiPathFollowerAffectorFactory

    // "Elasticity": UiParticleElasticityAffectorFactory

    // "Deflector": UiParticleDeflectorAffectorFactory

    // "Vortex": UiParticleVortexAffectorFactory

    // "Suction": UiParticleSuctionAffectorFactory

    // Renderers.
    // "RibbonTrail": UiRibbonParticleRendererFactory

    // "Billboard": UiBillboardParticleRendererFactory

    // "Entity": UiEntityParticleRendererFactory

    // "EmittedPS": UiEmittedPSParticleRendererFactory
}
