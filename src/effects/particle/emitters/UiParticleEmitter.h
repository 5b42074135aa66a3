#pragma once
// The base of the emitter kinds. Each frame the technique asks every emitter how many
// particles it wants (GetEmissionCount), shares out its free records, and hands each new
// record to InitParticle, which sets the particle's position, direction and speed, colour,
// life and size. The kinds differ in where a particle starts (InitParticlePos) and, for two
// of them, in its direction (InitParticleDirection).
//
// An emitter is itself a particle record (kind PT_EMITTER), so that copies of it can fly as
// particles and emit from wherever they are (the technique's emitted emitters), and it is
// configured by key like every template object.
//
// Clock: the cycle clock runs from 0 to the system's cycle total time T, the emission window
// [cycle start, cycle end] inside it. Values drawn for a new particle are evaluated at the
// system's cycle fraction frac(elapsed / T). A T of 0 or below (or not a number) means no
// modulo and a fraction of 0: the clock grows and a continuous emitter never emits (a burst
// emitter still fires once its start is reached). Counts are 16-bit and clamp to 0..65535.
//
// Randomness: a particle's draws are, in this order, those of its position (the kind's), its
// direction (the angle value when random, one scaling draw, and one more inside the random
// deviation when the angle is not 0), its velocity value when random, four colour draws when
// the start and end colours differ, the live time when random, and the size values when
// random. Nothing else draws.
#include <cstdint>

#include "base/ZorvStackStringT.h"
#include "effects/particle/UiParticle.h"
#include "effects/particle/UiParticleAttribute.h"

class DynamicAttribute;
class MyParticleSystem;
class UiParticleTechnique;

class UiParticleEmitter : public UiParticle, public UiParticleAttribute {
public:
    static const e2d::Vec3 DEFAULT_POSITION;   // (0, 0, 0)
    static const e2d::Vec3 DEFAULT_DIRECTION;  // (1, 0, 0)
    static const e2d::Color4F DEFAULT_COLOR;   // (1, 1, 1, 1)
    static constexpr bool DEFAULT_ENABLED = true;
    static constexpr bool DEFAULT_CYCLE = true;
    static constexpr bool DEFAULT_FORCE_EMIT = false;
    static constexpr bool DEFAULT_PARTICLES_LIVE_FOREVER = false;
    static constexpr float DEFAULT_EMISSION_RATE = 10.0f;
    static constexpr float DEFAULT_TIME_LIVE = 3.0f;
    static constexpr float DEFAULT_ANGLE = 20.0f;
    static constexpr float DEFAULT_WIDTH = 64.0f;
    static constexpr float DEFAULT_HEIGHT = 64.0f;
    static constexpr float DEFAULT_DEPTH = 64.0f;
    static constexpr float DEFAULT_VELOCITY = 30.0f;
    // Below this cycle total time a continuous emitter emits nothing.
    static constexpr float MIN_CYCLE_TIME = 0.00001f;

    // The cycle end is the system's cycle total time (3 s without a system).
    explicit UiParticleEmitter(UiParticleTechnique* technique);
    ~UiParticleEmitter() override;
    UiParticleEmitter(const UiParticleEmitter&) = delete;
    UiParticleEmitter& operator=(const UiParticleEmitter&) = delete;

    // UiParticle
    void SetEnabled(bool enabled) override { this->enabled = enabled; }
    using UiParticle::CopyAttributesTo;

    // Direction := the argument normalised; up := a unit vector at right angles to it.
    virtual void SetParticleDirection(const e2d::Vec3& direction);
    // Prepares a new particle: its emitter, live-forever flag, child index and texture
    // rectangle, then the six steps below in order.
    virtual void InitParticle(UiParticle* particle);
    virtual void InitParticlePos(UiParticle* particle);
    virtual void InitParticleColor(UiParticle* particle);
    virtual void InitParticleVelocity(UiParticle* particle);
    virtual void InitParticleDirection(UiParticle* particle);
    virtual void InitParticleLiveTime(UiParticle* particle);
    virtual void InitParticleDimensions(UiParticle* particle);
    // Copies the settings (not the clock, the enabled flag nor the emission count); the
    // dynamic values are cloned.
    virtual void CopyAttributesTo(UiParticleEmitter* target);

