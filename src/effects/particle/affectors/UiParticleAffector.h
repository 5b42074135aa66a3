#pragma once
// The base of the affector kinds: what changes live particles while they fly (colour, size,
// rotation, texture frame, direction, position). A technique keeps its affectors in ascending
// weight, gives each a chance to prepare every new particle it fits (InitParticle), and once
// a frame, after expiry and emission and before motion, runs each over its live particles
// (ProcessParticles).
//
// The affector's own clock runs inside the particle system's cycle T and wraps with it; it
// acts only while the clock is within [T x affect start, T x affect end] (both bounds
// included). A T of 0 or below (or not a number) makes the clock grow without wrapping and
// the window empty: the affector never acts.
//
// Plugging a kind in: derive from this class, set m_type (and m_weight when not 0) in the
// constructor, implement EffectParticle, handle the kind's keys in SetAttribute /
// GetAttribute / SetDynAttrib / SaveScript and pass the others here (SaveScript calls the
// base first), hand every held dynamic value back in the destructor with
// ReturnDynamicAttribute, and add its row to UiParticleBuiltinFactories.cpp with
//     using UiParticleXxxAffectorFactory = UiParticleAffectorFactoryOf<UiParticleXxxAffector>;
// in its header. Dynamic values are evaluated at the particle's LifeFraction.
#include <cstdint>
#include <vector>

#include "base/ZorvStackStringT.h"
#include "effects/particle/UiParticleAttribute.h"

class UiParticle;
class UiParticleTechnique;

class UiParticleAffector : public UiParticleAttribute {
public:
    // The longest piece of a list text ("a|b|c") that is read.
    static constexpr std::size_t MAX_LIST_PIECE = 127;

    explicit UiParticleAffector(UiParticleTechnique* technique);
    ~UiParticleAffector() override;
    UiParticleAffector(const UiParticleAffector&) = delete;
    UiParticleAffector& operator=(const UiParticleAffector&) = delete;

    // UiParticleAttribute: the common keys "name", "affect_enable", "affect_start",
    // "affect_end", "exclude_emitter", "exclude_list" ("type" is read-only).
    bool SetAttribute(unsigned keyHash, const char* value) override;
    bool GetAttribute(const char* key, char* buffer, std::size_t length) override;
    // No common dynamic key: false, nothing taken.
    bool SetDynAttrib(unsigned keyHash, DynamicAttribute* value) override;
    void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) override;

    virtual void EffectParticle(UiParticle* particle, float dt) = 0;
    // Name, technique and type, the window (clamped), the excluded emitters and the enabled
    // flag; not the weight nor the clock.
    virtual void CopyAttributesTo(UiParticleAffector* target);
    // Enabled, the particle's emitter not excluded (by exact name) and the particle alive.
    virtual bool IsFitParticle(UiParticle* particle);
    virtual void InitParticle(UiParticle* particle) { (void)particle; }
    virtual void PreAffector(float dt) { (void)dt; }
    virtual uint64_t GetAffectorWeight() const { return m_weight; }
    virtual void ResetData() { m_elapsed = 0.0f; }

    // The frame pass: the clock, the window, PreAffector, then EffectParticle on every fit
    // live particle of the technique in list order.
    void ProcessParticles(float dt);
    void SetParent(UiParticleTechnique* technique) { m_technique = technique; }
    UiParticleTechnique* GetParent() const { return m_technique; }
    // Appends the name unless it is already excluded.
    void AddEmitterToExclude(const char* name);
    // Removes the first equal name, keeping the others' order.
    void RemoveEmitterToExclude(const char* name);

    // Affect start := value raised to 0, then lowered to the affect end; affect end := value
    // lowered to 1, then raised to the affect start (so the order of the keys matters).
    void SetAffectStart(float start);
    void SetAffectEnd(float end);

    const char* GetType() const { return m_type.c_str(); }
    const char* GetName() const { return m_name.c_str(); }
    float GetAffectStart() const { return m_affectStart; }
    float GetAffectEnd() const { return m_affectEnd; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    float GetElapsed() const { return m_elapsed; }
    const std::vector<ZorvStackStringT<char, 64>>& GetExcludedEmitters() const { return m_excludedEmitters; }

    // (total time to live - time to live) / total time to live: 0 at emission, 1 at the end
    // of life; 0 for a particle without a positive total.
    static float LifeFraction(const UiParticle* particle);

protected:
    ZorvStackStringT<char, 64> m_type;
    ZorvStackStringT<char, 64> m_name;
    std::vector<ZorvStackStringT<char, 64>> m_excludedEmitters;
    UiParticleTechnique* m_technique;
    float m_elapsed = 0.0f;
    float m_affectStart = 0.0f;
    float m_affectEnd = 1.0f;
    bool m_enabled = true;
    uint64_t m_weight = 0;
};
