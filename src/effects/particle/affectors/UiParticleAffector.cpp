/*
 * Supplies what the affector kinds share: a clock, an active window, an emitter exclusion list and
 * the common attributes. ProcessParticles advances the clock, stops outside the window, and
 * otherwise calls PreAffector and then the kind's EffectParticle for the particles IsFitParticle
 * accepts. The attribute methods return false for a key they do not know. The window setters clamp
 * against each other, which keeps 0 <= start <= end <= 1.
 */
#include "effects/particle/affectors/UiParticleAffector.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/UiParticle.h"
#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"
#include "effects/particle/emitters/UiParticleEmitter.h"
#include "effects/particle/technique/UiParticleTechnique.h"

UiParticleAffector::UiParticleAffector(UiParticleTechnique* technique) : m_technique(technique) {}

UiParticleAffector::~UiParticleAffector() = default;

// A particle with a total of 4 and 1 left gives (4 - 1) / 4 = 0.75. The negated test also sends a
// total that is not a number to 0.
float UiParticleAffector::LifeFraction(const UiParticle* particle) {
    const float total = particle->totalTimeToLive;
    if (!(total > 0.0f)) return 0.0f;
    return (total - particle->timeToLive) / total;
}

void UiParticleAffector::SetAffectStart(float start) {
    // Not a number counts as below 0.
    if (!(start >= 0.0f)) start = 0.0f;
    // With the window at 0 to 1, start 0.8 and then end 0.5 gives 0.8 to 0.8; the same values set
    // end first give 0.5 to 0.5.
    if (start > m_affectEnd) start = m_affectEnd;
    m_affectStart = start;
}

// A value that is not a number fails the comparison and counts as 1, the widest end.
void UiParticleAffector::SetAffectEnd(float end) {
    if (!(end <= 1.0f)) end = 1.0f;
    if (end < m_affectStart) end = m_affectStart;
    m_affectEnd = end;
}

void UiParticleAffector::AddEmitterToExclude(const char* name) {
    if (!name) return;
    for (const ZorvStackStringT<char, 64>& n : m_excludedEmitters)
        if (n == name) return;
    m_excludedEmitters.emplace_back(name);
}

// Returns right after the erase, which invalidates the iterator. A name listed twice through the
// attribute keys needs one call per copy.
void UiParticleAffector::RemoveEmitterToExclude(const char* name) {
    if (!name) return;
    for (auto it = m_excludedEmitters.begin(); it != m_excludedEmitters.end(); ++it) {
        if (*it == name) {
            m_excludedEmitters.erase(it);
            return;
        }
    }
}

bool UiParticleAffector::IsFitParticle(UiParticle* particle) {
    if (!m_enabled || !particle) return false;
    // A particle without an emitter cannot be excluded by name; only its remaining life decides.
    if (!m_excludedEmitters.empty() && particle->emitter) {
        const char* emitterName = particle->emitter->GetName();
        for (const ZorvStackStringT<char, 64>& n : m_excludedEmitters)
            if (n == emitterName) return false;
    }
    return particle->timeToLive > 0.0f;
}

void UiParticleAffector::ProcessParticles(float dt) {
    // A disabled affector's clock stands still, so it resumes from the same place in the cycle
    // when enabled again.
    if (!m_technique || !m_enabled) return;
    const MyParticleSystem* system = m_technique->GetParentSystem();
    const float total = system ? system->GetCycleTotalTime() : MyParticleSystem::DEFAULT_CYCLETIME;
    // One infinite or not-a-number step added to the clock would spoil it for all later frames, so
    // such a step counts as 0.
    if (!std::isfinite(dt)) dt = 0.0f;
    // Without a usable cycle the clock grows and the window is empty.
    if (!(total > 0.0f)) {
        m_elapsed += dt;
        return;
    }
    const float t = m_elapsed + dt;
    // Takes off whole cycles, however many the step spans: with a cycle of 5, a clock of 4.5 and a
    // step of 12, t is 16.5, trunc(3.3) is 3 and the clock becomes 1.5.
    m_elapsed = t - total * std::trunc(t / total);
    // For a cycle of 5 and a window of 0.2 to 0.6 the affector acts while the clock is from 1 to
    // 3. The clock has already moved, so it keeps time outside the window too.
    if (m_elapsed < total * m_affectStart || m_elapsed > total * m_affectEnd) return;
    // Runs once per frame inside the window, even when no particle turns out to fit.
    PreAffector(dt);
    for (UiParticle* particle : m_technique->GetActiveParticles())
        if (IsFitParticle(particle)) EffectParticle(particle, dt);
}

