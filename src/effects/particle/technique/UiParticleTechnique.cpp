/*
 * Runs one particle technique from birth to drawing: it owns a pool of records, the emitters that
 * fill them, the affectors that act on them and the renderer that shows them. Update sizes the
 * pools, rebuilds the transform, ages out old particles, emits new ones, runs the affectors, moves
 * the survivors and hands the live list to the renderer. Plain records pass between a free ring
 * and the live list; copies of emitters fly in the same live list but come from free lists kept by
 * name. The scene's visit draws that list without advancing it. Raw pointers link all of these, so
 * resizing or deleting must drop them first.
 */
#include "effects/particle/technique/UiParticleTechnique.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"
#include "effects/particle/affectors/UiParticleAffector.h"
#include "effects/particle/emitters/UiParticleEmitter.h"
#include "effects/particle/renderers/UiParticleRenderer.h"
#include "platform/runtime/math/Quaternionf.h"

namespace {

// For positions; directions go through transformVector instead, so that the matrix's translation
// does not get added to them.
e2d::Vec3 transformPoint(const e2d::Mat4& m, const e2d::Vec3& p) {
    const rt::Vector3f r = m.MultiplyPoint3(rt::Vector3f(p.x, p.y, p.z));
    return e2d::Vec3(r.x, r.y, r.z);
}

e2d::Vec3 transformVector(const e2d::Mat4& m, const e2d::Vec3& v) {
    const rt::Vector3f r = m.MultiplyVector3(rt::Vector3f(v.x, v.y, v.z));
    return e2d::Vec3(r.x, r.y, r.z);
}

// Valid only for a record that really is an emitter copy. Callers check for PT_EMITTER first or
// take the pointer from a free list of copies; a plain pool record cast this way would be read
// past its end.
UiParticleEmitter* asEmitter(UiParticle* particle) { return static_cast<UiParticleEmitter*>(particle); }

int toCount(uint64_t quota) { return static_cast<int>(quota); }

// How far ahead a walk over the live list asks for records.
const std::size_t kPrefetchAhead = 4;

// A count read from a template: below 0 is none.
uint64_t readCount(const char* value) {
    // Null would be undefined for atoi, so it counts as 0. Text without a number also gives 0, and
    // "-5" ends as 0 instead of wrapping to a huge unsigned count.
    const int n = value ? std::atoi(value) : 0;
    return n > 0 ? static_cast<uint64_t>(n) : 0;
}

float readNumber(const char* value) { return value ? static_cast<float>(std::atof(value)) : 0.0f; }

}  // namespace

// SaveScript leaves out an axis equal to this one, so changing a default changes what existing
// scripts without the key mean.
const e2d::Vec3 UiParticleTechnique::DEFAULT_AXIS(1.0f, 0.0f, 0.0f);
const e2d::Vec3 UiParticleTechnique::DEFAULT_POS(0.0f, 0.0f, 0.0f);

UiParticleTechnique::UiParticleTechnique(MyParticleSystem* parent)
    : m_axis(DEFAULT_AXIS), m_derivedPosition(DEFAULT_POS), m_parentSystem(parent) {
    // Sets the number only. The records are allocated by PrepareRenderer on the first Update, so a
    // technique that is never updated holds no pool.
    SetVisualParticleQuota(DEFAULT_PARTICLE_QUOTA);
}

UiParticleTechnique::~UiParticleTechnique() {
    // The live list points into the pool and at emitter copies, so it is emptied before either
    // goes. The emitters are deleted directly, without DestoryEmitter's search for back pointers,
    // because the records holding those pointers go with the technique.
    m_activeParticles.clear();
    DeleteEmittedEmitters();
    for (UiParticleEmitter* emitter : m_emitters) delete emitter;
    m_emitters.clear();
    for (UiParticleAffector* affector : m_affectors) delete affector;
    m_affectors.clear();
    delete m_renderer;
    m_renderer = nullptr;
}

// ---------------------------------------------------------------------------------------
// The frame.

void UiParticleTechnique::Update(float dt) {
    // A NaN would fail the test timeToLive >= dt in Expire and make every mortal particle due at
    // once, and either NaN or infinity would spoil positions for good. Such a frame counts as zero
    // time.
    if (!std::isfinite(dt)) dt = 0.0f;
    // Runs before the test for a renderer, so the pool is sized even while there is none.
    Prepare();
    m_lastDeltaTime = dt;
    if (m_particlePool.empty() || !m_renderer) return;
    UpdateTransform();
    // The matrix keeps its translation in elements 12 to 14, which is where the derived position
    // is read from.
    m_derivedTransform = m_parentSystem ? m_parentSystem->GetWorldTransform() * m_localTransform : m_localTransform;
    m_derivedPosition = e2d::Vec3(m_derivedTransform[12], m_derivedTransform[13], m_derivedTransform[14]);
    // Expiry comes before emission so that the records it frees can be used again in the same
    // frame. It also means a new particle is not aged in the frame it is born, though ApplyMotion
    // does move it.
    Expire(dt);
    if (!m_stopEmission) EmitParticles(dt);
    TriggerAffectors(dt);
    ApplyMotion(dt);
    if (!m_activeParticles.empty()) m_renderer->UpdateParticleSystem(m_activeParticles, dt);
    // This kind is drawn here and skipped by draw, so it is not drawn twice. It gets a default
    // matrix instead of the one visit works out.
    if (m_renderer->GetTypeCode() == UiParticleRenderer::RTC_EMITTED_PS && isVisible())
        m_renderer->Draw(m_activeParticles, e2d::Mat4(), getGlobalZOrder());
}

// Runs on every update; once the pools have reached their quotas both steps return early.
void UiParticleTechnique::Prepare() {
    PrepareRenderer();
    PrepareEmitted();
}