    // UiParticleAttribute
    void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) override;
    bool SetAttribute(unsigned keyHash, const char* value) override;
    bool GetAttribute(const char* key, char* buffer, std::size_t length) override;
    bool SetDynAttrib(unsigned keyHash, DynamicAttribute* value) override;

    // Start := the smaller, end := the larger.
    void SetCycleTime(float a, float b);
    // Advances the cycle clock by dt and gives how many particles to start now (also kept as
    // the emission count).
    uint16_t GetEmissionCount(float dt);
    // The angle value at the cycle fraction.
    void GenerateAngle(float& angle);
    // Emission count, enabled, cycle clock and remainder back to their starting values.
    void ResetData();

    // Each replaces the held value of its key (deleting it) with `value` (may be null).
    void SetDynLiveTime(DynamicAttribute* value);
    void SetDynAngle(DynamicAttribute* value);
    void SetDynWidth(DynamicAttribute* value);
    void SetDynHeight(DynamicAttribute* value);
    void SetDynDepth(DynamicAttribute* value);
    void SetDynSize(DynamicAttribute* value);
    void SetDynVelocity(DynamicAttribute* value);

    UiParticleTechnique* GetTechnique() const { return m_technique; }
    // The technique's system, or null.
    MyParticleSystem* GetParentSystem() const;
    const char* GetTypeName() const { return m_typeName.c_str(); }
    const char* GetName() const { return m_name.c_str(); }
    void SetName(const char* name) { m_name = name; }
    const char* GetEmittedName() const { return m_emittedName.c_str(); }
    void SetEmittedName(const char* name) { m_emittedName = name; }
    bool IsEmitted() const { return m_isEmitted; }
    void SetEmitted(bool emitted) { m_isEmitted = emitted; }
    const e2d::Vec3& GetParticleDirection() const { return m_direction; }
    const e2d::Vec3& GetUp() const { return m_up; }
    const e2d::Vec3& GetPosition() const { return m_position; }
    void SetPosition(const e2d::Vec3& position) { m_position = position; }
    float GetEmissionRate() const { return m_emissionRate; }
    void SetEmissionRate(float rate) { m_emissionRate = rate; }
    float GetCycleStart() const { return m_cycleStart; }
    float GetCycleEnd() const { return m_cycleEnd; }
    float GetCycleClock() const { return m_cycleClock; }
    float GetEmissionRemainder() const { return m_emissionRemainder; }
    uint16_t GetKeptEmissionCount() const { return m_emissionCount; }
    bool IsCycle() const { return m_isCycle; }
    bool IsForceEmit() const { return m_forceEmit; }
    bool IsLiveForever() const { return m_liveForever; }
    bool IsUseAllSize() const { return m_useAllSize; }
    const e2d::Color4F& GetStartColour() const { return m_startColour; }
    const e2d::Color4F& GetEndColour() const { return m_endColour; }

    // The system's cycle fraction the values are evaluated at (0 without a usable cycle).
    float CycleFraction() const;
    // A float count as the 16-bit count it becomes: not a number and below 0 give 0, 65535
    // and above give 65535, the rest are truncated.
    static uint16_t ToCount(float x);

protected:
    // A held value at the cycle fraction, or the fallback without one.
    float ValueAt(DynamicAttribute* value, float fallback) const;

    e2d::Vec3 m_direction;
    e2d::Vec3 m_up;
    e2d::Vec3 m_position;
    float m_emissionRate = DEFAULT_EMISSION_RATE;
    float m_cycleStart = 0.0f;
    float m_cycleEnd;
    bool m_isCycle = DEFAULT_CYCLE;
    bool m_forceEmit = DEFAULT_FORCE_EMIT;
    bool m_liveForever = DEFAULT_PARTICLES_LIVE_FOREVER;
    float m_emissionRemainder = 0.0f;
    float m_cycleClock = 0.0f;
    e2d::Color4F m_startColour;
    e2d::Color4F m_endColour;
    ZorvStackStringT<char, 64> m_typeName;
    ZorvStackStringT<char, 64> m_name;
    uint16_t m_emissionCount = 0;
    ZorvStackStringT<char, 64> m_emittedName;
    bool m_isEmitted = false;
    bool m_useAllSize = false;
    DynamicAttribute* m_liveTime = nullptr;
    DynamicAttribute* m_angle = nullptr;
    DynamicAttribute* m_width = nullptr;
    DynamicAttribute* m_height = nullptr;
    DynamicAttribute* m_depth = nullptr;
    DynamicAttribute* m_size = nullptr;
    DynamicAttribute* m_velocity = nullptr;
    UiParticleTechnique* m_technique;
};
