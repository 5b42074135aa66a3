// Keys of particle techniques, emitters, affectors and renderers with value texts of arbitrary
// bytes, then a few frames of the technique they made: whatever the keys say, the clocks stay
// numbers, the live particles stay within the quota and the records within the pool, and
// what the objects write and copy reads back. Input: a cycle-time choice byte, then records
// of (target byte, key byte, length byte, that many value bytes).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "base/FileNameHash.h"
#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/UiParticleAffectorFactory.h"
#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/UiParticleRendererFactory.h"
#include "effects/particle/affectors/UiParticleAffector.h"
#include "effects/particle/emitters/UiParticleEmitter.h"
#include "effects/particle/renderers/UiParticleRenderer.h"
#include "effects/particle/technique/UiParticleTechnique.h"
#include "platform/engine2d/base/Ref.h"

namespace {

// Stands in for a real renderer: it draws nothing but reads the position of each particle it is
// handed, so the list's pointers are followed during a visit.
class FuzzRenderer : public UiParticleRenderer {
public:
    explicit FuzzRenderer(UiParticleTechnique* t) : UiParticleRenderer(t) { m_typeName = "FuzzRender"; }
    void Draw(const UiParticleList& particles, const e2d::Mat4&, int) override {
        for (const UiParticle* p : particles) sum += p->position.x;
    }
    double sum = 0;
};

// Changes each particle by its life fraction, so that calculation runs on whatever lifetimes the
// keys produced.
class FuzzAffector : public UiParticleAffector {
public:
    explicit FuzzAffector(UiParticleTechnique* t) : UiParticleAffector(t) { m_type = "FuzzAffect"; }
    void EffectParticle(UiParticle* p, float dt) override { p->rotation += dt * LifeFraction(p); }
};

// The key byte is an index into this list, modulo its length. The seeds file holds its own copy in
// the same order, so a key added or moved here must change there too, or the seeds will set other
// keys.
const char* const kKeys[] = {
    // technique
    "name", "particle_quota", "emitter_quota", "tech_pos", "default_width", "tech_axis", "tech_angle", "is_local",
    "diff_group_id", "tech_enable",
    // emitters
    "direction", "position", "cycle_time", "emitter_start_time", "emitter_end_time", "emission_rate", "force_emit",
    "live_forever", "is_cycle", "emitted_name", "start_color", "end_color", "emitter_color", "use_all_size",
    "live_time", "angle", "width", "height", "depth", "all_xyz", "velocity", "size", "box_dir", "box_width",
    "circle_random", "circle_step", "circle_angle", "circle_normal", "circle_x_radius", "circle_z_radius",
    "circle_auto_dir", "axis_type", "circle_radius", "start_point", "line_direction", "is_randomized", "increment",
    "pos_random", "position_list", "sphere_radius", "sphere_aotu_dir",
    // affectors and renderers
    "affect_enable", "affect_start", "affect_end", "exclude_emitter", "exclude_list", "texture_name", "mat_type",
    "add_power_ratio"};
const std::size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
const char* const kEmitters[] = {"Point", "Box", "Circle", "Line", "Position", "Sphere"};
const float kCycles[] = {3.0f, 0.0f, -1.0f, NAN, 1e-7f, 1e30f, 0.5f, 0.016f};

void check(UiParticleTechnique* t) {
    // Every pool record is either live or free, never both, never lost.
    std::size_t visual = 0;
    // Only visual particles are counted, because active emitted emitters are held to a quota of
    // their own, checked below. With a pool of 40 and 12 visual particles live, 28 must be free.
    for (const UiParticle* p : t->GetActiveParticles()) visual += p->particleType == UiParticle::PT_VISUAL;
    ZV_FUZZ_CHECK(visual + t->GetNumFreeParticles() == t->GetParticlePool().size());
    ZV_FUZZ_CHECK(t->GetActiveEmittedEmitters().size() <= t->GetEmittedEmitterQuota());
    for (std::size_t i = 0; i < t->GetNumEmitter(); ++i) {
        ZV_FUZZ_CHECK(std::isfinite(t->GetEmitter(i)->GetCycleClock()));
        ZV_FUZZ_CHECK(std::isfinite(t->GetEmitter(i)->GetEmissionRemainder()));
    }
    for (std::size_t i = 0; i < t->GetNumAffector(); ++i) {
        UiParticleAffector* a = t->GetAffector(i);
        ZV_FUZZ_CHECK(std::isfinite(a->GetElapsed()));
        // A comparison with NaN is false, so this chain also fails when either bound is NaN.
        ZV_FUZZ_CHECK(0.0f <= a->GetAffectStart() && a->GetAffectStart() <= a->GetAffectEnd() && a->GetAffectEnd() <= 1.0f);
    }
}

}  // namespace