void UiParticleTechnique::PrepareRenderer() {
    // The pool grows but does not shrink here. With 100 records and a quota lowered to 40, the 100
    // stay and EmitParticles holds the live count down through its budget.
    if (m_particlePool.size() >= m_visualParticleQuota) return;
    // Nothing may stay marked as used by a record that goes: the renderer forgets its
    // particles, and copies in flight go back to their free lists.
    if (m_renderer) m_renderer->ResetData();
    // Plain records need no return, since the ring is rebuilt from the whole pool below.
    // ReturnParticle leaves the live list itself alone, so walking it here is sound.
    for (UiParticle* particle : m_activeParticles)
        if (particle->particleType == UiParticle::PT_EMITTER) ReturnParticle(particle);
    m_activeParticles.clear();
    // Growing the vector can move every record, so no pointer into it may outlive this line: the
    // live list is already empty and the ring is refilled with the new addresses.
    m_particlePool.resize(static_cast<std::size_t>(m_visualParticleQuota));
    m_freeRing.assign(m_particlePool.size(), nullptr);
    m_freeHead = 0;
    m_freeCount = 0;
    for (UiParticle& record : m_particlePool) PushFree(&record);
    ReserveLive();
}

// The live list can hold every pool record and every emitter copy at the same time, so it needs
// room for the sum. With 100 records and 10 copies it reserves 110, and later appends do not
// reallocate.
void UiParticleTechnique::ReserveLive() {
    std::size_t copies = 0;
    for (const EmittedPool& pool : m_emittedEmitterPools) copies += pool.second.size();
    m_activeParticles.reserve(m_particlePool.size() + copies);
    m_activeEmittedEmitters.reserve(copies);
}

void UiParticleTechnique::PushFree(UiParticle* particle) {
    // The ring holds every record at most once, so it never overflows.
    if (m_freeCount >= m_freeRing.size()) return;
    // The first slot behind the used part, wrapped by one subtraction since both terms are at most
    // the ring's size. With size 8, head 6 and 3 entries, slots 6, 7 and 0 are taken and 6 + 3 - 8
    // gives slot 1.
    std::size_t at = m_freeHead + m_freeCount;
    if (at >= m_freeRing.size()) at -= m_freeRing.size();
    m_freeRing[at] = particle;
    ++m_freeCount;
}

void UiParticleTechnique::UpdateTransform() {
    // Rebuilds the local matrix only after a position, axis or angle change has marked it dirty.
    if (!m_localDirty) return;
    const float lengthSquared = m_axis.lengthSquared();
    rt::Quaternionf rotation = rt::Quaternionf::identity();
    // An axis without a direction turns nothing.
    if (lengthSquared > 0.0f && std::isfinite(lengthSquared)) {
        // The axis may have any length in the script, while the rotation needs a unit one: (0, 0,
        // 2) has squared length 4, is scaled by 0.5 and becomes (0, 0, 1). The angle is kept in
        // degrees and converted here.
        const e2d::Vec3 axis = m_axis * (1.0f / std::sqrt(lengthSquared));
        rotation = rt::Quaternionf::AxisAngle(rt::Vector3f(axis.x, axis.y, axis.z), m_angle * UiParticleHelper::DEG_TO_RAD);
    }
    m_localTransform.SetTRS(rt::Vector3f(getPosition().x, getPosition().y, getPositionZ()), rotation,
                            rt::Vector3f(1.0f, 1.0f, 1.0f));
    m_localDirty = false;
    // Kept apart from the dirty flag because visit consumes it later, when it rebuilds the model
    // view matrix.
    m_transformChanged = true;
}

// Ages each live particle and drops those that are due. A due particle stays while the renderer's
// FadeOutParticle returns true; its remaining time is then left as it is, so it is asked about
// again next frame.
void UiParticleTechnique::Expire(float dt) {
    if (!m_renderer) return;
    // Survivors close the gaps in place, keeping their order.
    UiParticle** live = m_activeParticles.data();
    const std::size_t n = m_activeParticles.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        UiParticle* particle = live[i];
        // The records are in emission order, not memory order: ask for one ahead early.
        if (i + kPrefetchAhead < n) __builtin_prefetch(live[i + kPrefetchAhead]);
        // Such a particle starts its lifetime over instead of expiring: with 0.01 left and a dt of
        // 0.016 it reaches -0.006 and is set back to its total time.
        if (particle->liveForever) {
            particle->timeToLive -= dt;
            if (particle->timeToLive < 0.0f) particle->timeToLive = particle->totalTimeToLive;
        } else if (particle->timeToLive >= dt) {
            // A particle with exactly dt left is kept with 0. ApplyMotion then skips it, and it is
            // due in the next frame that has a dt above 0.
            particle->timeToLive -= dt;
        } else if (!m_renderer->FadeOutParticle(particle, dt)) {
            // The renderer must let go of the particle before the record is returned, because from
            // then on it can be handed out again as a different particle.
            m_renderer->ParticleExpired(particle);
            ReturnParticle(particle);
            continue;
        }
        live[kept++] = particle;
    }
    // Shrinks the list to the survivors; this frees no memory, so the reserved room stays for the
    // emission that follows.
    m_activeParticles.resize(kept);
}

