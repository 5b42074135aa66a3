/*
 * Decides how many particles an emitter starts per time step and fills new particle records from
 * the emitter's settings. GetEmissionCount advances the cycle clock and carries fractions of a
 * particle between calls; InitParticle then prepares one record, evaluating the variable settings
 * through ValueAt at the system's cycle fraction. Those settings are DynamicAttribute pointers
 * owned by the emitter, where null stands for the built-in default. The same settings are set by
 * key, read back as text and saved to a script with defaults left out. A fired burst or a finished
 * non-cycling emitter disables itself until ResetData, SetEnabled or a true is_cycle key turns it
 * on again.
 */
#include "effects/particle/emitters/UiParticleEmitter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effects/particle/DynamicAttribute.h"
#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"
#include "effects/particle/technique/UiParticleTechnique.h"

namespace {

// Null text gives 0, and so does text that does not start with a number, because atof reports no
// error.
float readNumber(const char* text) { return text ? static_cast<float>(std::atof(text)) : 0.0f; }

// The comparison is exact, with no tolerance: InitParticleColor uses it to decide whether random
// draws are made at all.
bool sameColour(const e2d::Color4F& a, const e2d::Color4F& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Replaces a held dynamic value: the old one is deleted outright (it is not a spare).
void replaceValue(DynamicAttribute*& held, DynamicAttribute* value) {
    // Setting the value already held must do nothing, or the next line would delete the object
    // that is then kept.
    if (held == value) return;
    delete held;
    held = value;
}

bool writeDynamic(const DynamicAttribute* value, float fallback, char* buffer, std::size_t length) {
    ZorvStackStringT<char, 1024> text;
    UiParticleAttribute::GetDynamicAttribute(value, text, fallback);
    return UiParticleAttribute::WriteAttributeText(buffer, length, text.c_str());
}

// A dynamic key is written when a value is held and it is not the fixed default.
void saveDynamic(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element, const char* key,
                 const DynamicAttribute* value, float fallback) {
    // Leaving out a fixed default loses nothing: without the key the pointer stays null on
    // loading, and ValueAt then returns the same fallback.
    if (value && !value->IsFixed(fallback)) UiParticleAttribute::SaveDynElement(document, element, key, value);
}

}  // namespace

// SaveScript leaves out direction, position and colours that equal these constants, so changing
// one also changes what already saved scripts without that key mean.
const e2d::Vec3 UiParticleEmitter::DEFAULT_POSITION(0.0f, 0.0f, 0.0f);
const e2d::Vec3 UiParticleEmitter::DEFAULT_DIRECTION(1.0f, 0.0f, 0.0f);
const e2d::Color4F UiParticleEmitter::DEFAULT_COLOR(1.0f, 1.0f, 1.0f, 1.0f);

UiParticleEmitter::UiParticleEmitter(UiParticleTechnique* technique)
    : m_direction(DEFAULT_DIRECTION),
      m_up(0.0f, 1.0f, 0.0f),
      m_position(DEFAULT_POSITION),
      m_startColour(DEFAULT_COLOR),
      m_endColour(DEFAULT_COLOR),
      m_technique(technique) {
    particleType = PT_EMITTER;
    enabled = DEFAULT_ENABLED;
    // GetParentSystem works here because m_technique is set in the initialiser list. The cycle
    // time is read once, so a later change of the system's total does not by itself move
    // m_cycleEnd.
    const MyParticleSystem* system = GetParentSystem();
    m_cycleEnd = system ? system->GetCycleTotalTime() : MyParticleSystem::DEFAULT_CYCLETIME;
}

UiParticleEmitter::~UiParticleEmitter() {
    // Held values are handed back through ReturnDynamicAttribute here, while the setters delete
    // the value they replace. Either way a value must belong to one emitter only.
    ReturnDynamicAttribute(m_liveTime);
    ReturnDynamicAttribute(m_angle);
    ReturnDynamicAttribute(m_width);
    ReturnDynamicAttribute(m_height);
    ReturnDynamicAttribute(m_depth);
    ReturnDynamicAttribute(m_size);
    ReturnDynamicAttribute(m_velocity);
}

MyParticleSystem* UiParticleEmitter::GetParentSystem() const {
    return m_technique ? m_technique->GetParentSystem() : nullptr;
}

void UiParticleEmitter::SetParticleDirection(const e2d::Vec3& direction) {
    m_direction = direction.getNormalized();
    // Up is derived from the new m_direction, so the direction has to be stored first.
    // InitParticleDirection passes both to the random deviation and relies on them matching.
    UiParticleHelper::Perpendicular(&m_up, &m_direction);
}

void UiParticleEmitter::SetCycleTime(float a, float b) {
    m_cycleStart = a < b ? a : b;
    m_cycleEnd = a < b ? b : a;
}

uint16_t UiParticleEmitter::ToCount(float x) {
    // Written as a negated test so that a value that is not a number also ends up here. Both range
    // checks must precede the cast, since converting an out-of-range float to uint16_t is
    // undefined. For example, 10.9 gives 10 and 70000 gives 65535.
    if (!(x > 0.0f)) return 0;
    if (x >= 65535.0f) return 65535;
    return static_cast<uint16_t>(x);
}

float UiParticleEmitter::CycleFraction() const {
    const MyParticleSystem* system = GetParentSystem();
    if (!system) return 0.0f;
    const float total = system->GetCycleTotalTime();
    if (!(total > 0.0f)) return 0.0f;
    const float q = system->GetElapsed() / total;
    // Keeps only the part within the current cycle: 7.5 s elapsed with a total of 3 s gives q =
    // 2.5 and a fraction of 0.5.
    const float t = q - std::trunc(q);
    // An infinite quotient minus its own truncation is not a number, which is turned into 0 here.
    return std::isfinite(t) ? t : 0.0f;
}

float UiParticleEmitter::ValueAt(DynamicAttribute* value, float fallback) const {
    return value ? value->GetValue(CycleFraction()) : fallback;
}

uint16_t UiParticleEmitter::GetEmissionCount(float dt) {
    // Cleared before any early return, so the kept count never shows the result of an earlier
    // call. A disabled emitter also leaves before the clock moves, so its cycle stands still.
    m_emissionCount = 0;
    if (!enabled) return 0;
    const MyParticleSystem* system = GetParentSystem();
    const float total = system ? system->GetCycleTotalTime() : MyParticleSystem::DEFAULT_CYCLETIME;
    // dt reduced modulo the cycle; without a usable cycle (0, negative, not a number) it is
    // taken whole, and a broken dt counts as 0, so the clock stays a number.
    float d = std::isfinite(dt) ? dt : 0.0f;
    // With a total of 3 s, a step of 7 s becomes 7 - 2 * 3 = 1 s, so a long stall does not release
    // several cycles' worth of particles at once.
    if (total > 0.0f) d = d - std::trunc(d / total) * total;
    m_cycleClock += d;

    if (m_forceEmit) {
        // The burst waits until the clock reaches the window start; the window end plays no part.
        // This branch returns before the wrap below, so the clock keeps growing while it waits.
        if (!(m_cycleClock >= m_cycleStart)) return 0;
        const uint16_t burst = ToCount(m_emissionRate);
        m_emissionCount = burst;
        // Disabling makes the burst fire once. This happens even when the rate truncates to a
        // count of 0.
        SetEnabled(false);
        return burst;
    }
    // Comes after the burst branch, so bursts still fire without a usable cycle. The negated test
    // also catches a total that is not a number.
    if (!(total >= MIN_CYCLE_TIME)) return 0;

    uint16_t count = 0;
    if (m_cycleStart <= m_cycleClock && m_cycleClock <= m_cycleEnd) {
        // Fractions are carried so that low rates still emit: at rate 10 and steps of 0.016 s each
        // call adds 0.16, so six calls give 0 and the seventh reaches 1.12, which emits 1 and
        // keeps 0.12. The remainder is left alone while the clock is outside the window.
        const float x = m_emissionRemainder + d * m_emissionRate;
        count = ToCount(x);
        m_emissionCount = count;
        // Only a fraction carries over: nothing of a clamped count, a negative rate or a
        // rate that is not a number.
        m_emissionRemainder = (x >= 0.0f && x < 65536.0f) ? x - static_cast<float>(count) : 0.0f;
    }
    // Checked after the window test, so the count of this step is decided with the clock before it
    // is reset. The overshoot is dropped: a clock of 3.01 with a total of 3 restarts at 0, not at
    // 0.01.
    if (m_cycleClock > total) {
        if (m_isCycle)
            m_cycleClock = 0.0f;
        else
            SetEnabled(false);
    }
    return count;
}

void UiParticleEmitter::GenerateAngle(float& angle) { angle = ValueAt(m_angle, DEFAULT_ANGLE); }

// Lets a spent burst or a finished non-cycling emitter run again from the start of its cycle.
// Settings and dynamic values are left as they are.
void UiParticleEmitter::ResetData() {
    m_emissionCount = 0;
    enabled = true;
    m_cycleClock = 0.0f;
    m_emissionRemainder = 0.0f;
}

void UiParticleEmitter::InitParticle(UiParticle* particle) {
    if (!particle) return;
    // A plain back pointer to this emitter; the record does not come to own it.
    particle->emitter = this;
    particle->liveForever = m_liveForever;
    particle->childIndex = -1;
    particle->texRect = UiParticleTexRect();
    InitParticlePos(particle);
    InitParticleDirection(particle);
    // Must follow the direction step, because it scales the direction that step has just written.
    // In the other order the speed would be overwritten.
    InitParticleVelocity(particle);
    InitParticleColor(particle);
    InitParticleLiveTime(particle);
    InitParticleDimensions(particle);
}

void UiParticleEmitter::InitParticlePos(UiParticle* particle) { particle->position = m_position; }

void UiParticleEmitter::InitParticleDirection(UiParticle* particle) {
    float angle = ValueAt(m_angle, DEFAULT_ANGLE);
    // The held angle is the upper scale of the deviation, not the deviation itself: an angle of 20
    // and a draw of 0.25 give 5. The draw is made even when the angle is 0, which keeps the number
    // of draws before this point the same.
    angle = static_cast<float>(UiParticleHelper::UnitRandom() * angle);
    if (angle != 0.0f)
        UiParticleHelper::RandomDeviant(angle, &m_up, &particle->direction, &m_direction);
    else
        particle->direction = m_direction;
}

void UiParticleEmitter::InitParticleVelocity(UiParticle* particle) {
    const MyParticleSystem* system = GetParentSystem();
    const float speed = ValueAt(m_velocity, DEFAULT_VELOCITY) * (system ? system->GetScaleSpeed() : 1.0f);
    // The record has no separate speed here: direction becomes the velocity vector, so its length
    // is no longer 1. A direction of (1, 0, 0) with the default velocity 30 and a speed scale of 2
    // becomes (60, 0, 0).
    particle->direction *= speed;
}

void UiParticleEmitter::InitParticleColor(UiParticle* particle) {
    // Equal colours skip the four draws below, so making them differ shifts the random sequence
    // for everything drawn afterwards.
    if (sameColour(m_startColour, m_endColour)) {
        particle->colour = m_startColour;
        return;
    }
    e2d::Color4F& c = particle->colour;
    const e2d::Color4F& s = m_startColour;
    const e2d::Color4F& e = m_endColour;
    // Each channel has its own draw, so the result need not lie on the straight blend between the
    // two colours: black to white can give a tinted colour. For one channel, 0.2 to 0.6 with a
    // draw of 0.5 gives 0.4.
    c.r = static_cast<float>(s.r + (static_cast<double>(e.r) - s.r) * UiParticleHelper::UnitRandom());
    c.g = static_cast<float>(s.g + (static_cast<double>(e.g) - s.g) * UiParticleHelper::UnitRandom());
    c.b = static_cast<float>(s.b + (static_cast<double>(e.b) - s.b) * UiParticleHelper::UnitRandom());
    c.a = static_cast<float>(s.a + (static_cast<double>(e.a) - s.a) * UiParticleHelper::UnitRandom());
}

void UiParticleEmitter::InitParticleLiveTime(UiParticle* particle) {
    // Evaluated once and stored twice, so that a random live time gives the same remaining and
    // total life.
    const float life = ValueAt(m_liveTime, DEFAULT_TIME_LIVE);
    particle->timeToLive = life;
    particle->totalTimeToLive = life;
}

void UiParticleEmitter::InitParticleDimensions(UiParticle* particle) {
    if (m_useAllSize) {
        // One evaluation serves all three sides, so a random size still gives equal width, height
        // and depth. Separate calls could differ.
        const float size = ValueAt(m_size, DEFAULT_WIDTH);
        particle->width = particle->height = particle->depth = size;
        return;
    }
    particle->width = ValueAt(m_width, DEFAULT_WIDTH);
    particle->height = ValueAt(m_height, DEFAULT_HEIGHT);
    particle->depth = ValueAt(m_depth, DEFAULT_DEPTH);
}

void UiParticleEmitter::CopyAttributesTo(UiParticleEmitter* target) {
    // Without the self check, copying an emitter onto itself would reset its clock and remainder.
    if (!target || target == this) return;
    UiParticle::CopyAttributesTo(target);
    target->m_typeName = m_typeName;
    target->m_name = m_name;
    target->m_direction = m_direction;
    // Up is copied along with the direction rather than recomputed, which keeps the pair
    // consistent.
    target->m_up = m_up;
    target->m_position = m_position;
    target->m_emissionRate = m_emissionRate;
    target->m_cycleStart = m_cycleStart;
    target->m_cycleEnd = m_cycleEnd;
    target->m_isCycle = m_isCycle;
    target->m_startColour = m_startColour;
    target->m_endColour = m_endColour;
    target->m_emittedName = m_emittedName;
    target->m_isEmitted = m_isEmitted;
    target->m_useAllSize = m_useAllSize;
    target->m_liveForever = m_liveForever;
    target->m_forceEmit = m_forceEmit;
    // The copy starts its own cycle from 0 instead of continuing in the middle of this one. Its
    // technique is also left unchanged.
    target->m_cycleClock = 0.0f;
    target->m_emissionRemainder = 0.0f;
    // The values are cloned because each emitter disposes of those it holds; a shared pointer
    // would be freed twice. The setters delete whatever the target held before.
    target->SetDynLiveTime(CloneDynamicAttribute(m_liveTime));
    target->SetDynAngle(CloneDynamicAttribute(m_angle));
    target->SetDynWidth(CloneDynamicAttribute(m_width));
    target->SetDynHeight(CloneDynamicAttribute(m_height));
    target->SetDynDepth(CloneDynamicAttribute(m_depth));
    target->SetDynSize(CloneDynamicAttribute(m_size));
    target->SetDynVelocity(CloneDynamicAttribute(m_velocity));
}

void UiParticleEmitter::SetDynLiveTime(DynamicAttribute* value) { replaceValue(m_liveTime, value); }
void UiParticleEmitter::SetDynAngle(DynamicAttribute* value) { replaceValue(m_angle, value); }
void UiParticleEmitter::SetDynWidth(DynamicAttribute* value) { replaceValue(m_width, value); }
void UiParticleEmitter::SetDynHeight(DynamicAttribute* value) { replaceValue(m_height, value); }
void UiParticleEmitter::SetDynDepth(DynamicAttribute* value) { replaceValue(m_depth, value); }
void UiParticleEmitter::SetDynSize(DynamicAttribute* value) { replaceValue(m_size, value); }
void UiParticleEmitter::SetDynVelocity(DynamicAttribute* value) { replaceValue(m_velocity, value); }

// Takes over the value only when it returns true. For an unknown key the value is neither stored
// nor deleted, so it stays with the caller.
bool UiParticleEmitter::SetDynAttrib(unsigned keyHash, DynamicAttribute* value) {
    switch (keyHash) {
        case UiParticleKey::live_time: SetDynLiveTime(value); return true;
        case UiParticleKey::angle: SetDynAngle(value); return true;
        case UiParticleKey::width: SetDynWidth(value); return true;
        case UiParticleKey::height: SetDynHeight(value); return true;
        case UiParticleKey::depth: SetDynDepth(value); return true;
        case UiParticleKey::all_xyz: SetDynSize(value); return true;
        case UiParticleKey::velocity: SetDynVelocity(value); return true;
        default: return false;
    }
}

bool UiParticleEmitter::SetAttribute(unsigned keyHash, const char* value) {
    switch (keyHash) {
        case UiParticleKey::name:
            m_name = value;
            return true;
        case UiParticleKey::direction: {
            e2d::Vec3 direction(1.0f, 0.0f, 0.0f);
            UiParticleHelper::ParseVec3(value, &direction);
            // Goes through the setter so that the parsed vector is normalised and up is
            // recomputed; writing m_direction directly would leave up at an old angle.
            SetParticleDirection(direction);
            return true;
        }
        case UiParticleKey::position: {
            // Read over (1, 0, 0), as templates have always had it.
            e2d::Vec3 position(1.0f, 0.0f, 0.0f);
            UiParticleHelper::ParseVec3(value, &position);
            m_position = position;
            return true;
        }
        case UiParticleKey::cycle_time: {
            e2d::Vec2 window(0.0f, 1.0f);
            UiParticleHelper::ParseVec2(value, &window);
            // The two numbers may come in either order: "2, 0.5" and "0.5, 2" give the same
            // window.
            SetCycleTime(window.x, window.y);
            return true;
        }
        // This key and the next each write one end without sorting. The start must not end up
        // above the end, or the window test in GetEmissionCount never passes.
        case UiParticleKey::emitter_start_time: m_cycleStart = readNumber(value); return true;
        case UiParticleKey::emitter_end_time: m_cycleEnd = readNumber(value); return true;
        case UiParticleKey::emission_rate: m_emissionRate = readNumber(value); return true;
        case UiParticleKey::force_emit: m_forceEmit = UiParticleHelper::ParseBool(value); return true;
        case UiParticleKey::live_forever: m_liveForever = UiParticleHelper::ParseBool(value); return true;
        case UiParticleKey::is_cycle:
            if (UiParticleHelper::ParseBool(value)) {
                m_isCycle = true;
                // Turning cycling on also revives an emitter that had disabled itself at the end
                // of its cycle. Turning it off leaves the enabled flag alone; the emitter then
                // stops once the clock passes the total.
                SetEnabled(true);
            } else {
                m_isCycle = false;
            }
            return true;
        case UiParticleKey::emitted_name: m_emittedName = value; return true;
        case UiParticleKey::start_color: UiParticleHelper::ParseColor(value, &m_startColour); return true;
        case UiParticleKey::end_color: UiParticleHelper::ParseColor(value, &m_endColour); return true;
        case UiParticleKey::emitter_color:
            UiParticleHelper::ParseColor(value, &m_endColour);
            // Both ends get the same colour, so InitParticleColor copies it without drawing.
            m_startColour = m_endColour;
            return true;
        case UiParticleKey::use_all_size: m_useAllSize = UiParticleHelper::ParseBool(value); return true;
        case UiParticleKey::live_time:
        case UiParticleKey::angle:
        case UiParticleKey::width:
        case UiParticleKey::height:
        case UiParticleKey::depth:
        case UiParticleKey::all_xyz:
        case UiParticleKey::velocity:
            // The freshly parsed value passes to SetDynAttrib. The case labels above must stay
            // within the keys that switch accepts, since a refused value would have no owner.
            return SetDynAttrib(keyHash, ParseDynamicAttribute(value));
        default:
            return false;
    }
}

bool UiParticleEmitter::GetAttribute(const char* key, char* buffer, std::size_t length) {
    if (!key) return false;
    using H = UiParticleHelper;
    // Keys are compared as text here, while SetAttribute takes hashes, so a new key has to be
    // added in both places. The separate start time, end time and emitter_color keys can be set
    // but not read back under those names; cycle_time, start_color and end_color give their
    // results.
    auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
    if (is("name")) return WriteAttributeText(buffer, length, m_name.c_str());
    if (is("type")) return WriteAttributeText(buffer, length, m_typeName.c_str());
    if (is("emitted_name")) return WriteAttributeText(buffer, length, m_emittedName.c_str());
    if (is("direction")) return WriteAttributeText(buffer, length, H::ToString(m_direction));
    if (is("position")) return WriteAttributeText(buffer, length, H::ToString(m_position));
    if (is("cycle_time")) return WriteAttributeText(buffer, length, H::ToString(e2d::Vec2(m_cycleStart, m_cycleEnd)));
    if (is("emission_rate")) return WriteAttributeText(buffer, length, H::ToString(m_emissionRate));
    if (is("force_emit")) return WriteAttributeText(buffer, length, H::ToString(m_forceEmit));
    if (is("live_forever")) return WriteAttributeText(buffer, length, H::ToString(m_liveForever));
    if (is("is_cycle")) return WriteAttributeText(buffer, length, H::ToString(m_isCycle));
    if (is("use_all_size")) return WriteAttributeText(buffer, length, H::ToString(m_useAllSize));
    if (is("start_color")) return WriteAttributeText(buffer, length, H::ToString(m_startColour));
    if (is("end_color")) return WriteAttributeText(buffer, length, H::ToString(m_endColour));
    if (is("live_time")) return writeDynamic(m_liveTime, DEFAULT_TIME_LIVE, buffer, length);
    if (is("angle")) return writeDynamic(m_angle, DEFAULT_ANGLE, buffer, length);
    if (is("width")) return writeDynamic(m_width, DEFAULT_WIDTH, buffer, length);
    if (is("height")) return writeDynamic(m_height, DEFAULT_HEIGHT, buffer, length);
    if (is("depth")) return writeDynamic(m_depth, DEFAULT_DEPTH, buffer, length);
    if (is("velocity")) return writeDynamic(m_velocity, DEFAULT_VELOCITY, buffer, length);
    if (is("all_xyz")) return writeDynamic(m_size, DEFAULT_WIDTH, buffer, length);
    return false;
}

void UiParticleEmitter::SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) {
    if (!document || !element) return;
    using H = UiParticleHelper;
    SaveKeyElement(document, element, "name", m_name.c_str());
    if (!H::IsEqual(m_direction, DEFAULT_DIRECTION)) SaveKeyElement(document, element, "direction", H::ToString(m_direction));
    if (!H::IsEqual(m_position, DEFAULT_POSITION)) SaveKeyElement(document, element, "position", H::ToString(m_position));
    const MyParticleSystem* system = GetParentSystem();
    const e2d::Vec2 window(m_cycleStart, m_cycleEnd);
    // The same window the constructor sets up, so it can be left out of the script. With a system
    // total of 5 s, a window of 0 to 3 is written and one of 0 to 5 is not.
    const e2d::Vec2 fullCycle(0.0f, system ? system->GetCycleTotalTime() : MyParticleSystem::DEFAULT_CYCLETIME);
    if (!H::IsEqual(window, fullCycle)) SaveKeyElement(document, element, "cycle_time", H::ToString(window));
    if (!H::IsEqual(m_emissionRate, DEFAULT_EMISSION_RATE))
        SaveKeyElement(document, element, "emission_rate", H::ToString(m_emissionRate));
    if (m_forceEmit) SaveKeyElement(document, element, "force_emit", H::ToString(true));
    if (m_liveForever) SaveKeyElement(document, element, "live_forever", H::ToString(true));
    if (!m_emittedName.empty()) SaveKeyElement(document, element, "emitted_name", m_emittedName.c_str());
    if (!H::IsEqual(m_startColour, DEFAULT_COLOR)) SaveKeyElement(document, element, "start_color", H::ToString(m_startColour));
    if (!H::IsEqual(m_endColour, DEFAULT_COLOR)) SaveKeyElement(document, element, "end_color", H::ToString(m_endColour));
    // Cycling is on by default, so only the off state needs an element.
    if (!m_isCycle) SaveKeyElement(document, element, "is_cycle", H::ToString(false));
    saveDynamic(document, element, "live_time", m_liveTime, DEFAULT_TIME_LIVE);
    saveDynamic(document, element, "angle", m_angle, DEFAULT_ANGLE);
    // Only the size values in use are written. Width, height and depth held while use_all_size is
    // on are therefore missing after a save and reload, although CopyAttributesTo does clone them.
    if (m_useAllSize) {
        SaveKeyElement(document, element, "use_all_size", H::ToString(true));
        saveDynamic(document, element, "all_xyz", m_size, DEFAULT_WIDTH);
    } else {
        saveDynamic(document, element, "width", m_width, DEFAULT_WIDTH);
        saveDynamic(document, element, "height", m_height, DEFAULT_HEIGHT);
        saveDynamic(document, element, "depth", m_depth, DEFAULT_DEPTH);
    }
    saveDynamic(document, element, "velocity", m_velocity, DEFAULT_VELOCITY);
}
