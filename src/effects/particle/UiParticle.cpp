/*
 * Copies the chosen part of one particle's record into another; a null target or the particle
 * itself is left untouched.
 */
#include "effects/particle/UiParticle.h"

void UiParticle::CopyAttributesTo(UiParticle* target) const {
    if (!target || target == this) return;
    target->particleType = particleType;
    target->position = position;
    target->direction = direction;
    target->timeToLive = timeToLive;
    target->totalTimeToLive = totalTimeToLive;
    target->colour = colour;
    target->emitter = emitter;
    target->rotation = rotation;
}