// Works in two passes: the first asks every source how many particles it wants, the second emits
// that number scaled down to the room left. Sharing by ratio keeps the emitters at the front of
// the list from using up the whole budget.
void UiParticleTechnique::EmitParticles(float dt) {
    const uint64_t active = m_activeParticles.size();
    // The live count can exceed a quota that was lowered meanwhile, and the unsigned subtraction
    // would then wrap, hence the test. Emitter copies in flight count as live here.
    uint64_t budget = m_visualParticleQuota > active ? m_visualParticleQuota - active : 0;
    budget = std::min<uint64_t>(budget, m_freeCount);
    // Every emitter's clock advances, whether or not anything can be emitted.
    uint64_t demand = 0;
    // An emitter that another one sends out does not emit by itself; its copies in flight do that,
    // and they are counted in the next loop.
    for (UiParticleEmitter* emitter : m_emitters)
        if (!emitter->IsEmitted()) demand += emitter->GetEmissionCount(dt);
    for (UiParticleEmitter* copy : m_activeEmittedEmitters) demand += copy->GetEmissionCount(dt);
    if (budget == 0) return;
    // With a budget of 30 and a demand of 120 the ratio is 0.25, so an emitter that wants 10 gets
    // 2.5, cut to 2. A demand of 0 leaves the ratio at 1 and is not divided by.
    const float ratio = budget < demand ? static_cast<float>(budget) / static_cast<float>(demand) : 1.0f;
    for (UiParticleEmitter* emitter : m_emitters)
        if (!emitter->IsEmitted())
            ExecuteTriggerEmitters(emitter, static_cast<unsigned>(emitter->GetKeptEmissionCount() * ratio), dt);
    // Only the copies that were in flight when the frame began: those sent out now have
    // counted nothing yet.
    const std::size_t inFlight = m_activeEmittedEmitters.size();
    // Uses an index because emitting can append copies to this very list; the count taken above
    // keeps the newcomers out of this frame.
    for (std::size_t i = 0; i < inFlight; ++i) {
        UiParticleEmitter* copy = m_activeEmittedEmitters[i];
        ExecuteTriggerEmitters(copy, static_cast<unsigned>(copy->GetKeptEmissionCount() * ratio), dt);
    }
}

// Starts up to count particles for one emitter. If it names an emitted emitter, each one is a copy
// from that name's free list, otherwise a plain record from the ring. Without a parent system
// nothing is emitted.
void UiParticleTechnique::ExecuteTriggerEmitters(UiParticleEmitter* emitter, unsigned count, float dt) {
    if (count == 0 || !m_parentSystem) return;
    const char* emittedName = emitter->GetEmittedName();
    const bool sendsCopies = emittedName[0] != '\0';
    const ZorvStackStringT<char, 64> copyName(sendsCopies ? emittedName : "");
    // Particle i starts i * dt / count seconds along its path. With 4 particles and a dt of 0.02
    // the head starts are 0, 0.005, 0.01 and 0.015 seconds; a forced emission skips this and
    // starts them all unshifted.
    for (unsigned i = 0; i < count; ++i) {
        UiParticle* particle = sendsCopies ? CreateEmitterParticle(copyName) : CreateParticle();
        // When the source has run dry the rest of the batch is dropped, since further tries in
        // this call would fail as well.
        if (!particle) return;
        emitter->InitParticle(particle);
        const bool isCopy = particle->particleType == UiParticle::PT_EMITTER;
        // In mode 0 particles live in world space, so they are converted once at birth and do not
        // follow later moves of the technique. A copy keeps the technique's space; what it emits
        // goes through this same conversion in its own call.
        if (m_localSpace == 0 && !isCopy) {
            particle->position = transformPoint(m_derivedTransform, particle->position);
            particle->direction = transformVector(m_derivedTransform, particle->direction);
        }
        // The particles of one frame spread along their paths as if emitted over the frame.
        if (!emitter->IsForceEmit())
            particle->position += particle->direction * (static_cast<float>(i) * dt / static_cast<float>(count));
        // Runs after the conversion and the spreading, so an affector sees the position the
        // particle really starts from.
        for (UiParticleAffector* affector : m_affectors)
            if (affector->IsFitParticle(particle)) affector->InitParticle(particle);
        // A copy is both particle and emitter. Its emitter position is set last, to take in
        // whatever the steps above did to the particle's position.
        if (isCopy) asEmitter(particle)->SetPosition(particle->position);
    }
}

void UiParticleTechnique::TriggerAffectors(float dt) {
    // The order of the list is the order of effect, which is why CreateAffector can insert by
    // weight.
    for (UiParticleAffector* affector : m_affectors) affector->ProcessParticles(dt);
}

void UiParticleTechnique::ApplyMotion(float dt) {
    UiParticle* const* live = m_activeParticles.data();
    const std::size_t n = m_activeParticles.size();
    for (std::size_t i = 0; i < n; ++i) {
        UiParticle* particle = live[i];
        if (i + kPrefetchAhead < n) __builtin_prefetch(live[i + kPrefetchAhead]);
        // Written as a negated comparison so that a NaN lifetime is skipped too, along with the
        // particles that have just reached 0.
        if (!(particle->timeToLive > 0.0f)) continue;
        // A particle does not travel beyond its life: with 0.005 left in a frame of 0.016 it moves
        // for 0.005 only.
        particle->position += particle->direction * std::min(particle->timeToLive, dt);
        // Keeps the emitter side of a copy at the particle's place, so that its next emission is
        // made from there.
        if (particle->particleType == UiParticle::PT_EMITTER) asEmitter(particle)->SetPosition(particle->position);
    }
}

// Takes the record that has been free the longest and appends it to the live list. Its fields
// still hold what its last life left, so the caller must initialise it. Null means every record is
// in use.
UiParticle* UiParticleTechnique::CreateParticle() {
    if (m_freeCount == 0) return nullptr;
    UiParticle* particle = m_freeRing[m_freeHead];
    if (++m_freeHead == m_freeRing.size()) m_freeHead = 0;
    --m_freeCount;
    m_activeParticles.push_back(particle);
    return particle;
}

// Hands out an idle copy by emitter name, or null if the name has no pool or all its copies are in
// flight. The copy goes into two lists: the live one, for ageing and motion, and the list of
// active copies, for emission.
UiParticle* UiParticleTechnique::CreateEmitterParticle(const ZorvStackStringT<char, 64>& name) {
    auto free = m_freeEmittedEmitters.find(name);
    if (free == m_freeEmittedEmitters.end() || free->second.empty()) return nullptr;
    UiParticle* particle = free->second.front();
    free->second.erase(free->second.begin());
    // Every later cast through asEmitter and the choice of free list in ReturnParticle rest on
    // this mark.
    particle->particleType = UiParticle::PT_EMITTER;
    m_activeParticles.push_back(particle);
    m_activeEmittedEmitters.push_back(asEmitter(particle));
    return particle;
}

