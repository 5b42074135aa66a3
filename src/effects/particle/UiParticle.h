#pragma once
// The record of one particle: where it is, where it goes, how long it lives and how it looks.
// A technique's pool holds these records by value and moves them between its free and active
// lists; they are never freed on their own, and a new life overwrites only what the emitter
// and the affectors set. Emitters are particle records too (kind PT_EMITTER), so that copies
// of an emitter can fly as particles and emit from wherever they are.
//
// Deleting through this base is not supported: records live in pools, emitters are deleted as
// emitters.
#include <cstdint>

#include "platform/engine2d/base/Types.h"

class UiParticleEmitter;

// Part of the texture a particle shows, in texture coordinates.
struct UiParticleTexRect {
    float leftU = 0.0f, topV = 0.0f, rightU = 1.0f, bottomV = 1.0f;
};

class UiParticle {
public:
    enum ParticleType : int32_t {
        PT_VISUAL = 0,
        PT_EMITTER = 1,  // an emitter copy in flight
    };

    UiParticle() = default;
    UiParticle(const UiParticle&) = default;
    UiParticle& operator=(const UiParticle&) = default;

    virtual void SetEnabled(bool enabled) { this->enabled = enabled; }
    // Copies kind, position, direction, time to live, total time to live, colour, emitter and
    // rotation; the rest of the target stays.
    virtual void CopyAttributesTo(UiParticle* target) const;

    int32_t particleType = PT_VISUAL;
    e2d::Vec3 position;
    e2d::Vec3 direction;  // the velocity, units per second, once the emitter has set it
    float timeToLive = 10.0f;
    float totalTimeToLive = 10.0f;
    bool liveForever = false;
    float rotation = 0.0f;  // degrees
    e2d::Color4F colour;
    bool enabled = true;
    float width = 0.0f, height = 0.0f, depth = 0.0f;
    UiParticleEmitter* emitter = nullptr;  // the emitter that started the particle, not owned
    UiParticleTexRect texRect;
    int32_t childIndex = -1;  // the renderer's object for this particle (child system, entity, trail)
    int32_t texFrame = -1;    // first frame of the texture animation
};