// Each input gets its own system and technique: records set keys on them, four frames run with
// checks after each, then a copy is made, advanced once and checked, and the original is reset.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    UiParticleDataManager* manager = UiParticleDataManager::SharedParticleDataMgr();
    // The manager is shared between inputs, so the factories are added only when the lookup finds
    // none.
    if (!manager->GetRendererFactory("FuzzRender")) {
        manager->AddRendererFactory(new UiParticleRendererFactoryOf<FuzzRenderer>("FuzzRender"));
        manager->AddAffectorFactory(new UiParticleAffectorFactoryOf<FuzzAffector>("FuzzAffect"));
    }
    zvfuzz::InputReader in(data, size);
    MyParticleSystem* system = new MyParticleSystem("fuzz");
    system->SetCycleTotalTime(kCycles[in.byte() % 8]);
    UiParticleTechnique* t = system->CreateTechnique();
    // The renderer must exist before the loop, as renderer records use GetRender() without testing
    // it.
    t->CreateRender("FuzzRender", true);
    UiParticleEmitter* emitter = nullptr;
    UiParticleAffector* affector = nullptr;
    for (int records = 0; records < 64; ++records) {
        const uint8_t target = in.byte();
        const char* key = kKeys[in.byte() % kKeyCount];
        // Values are at most 95 bytes: a length byte of 200 takes 200 % 96 = 8.
        const std::vector<uint8_t> bytes = in.take(in.byte() % 96);
        const std::string value(bytes.begin(), bytes.end());
        // Target 0 with no value ends the records. An empty text can still reach a technique key
        // through target 5, which is also 0 modulo 5.
        if (target == 0 && bytes.empty()) break;
        switch (target % 5) {
            case 0: t->SetAttribute(hashFileName(key), value.c_str()); break;
            // Only the value's length matters here: 2 bytes make a Circle, 7 a Box. Later emitter
            // records go to this newest one.
            case 1: emitter = t->CreateEmitter(kEmitters[bytes.size() % 6]); break;
            case 2:
                if (emitter) emitter->SetAttribute(hashFileName(key), value.c_str());
                break;
            case 3: {
                int index = 0;
                // An odd length makes another affector, while an even one reuses the last, so a
                // single affector can collect several keys.
                if (!affector || bytes.size() % 2) affector = t->CreateAffector("FuzzAffect", index, true);
                affector->SetAttribute(hashFileName(key), value.c_str());
                break;
            }
            default: t->GetRender()->SetAttribute(hashFileName(key), value.c_str()); break;
        }
        // The buffer is shorter than the longest value, so reading back also covers texts that do
        // not fit. Each object is asked for the key, even one meant for another kind.
        char buffer[64];
        if (emitter) emitter->GetAttribute(key, buffer, sizeof(buffer));
        if (affector) affector->GetAttribute(key, buffer, sizeof(buffer));
        t->GetAttribute(key, buffer, sizeof(buffer));
    }
    // A few frames, the technique's copy, and its reset.
    for (int frame = 0; frame < 4; ++frame) {
        // The third frame is a half-second jump between steps of a sixtieth, so the clocks also
        // meet a large step.
        system->update(frame == 2 ? 0.5f : 1.0f / 60.0f);
        t->visit(nullptr, e2d::Mat4(), 1);
        check(t);
    }
    MyParticleSystem* copySystem = new MyParticleSystem("copy");
    UiParticleTechnique* copy = copySystem->CreateTechnique();
    // The copy is taken after the frames, from a technique that has already been running, and must
    // match its emitter and affector counts.
    t->CopyAttributesTo(copy);
    ZV_FUZZ_CHECK(copy->GetNumEmitter() == t->GetNumEmitter());
    ZV_FUZZ_CHECK(copy->GetNumAffector() == t->GetNumAffector());
    copySystem->update(1.0f / 60.0f);
    check(copy);
    t->ResetData();
    ZV_FUZZ_CHECK(t->GetNumActiveParticles() == 0);
    copySystem->release();
    system->release();
    // Emptying the pool after both releases keeps objects waiting in it from lasting into the next
    // input.
    e2d::AutoreleasePool::getInstance()->clear();
    zvfuzz::clearLogs();
    return 0;
}