// Makes a record or copy available again but does not take it out of the live list. The caller
// must do that: Expire closes the gap, ResetData and PrepareRenderer clear the whole list.
void UiParticleTechnique::ReturnParticle(UiParticle* particle) {
    if (particle->particleType != UiParticle::PT_EMITTER) {
        PushFree(particle);
        return;
    }
    UiParticleEmitter* copy = asEmitter(particle);
    copy->ResetData();
    auto flying = std::find(m_activeEmittedEmitters.begin(), m_activeEmittedEmitters.end(), copy);
    if (flying != m_activeEmittedEmitters.end()) m_activeEmittedEmitters.erase(flying);
    // The free lists are keyed by emitter name, so a copy finds its way back only while its own
    // name equals its pool's. If there is no such list, it is not put into any.
    auto free = m_freeEmittedEmitters.find(ZorvStackStringT<char, 64>(copy->GetName()));
    if (free != m_freeEmittedEmitters.end()) free->second.push_back(copy);
}

// ---------------------------------------------------------------------------------------
// Emitted emitters.

void UiParticleTechnique::PrepareEmitted() {
    // The pools must exist by name before there is anything to fill. A technique whose emitters
    // send out no emitters ends here with none.
    InitOnceEmitted();
    if (m_emittedEmitterPools.empty()) return;
    uint64_t copies = 0;
    for (const EmittedPool& pool : m_emittedEmitterPools) copies += pool.second.size();
    if (copies >= m_emittedEmitterQuota) return;
    IncreaseEmittedEmitterPool(m_emittedEmitterQuota);
    AddFreeEmittedEmitters();
}

// Makes one empty pool for each different emitted name, then marks the emitters that another one
// sends out. The separate flag is needed because a technique without such names keeps no pools,
// and would otherwise repeat the scan on every update.
void UiParticleTechnique::InitOnceEmitted() {
    if (!m_emittedEmitterPools.empty() || m_emittedSetUp) return;
    for (UiParticleEmitter* emitter : m_emitters) {
        const ZorvStackStringT<char, 64> name(emitter->GetEmittedName());
        if (name.empty()) continue;
        // Finds the sorted place for the name, which also shows whether it is there already: the
        // names b, a, b give the two pools a and b.
        auto at = std::lower_bound(m_emittedEmitterPools.begin(), m_emittedEmitterPools.end(), name,
                                   [](const EmittedPool& pool, const ZorvStackStringT<char, 64>& n) { return pool.first < n; });
        if (at == m_emittedEmitterPools.end() || at->first != name)
            m_emittedEmitterPools.insert(at, EmittedPool(name, std::vector<UiParticleEmitter*>()));
    }
    for (UiParticleEmitter* emitter : m_emitters) {
        bool named = false;
        // An emitter that names itself does not count as emitted by this test, so it still emits
        // on its own.
        for (UiParticleEmitter* other : m_emitters)
            if (other != emitter && other->GetEmittedName()[0] && std::strcmp(other->GetEmittedName(), emitter->GetName()) == 0)
                named = true;
        emitter->SetEmitted(named);
    }
    m_emittedSetUp = true;
}

void UiParticleTechnique::IncreaseEmittedEmitterPool(uint64_t quota) {
    if (m_emittedEmitterPools.empty()) return;
    // The quota is shared evenly and the remainder is not used: 10 copies over 3 pools make 3
    // each. The test above keeps the divisor from being 0.
    const uint64_t each = quota / m_emittedEmitterPools.size();
    UiParticleDataManager* manager = UiParticleDataManager::SharedParticleDataMgr();
    for (EmittedPool& pool : m_emittedEmitterPools) {
        UiParticleEmitter* source = GetEmitter(pool.first.c_str());
        // A name that matches no emitter keeps an empty pool, and CreateEmitterParticle then
        // returns null for it.
        if (!source) continue;
        while (pool.second.size() < each) {
            UiParticleEmitter* copy = manager->CreateEmitter(source->GetTypeName(), this);
            if (!copy) break;
            source->CopyAttributesTo(copy);
            // The copy takes over the emitted mark, yet it still emits in flight: EmitParticles
            // tests that mark on the technique's own emitters, not on the active copies.
            copy->SetEmitted(source->IsEmitted());
            pool.second.push_back(copy);
        }
    }
    ReserveLive();
}

void UiParticleTechnique::AddFreeEmittedEmitters() {
    for (const EmittedPool& pool : m_emittedEmitterPools) {
        // A name that has its list already is left alone; adding its whole pool again would offer
        // copies in flight as free.
        if (m_freeEmittedEmitters.find(pool.first) != m_freeEmittedEmitters.end()) continue;
        std::vector<UiParticle*>& free = m_freeEmittedEmitters[pool.first];
        free.reserve(pool.second.size());
        for (UiParticleEmitter* copy : pool.second) free.push_back(copy);
    }
}

// Removes every copy and all pointers to them. The order matters: the live list is filtered by
// reading each particle's type and the back pointers are cleared while the copies still exist, and
// only then are they deleted.
void UiParticleTechnique::DeleteEmittedEmitters() {
    std::vector<UiParticleEmitter*> copies;
    for (EmittedPool& pool : m_emittedEmitterPools) copies.insert(copies.end(), pool.second.begin(), pool.second.end());
    m_activeParticles.erase(std::remove_if(m_activeParticles.begin(), m_activeParticles.end(),
                                           [](const UiParticle* p) { return p->particleType == UiParticle::PT_EMITTER; }),
                            m_activeParticles.end());
    // What the copies emitted no longer knows its emitter.
    if (!copies.empty()) {
        // Sorted so that each record's emitter can be looked up by binary search instead of
        // comparing it with every copy.
        std::sort(copies.begin(), copies.end());
        for (UiParticle& record : m_particlePool)
            if (record.emitter && std::binary_search(copies.begin(), copies.end(), record.emitter)) record.emitter = nullptr;
        for (UiParticleEmitter* copy : copies)
            if (copy->emitter && std::binary_search(copies.begin(), copies.end(), copy->emitter)) copy->emitter = nullptr;
    }
    for (UiParticleEmitter* copy : copies) delete copy;
    m_emittedEmitterPools.clear();
    m_freeEmittedEmitters.clear();
    m_activeEmittedEmitters.clear();
    // Lets the next Prepare build the pools anew from the emitters there are then.
    m_emittedSetUp = false;
}