void UiParticleAffector::CopyAttributesTo(UiParticleAffector* target) {
    if (!target || target == this) return;
    target->m_name = m_name;
    target->m_technique = m_technique;
    target->m_type = m_type;
    // The setters clamp against the target's present window; a target still at the default 0 to 1
    // takes both values exactly.
    target->SetAffectStart(m_affectStart);
    target->SetAffectEnd(m_affectEnd);
    target->m_excludedEmitters = m_excludedEmitters;
    target->m_enabled = m_enabled;
}

bool UiParticleAffector::SetAttribute(unsigned keyHash, const char* value) {
    switch (keyHash) {
        case UiParticleKey::name: m_name = value; return true;
        case UiParticleKey::affect_enable: m_enabled = UiParticleHelper::ParseBool(value); return true;
        case UiParticleKey::affect_start: SetAffectStart(value ? static_cast<float>(std::atof(value)) : 0.0f); return true;
        case UiParticleKey::affect_end: SetAffectEnd(value ? static_cast<float>(std::atof(value)) : 0.0f); return true;
        case UiParticleKey::exclude_emitter: m_excludedEmitters.emplace_back(value); return true;
        // Replaces the whole list, including names added earlier by exclude_emitter; a null value
        // just empties it. The text "a||b|" gives a and b, as empty pieces are skipped.
        case UiParticleKey::exclude_list: {
            m_excludedEmitters.clear();
            const char* p = value;
            while (p) {
                const char* bar = std::strchr(p, '|');
                const std::size_t length = bar ? static_cast<std::size_t>(bar - p) : std::strlen(p);
                // The next piece starts after the bar, so the tail of an overlong name is dropped
                // and not read as another name.
                if (length > 0) m_excludedEmitters.emplace_back(p, length < MAX_LIST_PIECE ? length : MAX_LIST_PIECE);
                p = bar ? bar + 1 : nullptr;
            }
            return true;
        }
        default:
            return false;
    }
}

bool UiParticleAffector::GetAttribute(const char* key, char* buffer, std::size_t length) {
    if (!key) return false;
    if (std::strcmp(key, "name") == 0) return WriteAttributeText(buffer, length, m_name.c_str());
    if (std::strcmp(key, "type") == 0) return WriteAttributeText(buffer, length, m_type.c_str());
    if (std::strcmp(key, "affect_enable") == 0) return WriteAttributeText(buffer, length, UiParticleHelper::ToString(m_enabled));
    if (std::strcmp(key, "affect_start") == 0)
        return WriteAttributeText(buffer, length, UiParticleHelper::ToString(m_affectStart));
    if (std::strcmp(key, "affect_end") == 0) return WriteAttributeText(buffer, length, UiParticleHelper::ToString(m_affectEnd));
    // Each name is followed by a bar, the last one too; SetAttribute skips the empty piece this
    // leaves, so the text can be read back.
    if (std::strcmp(key, "exclude_list") == 0) {
        std::string text;
        for (const ZorvStackStringT<char, 64>& n : m_excludedEmitters) {
            text += n.c_str();
            text += '|';
        }
        return WriteAttributeText(buffer, length, text.c_str());
    }
    return false;
}

bool UiParticleAffector::SetDynAttrib(unsigned keyHash, DynamicAttribute* value) {
    (void)keyHash;
    (void)value;
    return false;
}

void UiParticleAffector::SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) {
    if (!document || !element) return;
    SaveKeyElement(document, element, "name", m_name.c_str());
    if (!UiParticleHelper::IsEqual(m_affectStart, 0.0f))
        SaveKeyElement(document, element, "affect_start", UiParticleHelper::ToString(m_affectStart));
    if (!UiParticleHelper::IsEqual(m_affectEnd, 1.0f))
        SaveKeyElement(document, element, "affect_end", UiParticleHelper::ToString(m_affectEnd));
    // One element per name, in list order: exclude_emitter appends when read, which rebuilds the
    // same list.
    for (const ZorvStackStringT<char, 64>& n : m_excludedEmitters) SaveKeyElement(document, element, "exclude_emitter", n.c_str());
}