// The returned pointer leads into the technique's own storage and is good only until the pools are
// deleted or new ones are inserted.
const std::vector<UiParticleEmitter*>* UiParticleTechnique::GetEmittedEmitterPool(const char* name) const {
    if (!name) return nullptr;
    for (const EmittedPool& pool : m_emittedEmitterPools)
        if (pool.first == name) return &pool.second;
    return nullptr;
}

// Counts the idle copies, not the pool. An unknown name gives 0, just like a pool with all its
// copies in flight.
std::size_t UiParticleTechnique::GetNumFreeEmittedEmitters(const char* name) const {
    if (!name) return 0;
    auto free = m_freeEmittedEmitters.find(ZorvStackStringT<char, 64>(name));
    return free == m_freeEmittedEmitters.end() ? 0 : free->second.size();
}

// ---------------------------------------------------------------------------------------
// Drawing.

void UiParticleTechnique::setVisible(bool visible) {
    if (m_renderer) m_renderer->setVisible(visible);
    e2d::Node::setVisible(visible);
}

void UiParticleTechnique::visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, uint32_t parentFlags) {
    // A stopped technique of never-ending particles vanishes at once.
    if (!m_enabled || (m_stopEmission && HasLiveForeverEmitter())) return;
    if (!m_parentSystem || !m_parentSystem->isVisible()) return;
    // The matrix is cached between frames and rebuilt when the parent reports a change or
    // UpdateTransform has built a new local matrix.
    if (parentFlags || m_transformChanged) {
        // In modes 1 and 2 the particles are kept relative to the technique, so the matrix places
        // them. In other modes, and for ribbon trails, a default matrix is used; in mode 0 the
        // positions are in world space already, and moving them again would shift them twice.
        const bool techniqueSpace = m_localSpace == 1 || m_localSpace == 2;
        if (techniqueSpace && m_renderer && m_renderer->GetTypeCode() != UiParticleRenderer::RTC_RIBBON_TRAIL)
            m_modelViewTransform = parentTransform * m_localTransform;
        else
            m_modelViewTransform = e2d::Mat4();
        m_transformChanged = false;
    }
    draw(renderer, m_modelViewTransform, parentFlags);
}

void UiParticleTechnique::draw(e2d::Renderer* renderer, const e2d::Mat4& transform, uint32_t flags) {
    (void)renderer;
    (void)flags;
    // Tested here as well as in visit, so that a direct call to draw keeps the same rule.
    if (!m_enabled || (m_stopEmission && HasLiveForeverEmitter())) return;
    if (m_activeParticles.empty() || !m_renderer) return;
    if (m_renderer->GetTypeCode() == UiParticleRenderer::RTC_EMITTED_PS) return;
    m_renderer->Draw(m_activeParticles, transform, getGlobalZOrder());
}

void UiParticleTechnique::setPosition(float x, float y, float z) {
    // The node takes x and y together but z by a separate call. UpdateTransform reads all three
    // back from the node.
    e2d::Node::setPosition(e2d::Vec2(x, y));
    e2d::Node::setPositionZ(z);
    MarkTransformChanged();
}

// ---------------------------------------------------------------------------------------
// Quotas, space, parent.

void UiParticleTechnique::SetVisualParticleQuota(uint64_t quota) {
    // The renderer learns the new quota at once, while the record pool follows on the next Update.
    m_visualParticleQuota = std::min(quota, MAX_QUOTA);
    if (m_renderer) m_renderer->NotifyParticleQuota(m_visualParticleQuota);
}

void UiParticleTechnique::SetEmittedEmitterQuota(uint64_t quota) { m_emittedEmitterQuota = std::min(quota, MAX_QUOTA); }

// Mode 0 means world space, 1 and 2 the technique's own. Nothing here converts particles that are
// already alive; the mode is applied when a particle is emitted and when the matrix is built.
void UiParticleTechnique::NotityLocalSpace(int mode) {
    m_localSpace = mode;
    if (m_renderer) m_renderer->NotityLocalSpace(mode);
}

// A technique without a parent system counts as a template.
bool UiParticleTechnique::IsTemplate() const { return m_parentSystem ? m_parentSystem->IsTemplate() : true; }

// Group differences of -1 and 1 are special: they leave the render group as it is and shift the y
// used for sorting by one unit. GetRenderGropuID handles the larger differences.
float UiParticleTechnique::GetYOffset() const {
    if (!m_parentSystem) return 0.0f;
    if (m_diffGroupId == -1) return -1.0f;
    if (m_diffGroupId == 1) return 1.0f;
    return 0.0f;
}

void UiParticleTechnique::getPosForZOrder(float& x, float& y) {
    const e2d::Mat4 world = m_parentSystem ? m_parentSystem->GetWorldTransform() : e2d::Mat4();
    x = world[12];
    // The offset is subtracted: at a world y of 100, a difference of 1 gives 99 and a difference
    // of -1 gives 101.
    y = world[13] - GetYOffset();
}

uint8_t UiParticleTechnique::GetRenderGropuID() const {
    const uint8_t group = m_parentSystem ? m_parentSystem->GetRenderGroupID() : 0;
    // Larger differences move the technique to another group, wrapped to 8 bits: group 5 with 3
    // gives 8, and group 5 with -7 gives -2, which becomes 254.
    if (m_diffGroupId < -1 || m_diffGroupId > 1)
        return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int64_t>(m_diffGroupId) + group) & 0xFF);
    return group;
}

// One such emitter is enough: visit and draw then hide the whole technique as soon as emission is
// stopped, because its particles would not run out by themselves.
bool UiParticleTechnique::HasLiveForeverEmitter() const {
    for (const UiParticleEmitter* emitter : m_emitters)
        if (emitter->IsLiveForever()) return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Emitters.

UiParticleEmitter* UiParticleTechnique::CreateEmitter(const char* type) {
    UiParticleEmitter* emitter = UiParticleDataManager::SharedParticleDataMgr()->CreateEmitter(type, this);
    // From here on the technique owns the emitter and deletes it. Null, when the manager makes
    // none, is passed on and not stored.
    if (emitter) m_emitters.push_back(emitter);
    return emitter;
}

UiParticleEmitter* UiParticleTechnique::GetEmitter(const char* name) const {
    const int index = IndexOfEmitter(name);
    return index < 0 ? nullptr : m_emitters[static_cast<std::size_t>(index)];
}

UiParticleEmitter* UiParticleTechnique::GetEmitter(std::size_t index) const {
    return index < m_emitters.size() ? m_emitters[index] : nullptr;
}

// Gives the first match if names repeat. An empty name finds nothing, so an unnamed emitter can be
// reached only by index or pointer.
int UiParticleTechnique::IndexOfEmitter(const char* name) const {
    if (!name || !*name) return -1;
    for (std::size_t i = 0; i < m_emitters.size(); ++i)
        if (std::strcmp(m_emitters[i]->GetName(), name) == 0) return static_cast<int>(i);
    return -1;
}

// Accepts only an emitter from the technique's own list; for another pointer, such as an emitted
// copy, it returns false and deletes nothing.
bool UiParticleTechnique::DestoryEmitter(UiParticleEmitter* emitter) {
    auto it = std::find(m_emitters.begin(), m_emitters.end(), emitter);
    if (it == m_emitters.end()) return false;
    return DestoryEmitter(static_cast<std::size_t>(it - m_emitters.begin()));
}

// The overloads by pointer and by name end here, so the clearing of back pointers happens in one
// place. The whole pool is searched, free records included, because those keep the emitter of
// their last life.
bool UiParticleTechnique::DestoryEmitter(std::size_t index) {
    if (index >= m_emitters.size()) return false;
    UiParticleEmitter* emitter = m_emitters[index];
    // Particles it started no longer know it (affectors read their emitter's name).
    for (UiParticle& record : m_particlePool)
        if (record.emitter == emitter) record.emitter = nullptr;
    for (EmittedPool& pool : m_emittedEmitterPools)
        for (UiParticleEmitter* copy : pool.second)
            if (copy->emitter == emitter) copy->emitter = nullptr;
    m_emitters.erase(m_emitters.begin() + static_cast<std::ptrdiff_t>(index));
    delete emitter;
    return true;
}

bool UiParticleTechnique::DestoryEmitter(const char* name) {
    const int index = IndexOfEmitter(name);
    return index >= 0 && DestoryEmitter(static_cast<std::size_t>(index));
}

// Goes through DestoryEmitter for each one to get the back pointers cleared, and from the end so
// that no remaining element has to be shifted.
void UiParticleTechnique::DestoryAllEmitter() {
    while (!m_emitters.empty()) DestoryEmitter(m_emitters.size() - 1);
}

// ---------------------------------------------------------------------------------------
// Affectors.

UiParticleAffector* UiParticleTechnique::CreateAffector(const char* type, int& index, bool sorted) {
    UiParticleAffector* affector = UiParticleDataManager::SharedParticleDataMgr()->CreateAffector(type, this);
    if (!affector) return nullptr;
    // Without sorting the affector goes to the end; CopyAttributesTo relies on this to keep the
    // source's order.
    if (!sorted) {
        m_affectors.push_back(affector);
        index = static_cast<int>(m_affectors.size() - 1);
        return affector;
    }
    // Keeps weights ascending and puts a newcomer before its equals: a weight of 3 added to 1, 3,
    // 3, 5 gets index 1. The index holds until the list next changes, and it is not written when
    // no affector could be made.
    const uint64_t weight = affector->GetAffectorWeight();
    auto at = std::find_if(m_affectors.begin(), m_affectors.end(),
                           [weight](const UiParticleAffector* a) { return a->GetAffectorWeight() >= weight; });
    index = static_cast<int>(at - m_affectors.begin());
    m_affectors.insert(at, affector);
    return affector;
}

UiParticleAffector* UiParticleTechnique::GetAffector(const char* name) const {
    const int index = IndexOfAffector(name);
    return index < 0 ? nullptr : m_affectors[static_cast<std::size_t>(index)];
}

UiParticleAffector* UiParticleTechnique::GetAffector(std::size_t index) const {
    return index < m_affectors.size() ? m_affectors[index] : nullptr;
}

int UiParticleTechnique::IndexOfAffector(const char* name) const {
    if (!name || !*name) return -1;
    for (std::size_t i = 0; i < m_affectors.size(); ++i)
        if (std::strcmp(m_affectors[i]->GetName(), name) == 0) return static_cast<int>(i);
    return -1;
}

// Deletes only what is found in the list, so a pointer from elsewhere is left alone and gives
// false.
bool UiParticleTechnique::DestoryAffector(UiParticleAffector* affector) {
    auto it = std::find(m_affectors.begin(), m_affectors.end(), affector);
    if (it == m_affectors.end()) return false;
    m_affectors.erase(it);
    delete affector;
    return true;
}

bool UiParticleTechnique::DestoryAffector(std::size_t index) {
    if (index >= m_affectors.size()) return false;
    return DestoryAffector(m_affectors[index]);
}

bool UiParticleTechnique::DestoryAffector(const char* name) {
    const int index = IndexOfAffector(name);
    return index >= 0 && DestoryAffector(static_cast<std::size_t>(index));
}

void UiParticleTechnique::DestoryAllAffector() {
    for (UiParticleAffector* affector : m_affectors) delete affector;
    m_affectors.clear();
}

// ---------------------------------------------------------------------------------------
// The renderer.

UiParticleRenderer* UiParticleTechnique::CreateRender(const char* type, bool notify) {
    // The old renderer goes first in any case, so a null or empty type serves to remove it.
    DestoryRender();
    if (!type || !*type) return nullptr;
    m_renderType = type;
    m_renderer = UiParticleDataManager::SharedParticleDataMgr()->CreateRenderer(type, this);
    // A caller that sets the quota afterwards can pass false, since SetVisualParticleQuota
    // notifies the renderer itself.
    if (m_renderer && notify) m_renderer->NotifyParticleQuota(m_visualParticleQuota);
    return m_renderer;
}

void UiParticleTechnique::SetRender(UiParticleRenderer* renderer, bool notify) {
    // The technique takes ownership of the renderer. Without this test, setting the current one
    // again would delete it and then keep the dangling pointer.
    if (renderer == m_renderer) return;
    DestoryRender();
    m_renderer = renderer;
    m_renderType = renderer ? renderer->GetTypeName() : "";
    if (m_renderer && notify) m_renderer->NotifyParticleQuota(m_visualParticleQuota);
}

void UiParticleTechnique::DestoryRender() {
    delete m_renderer;
    m_renderer = nullptr;
}

// ---------------------------------------------------------------------------------------
// Copy, reset, clear.

void UiParticleTechnique::CopyAttributesTo(UiParticleTechnique* target) {
    // Copying onto itself would destroy the very emitters, affectors and renderer that are to be
    // copied.
    if (!target || target == this) return;
    target->DestoryAllEmitter();
    target->DestoryAllAffector();
    target->DestoryRender();
    UiParticleDataManager* manager = UiParticleDataManager::SharedParticleDataMgr();
    if (m_renderer) {
        UiParticleRenderer* renderer = manager->CreateRenderer(m_renderer->GetTypeName(), target);
        if (renderer) {
            m_renderer->CopyAttributesTo(renderer);
            // Attached before the quota and the local space are set below, since those setters
            // pass their values on to the renderer; that is why no notice is asked for here.
            target->SetRender(renderer, false);
        }
    }
    target->m_name = m_name;
    target->m_defaultWidth = m_defaultWidth;
    target->m_defaultHeight = m_defaultHeight;
    target->m_defaultDepth = m_defaultDepth;
    target->SetVisualParticleQuota(m_visualParticleQuota);
    target->SetEmittedEmitterQuota(m_emittedEmitterQuota);
    target->m_axis = m_axis;
    target->m_angle = m_angle;
    target->m_diffGroupId = m_diffGroupId;
    target->MarkTransformChanged();
    target->setPosition(getPosition().x, getPosition().y, getPositionZ());
    target->m_enabled = m_enabled;
    target->NotityLocalSpace(m_localSpace);
    for (UiParticleEmitter* emitter : m_emitters)
        if (UiParticleEmitter* copy = target->CreateEmitter(emitter->GetTypeName())) emitter->CopyAttributesTo(copy);
    for (UiParticleAffector* affector : m_affectors) {
        int index = 0;
        // The source list has its order already, so the copies are appended unsorted to match it
        // one for one.
        if (UiParticleAffector* copy = target->CreateAffector(affector->GetType(), index, false)) {
            affector->CopyAttributesTo(copy);
            // Set after the copying, so that the target is the parent the copy ends up with.
            copy->SetParent(target);
        }
    }
}

// Ends all particles at once but keeps the pools, so starting again needs no allocation. The
// renderer gets no ParticleExpired for each particle; its own ResetData covers them all.
void UiParticleTechnique::ResetData() {
    for (UiParticleEmitter* emitter : m_emitters) emitter->ResetData();
    for (UiParticle* particle : m_activeParticles) ReturnParticle(particle);
    m_activeParticles.clear();
    for (UiParticleAffector* affector : m_affectors) affector->ResetData();
    if (m_renderer) m_renderer->ResetData();
}

// Unlike ResetData this gives up the contents and the memory. The emitters must go before the
// pool, because deleting them walks its records. With a quota above 0, a later Update sizes the
// pool again.
void UiParticleTechnique::Clear() {
    m_activeParticles.clear();
    DeleteEmittedEmitters();
    DestoryAllEmitter();
    DestoryAllAffector();
    DestoryRender();
    m_freeRing.clear();
    m_freeHead = 0;
    m_freeCount = 0;
    m_particlePool.clear();
    m_particlePool.shrink_to_fit();
}

// ---------------------------------------------------------------------------------------
// Keys.

bool UiParticleTechnique::SetAttribute(unsigned keyHash, const char* value) {
    switch (keyHash) {
        case UiParticleKey::name: m_name = value; return true;
        case UiParticleKey::particle_quota: SetVisualParticleQuota(readCount(value)); return true;
        case UiParticleKey::emitter_quota: SetEmittedEmitterQuota(readCount(value)); return true;
        case UiParticleKey::tech_pos: {
            // The three numbers go through setPosition instead of straight into members, so that
            // the node is moved and the transform marked.
            e2d::Vec3 position;
            UiParticleHelper::ParseVec3(value, &position);
            setPosition(position.x, position.y, position.z);
            return true;
        }
        case UiParticleKey::default_width: m_defaultWidth = readNumber(value); return true;
        case UiParticleKey::default_height: m_defaultHeight = readNumber(value); return true;
        case UiParticleKey::default_depth: m_defaultDepth = readNumber(value); return true;
        case UiParticleKey::tech_axis: {
            // Starts from the default axis, so whatever the parser leaves untouched keeps that
            // value. The length does not matter, as UpdateTransform normalises it.
            e2d::Vec3 axis(1.0f, 0.0f, 0.0f);
            UiParticleHelper::ParseVec3(value, &axis);
            m_axis = axis;
            MarkTransformChanged();
            return true;
        }
        case UiParticleKey::tech_angle:
            m_angle = readNumber(value);
            MarkTransformChanged();
            return true;
        case UiParticleKey::is_local: {
            int mode = 0;
            // Accepts a mode number or a yes/no word: "2" gives mode 2, while text that ParseBool
            // takes as true gives mode 1. Null is not read here but left to ParseBool.
            if (value && std::isdigit(static_cast<unsigned char>(value[0])))
                mode = std::atoi(value);
            else
                mode = UiParticleHelper::ParseBool(value) ? 1 : 0;
            NotityLocalSpace(mode);
            return true;
        }
        case UiParticleKey::diff_group_id: m_diffGroupId = value ? std::atoi(value) : 0; return true;
        case UiParticleKey::tech_enable: m_enabled = UiParticleHelper::ParseBool(value); return true;
        // Tells the caller that the key is not one of the technique's. That includes render_type,
        // which GetAttribute can read but which is changed through CreateRender or SetRender.
        default: return false;
    }
}

// Compares key names as text where SetAttribute switches on hashes, so a new key has to be added
// in both, and in SaveScript if it is to be stored.
bool UiParticleTechnique::GetAttribute(const char* key, char* buffer, std::size_t length) {
    if (!key) return false;
    using A = UiParticleAttribute;
    using H = UiParticleHelper;
    auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
    if (is("name")) return A::WriteAttributeText(buffer, length, m_name.c_str());
    if (is("particle_quota")) return A::WriteAttributeText(buffer, length, H::ToString(toCount(m_visualParticleQuota)));
    if (is("emitter_quota")) return A::WriteAttributeText(buffer, length, H::ToString(toCount(m_emittedEmitterQuota)));
    if (is("tech_pos"))
        return A::WriteAttributeText(buffer, length, H::ToString(e2d::Vec3(getPosition().x, getPosition().y, getPositionZ())));
    if (is("default_width")) return A::WriteAttributeText(buffer, length, H::ToString(m_defaultWidth));
    if (is("default_height")) return A::WriteAttributeText(buffer, length, H::ToString(m_defaultHeight));
    if (is("default_depth")) return A::WriteAttributeText(buffer, length, H::ToString(m_defaultDepth));
    if (is("tech_axis")) return A::WriteAttributeText(buffer, length, H::ToString(m_axis));
    if (is("tech_angle")) return A::WriteAttributeText(buffer, length, H::ToString(m_angle));
    if (is("is_local")) return A::WriteAttributeText(buffer, length, H::ToString(static_cast<int>(m_localSpace)));
    if (is("diff_group_id")) return A::WriteAttributeText(buffer, length, H::ToString(static_cast<int>(m_diffGroupId)));
    if (is("tech_enable")) return A::WriteAttributeText(buffer, length, H::ToString(m_enabled));
    if (is("render_type")) return A::WriteAttributeText(buffer, length, m_renderType.c_str());
    return false;
}

// Writes only values that differ from their defaults, then one child element each for the
// renderer, the emitters and the affectors. Emitters and affectors are saved in list order, which
// for affectors is also the order of effect.
void UiParticleTechnique::SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) {
    if (!document || !element) return;
    using A = UiParticleAttribute;
    using H = UiParticleHelper;
    if (!m_name.empty()) A::SaveKeyElement(document, element, "name", m_name.c_str());
    if (m_visualParticleQuota != DEFAULT_PARTICLE_QUOTA)
        A::SaveKeyElement(document, element, "particle_quota", H::ToString(toCount(m_visualParticleQuota)));
    if (m_emittedEmitterQuota != DEFAULT_EMITTER_QUOTA)
        A::SaveKeyElement(document, element, "emitter_quota", H::ToString(toCount(m_emittedEmitterQuota)));
    const e2d::Vec3 position(getPosition().x, getPosition().y, getPositionZ());
    if (!H::IsEqual(position, DEFAULT_POS)) A::SaveKeyElement(document, element, "tech_pos", H::ToString(position));
    if (!H::IsEqual(m_defaultWidth, DEFAULT_WIDTH))
        A::SaveKeyElement(document, element, "default_width", H::ToString(m_defaultWidth));
    if (!H::IsEqual(m_defaultHeight, DEFAULT_HEIGHT))
        A::SaveKeyElement(document, element, "default_height", H::ToString(m_defaultHeight));
    if (!H::IsEqual(m_defaultDepth, DEFAULT_DEPTH))
        A::SaveKeyElement(document, element, "default_depth", H::ToString(m_defaultDepth));
    if (!H::IsEqual(m_axis, DEFAULT_AXIS)) A::SaveKeyElement(document, element, "tech_axis", H::ToString(m_axis));
    if (!H::IsEqual(m_angle, DEFAULT_ANGLE)) A::SaveKeyElement(document, element, "tech_angle", H::ToString(m_angle));
    // Mode 1 is the one left out. The mode is saved as a number, so mode 2 survives loading
    // through the digit branch of SetAttribute, where a yes/no word could give only 0 or 1.
    if (m_localSpace != 1) A::SaveKeyElement(document, element, "is_local", H::ToString(static_cast<int>(m_localSpace)));
    if (m_diffGroupId != 0)
        A::SaveKeyElement(document, element, "diff_group_id", H::ToString(static_cast<int>(m_diffGroupId)));
    if (m_renderer) {
        // The new element belongs to the document, so it is not deleted here; inserting it gives
        // it its place in the tree.
        tinyxml2::XMLElement* child = document->NewElement("render");
        child->SetAttribute("type", m_renderer->GetTypeName());
        m_renderer->SaveScript(document, child);
        element->InsertEndChild(child);
    }
    for (UiParticleEmitter* emitter : m_emitters) {
        tinyxml2::XMLElement* child = document->NewElement("Emitter");
        child->SetAttribute("type", emitter->GetTypeName());
        emitter->SaveScript(document, child);
        element->InsertEndChild(child);
    }
    for (UiParticleAffector* affector : m_affectors) {
        tinyxml2::XMLElement* child = document->NewElement("Affector");
        child->SetAttribute("type", affector->GetType());
        affector->SaveScript(document, child);
        element->InsertEndChild(child);
    }
}
