/*
 * Checks a particle technique by driving it the way its owning system does: attributes go in as
 * text keys, system->update passes on a frame time, visit draws, and the live list, pool and
 * probes are read back. A renderer has to exist first, because without one an update neither emits
 * nor advances an emitter's clock. In a frame, emitters take free records from a fixed pool of 50
 * by default, affectors see the new particles before they act on live ones, and expired records
 * return to the free list. The probes count or log their calls, so the tests can assert order as
 * well as results.
 */
#include "effects/particle/technique/UiParticleTechnique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/FileNameHash.h"
#include "support/ParticleTechniqueFixture.h"

namespace {

using zvtest::attributeText;
using zvtest::probeLog;
using zvtest::ProbeAffector;
using zvtest::ProbeRenderer;
using zvtest::savedKeys;

// The base fixture supplies the system, its technique and the helpers that add emitters and the
// probe renderer. What is added here only reads the live list, which holds pointers to particles
// and to emitted emitter copies alike.
class UiParticleTechniqueTest : public zvtest::ParticleTechniqueFixture {
protected:
    // Sorting through reverse iterators gives descending order, so the oldest particle of a steady
    // stream moving along +x comes first. Sorting also keeps the result independent of the order
    // of the live list.
    std::vector<float> xs() const {
        std::vector<float> out;
        for (const UiParticle* p : technique->GetActiveParticles()) out.push_back(p->position.x);
        std::sort(out.rbegin(), out.rend());
        return out;
    }
    // Compares emitter addresses, so particles sent out by a copy of an emitter do not count for
    // the emitter it was copied from.
    int countFrom(const UiParticleEmitter* e) const {
        int n = 0;
        for (const UiParticle* p : technique->GetActiveParticles()) n += p->emitter == e;
        return n;
    }
    // Needs at least one live particle, since front() of an empty list is undefined.
    UiParticle* first() const { return technique->GetActiveParticles().front(); }
};

// The counts and positions come from a frame-by-frame model of the Part's steps in 32-bit
// floats (Python), not from this code.
TEST_F(UiParticleTechniqueTest, LiveCountsAndSteadyPositionsOfASteadyEmitter) {
    useProbe();
    // At frames of 0.125 s, rate 8 gives one particle a frame and speed 8 moves it one unit a
    // frame. Both numbers are exact in binary, so the positions can be compared with == below.
    emitter("Point", {{"emission_rate", "8"}, {"live_time", "fixed:1"}, {"velocity", "fixed:8"}, {"angle", "fixed:0"}});
    std::vector<std::size_t> counts;
    for (int k = 0; k < 60; ++k) {
        system->update(0.125f);
        counts.push_back(technique->GetNumActiveParticles());
        // The value 8 appears twice: one particle has just finished its eighth move and an older
        // one rests there with no life left. The newest is already at 1, so a particle moves in
        // the frame that emits it.
        if (k == 20) {
            EXPECT_EQ((std::vector<float>{8, 8, 7, 6, 5, 4, 3, 2, 1}), xs());
        }
        // The missing 1 is the particle that the restarting cycle did not emit in this frame. The
        // gap travels along the row and keeps the count at 8 until it leaves at the old end.
        if (k == 24) {
            EXPECT_EQ((std::vector<float>{8, 8, 7, 6, 5, 4, 3, 2}), xs());
        }
    }
    // A particle moves 8 frames, sits one frame at time to live 0 and expires the next; the
    // cycle restarts at frame 24 (clock 3.125), which emits nothing: 8 live until frame 32.
    const std::vector<std::size_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                                               9, 9, 9, 9, 8, 8, 8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9,
                                               9, 9, 9, 9, 9, 9, 9, 9, 9, 8, 8, 8, 8, 8, 8, 8, 8, 8, 9, 9};
    EXPECT_EQ(expected, counts);
    EXPECT_EQ(50u, technique->GetParticlePool().size());
    EXPECT_EQ(50u - 9u, technique->GetNumFreeParticles());
    ProbeRenderer* probe = static_cast<ProbeRenderer*>(technique->GetRender());
    // The renderer is updated once per frame. Sixty frames less the two that emit nothing, 24 and
    // 49, make 58 particles; with 9 still live, 49 have expired, and each expiry asks the renderer
    // about fading once.
    EXPECT_EQ(60, probe->updates);
    EXPECT_GT(probe->expired, 40);
    EXPECT_EQ(probe->expired, probe->fadeAsks);
}

// When emitters together want more than the pool has free, each request is scaled by free / wanted
// and truncated. Truncation can leave records unused but can never hand out more than there are.
TEST_F(UiParticleTechniqueTest, AShortBudgetIsSharedInProportionTruncated) {
    useProbe();
    const char* longLife = "fixed:100";
    // The first emitter takes 40 of the 50 records in the first frame. The long life keeps them
    // from coming back, so the second frame has exactly 10 to share.
    UiParticleEmitter* fill = emitter("Point", {{"force_emit", "true"}, {"emission_rate", "40"}, {"live_time", longLife}});
    // A start time of 0.2 holds both emitters back while the clock reads 0.125 and releases them
    // together at 0.25, which makes them compete in the same frame.
    UiParticleEmitter* a = emitter("Point", {{"force_emit", "true"}, {"emission_rate", "15"}, {"live_time", longLife},
                                             {"emitter_start_time", "0.2"}});
    UiParticleEmitter* b = emitter("Point", {{"force_emit", "true"}, {"emission_rate", "5"}, {"live_time", longLife},
                                             {"emitter_start_time", "0.2"}});
    system->update(0.125f);
    EXPECT_EQ(40, countFrom(fill));
    system->update(0.125f);  // 10 free of 50, 20 wanted: ratio 0.5
    // 15 x 0.5 = 7.5 becomes 7 and 5 x 0.5 = 2.5 becomes 2. With the first 40 that is 49, so one
    // record stays free.
    EXPECT_EQ(7, countFrom(a));
    EXPECT_EQ(2, countFrom(b));
    EXPECT_EQ(49u, technique->GetNumActiveParticles());
}

// An emitter that finds no free record must still keep time. If its clock stood still, its start
// time and cycle would slip by as long as the pool stayed full.
TEST_F(UiParticleTechniqueTest, AFullPoolStillAdvancesEveryEmittersClock) {
    useProbe();
    emitter("Point", {{"force_emit", "true"}, {"emission_rate", "50"}, {"live_time", "fixed:100"}});
    UiParticleEmitter* steady =
        emitter("Point", {{"emission_rate", "8"}, {"live_time", "fixed:100"}, {"emitter_start_time", "0.2"}});
    system->update(0.125f);
    EXPECT_EQ(50u, technique->GetNumActiveParticles());
    EXPECT_EQ(0, countFrom(steady));
    system->update(0.125f);
    system->update(0.125f);
    EXPECT_EQ(0, countFrom(steady));
    // Three frames of 0.125 s give 0.375, although the pool was full in all of them. The emission
    // count is kept too, even though no particle came of it.
    EXPECT_FLOAT_EQ(0.375f, steady->GetCycleClock());
    EXPECT_EQ(1, steady->GetKeptEmissionCount());
}

// A frame first takes its time off the particle's life, and the motion is then limited to what is
// left. The last moving frame is therefore shorter than the others.
TEST_F(UiParticleTechniqueTest, ADueParticleMovesOnlyForTheTimeItHadLeft) {
    useProbe();
    emitter("Point", {{"force_emit", "true"}, {"emission_rate", "1"}, {"velocity", "fixed:100"}, {"angle", "fixed:0"}});
    system->update(0.02f);
    ASSERT_EQ(1u, technique->GetNumActiveParticles());
    UiParticle* p = first();
    // Setting the life by hand puts the particle between one and two frames from its end: 0.03 -
    // 0.02 leaves 0.01, less than the 0.02 frame. Motion by the full frame would give x + 2
    // instead of x + 1.
    p->timeToLive = 0.03f;
    const float x = p->position.x;
    system->update(0.02f);
    EXPECT_NEAR(0.01f, p->timeToLive, 1e-6f);
    EXPECT_NEAR(x + 1.0f, p->position.x, 1e-4f);  // 0.01 s at 100 units a second
    // The remaining 0.01 is shorter than the frame, so this update expires the particle, and the
    // renderer hears of it exactly once.
    system->update(0.02f);
    EXPECT_EQ(0u, technique->GetNumActiveParticles());
    EXPECT_EQ(1, static_cast<ProbeRenderer*>(technique->GetRender())->expired);
}

// A particle marked to live forever is not returned to the pool when its time is up. It gets the
// emitter's full live time again and keeps its record.
TEST_F(UiParticleTechniqueTest, AParticleThatLivesForeverStartsItsLifeAgain) {
    useProbe();
    UiParticleEmitter* e = emitter("Point", {{"force_emit", "true"}, {"emission_rate", "1"}, {"live_forever", "true"},
                                             {"live_time", "fixed:2"}});
    system->update(0.1f);
    UiParticle* p = first();
    EXPECT_TRUE(p->liveForever);
    p->timeToLive = 0.5f;
    // The frame outlasts the remaining 0.5 s by 0.2 s. The new life is still exactly 2, so the
    // overshoot is not taken from it.
    system->update(0.7f);
    EXPECT_EQ(2.0f, p->timeToLive);
    EXPECT_EQ(1u, technique->GetNumActiveParticles());
    EXPECT_TRUE(technique->HasLiveForeverEmitter());
    // Stopped, a technique of never-ending particles is not drawn at all.
    ProbeRenderer* probe = static_cast<ProbeRenderer*>(technique->GetRender());
    technique->visit(nullptr, e2d::Mat4(), 1);
    EXPECT_EQ(1, probe->draws);
    // Such particles would otherwise stay on screen after a stop, since no expiry would remove
    // them. The draw count therefore has to stay at 1 through the second visit.
    technique->SetStopEmission(true);
    technique->visit(nullptr, e2d::Mat4(), 1);
    EXPECT_EQ(1, probe->draws);
    (void)e;
}

// Relies on a default Mat4 being the identity, so the result moves points and does nothing else.
e2d::Mat4 translation(float x, float y, float z) {
    e2d::Mat4 m;
    m.SetTranslate(rt::Vector3f(x, y, z));
    return m;
}

// With is_local off, the system's and technique's transforms are applied once, at emission. Later
// moves of the system affect where new particles start, not the ones already out.
TEST_F(UiParticleTechniqueTest, WorldSpaceParticlesStayWhereTheyWereEmitted) {
    ProbeRenderer* probe = useProbe();
    technique->SetAttribute(hashFileName("is_local"), "0");
    emitter("Point", {{"force_emit", "true"}, {"emission_rate", "1"}, {"velocity", "fixed:0"}, {"position", "1 0 0"}});
    technique->setPosition(0, 10, 0);
    system->SetWorldTransform(translation(100, 0, 0));
    system->update(0.1f);
    // 100 from the system plus 1 from the emitter gives x = 101, and the technique's own position
    // gives y = 10.
    EXPECT_EQ(e2d::Vec3(101, 10, 0), first()->position);
    system->SetWorldTransform(translation(200, 0, 0));
    system->update(0.1f);
    EXPECT_EQ(e2d::Vec3(101, 10, 0), first()->position);
    // The technique itself does follow the system, which shows that the particle stayed put by
    // rule and not because the new transform was never taken up.
    EXPECT_EQ(e2d::Vec3(200, 10, 0), technique->GetDerivedPosition());
    technique->visit(nullptr, translation(200, 0, 0), 1);
    EXPECT_EQ(e2d::Mat4(), probe->drawnTransform);  // drawn as they are
}

// By default particles keep technique coordinates, so the transform is applied at draw time. The
// renderer's kind can change both the space and the moment of drawing.
TEST_F(UiParticleTechniqueTest, TechniqueSpaceParticlesMoveWithTheSystem) {
    ProbeRenderer* probe = useProbe();
    emitter("Point", {{"force_emit", "true"}, {"emission_rate", "1"}, {"velocity", "fixed:0"}, {"position", "1 0 0"}});
    technique->setPosition(0, 10, 0);
    system->SetWorldTransform(translation(100, 0, 0));
    system->update(0.1f);
    // Neither the system's 100 nor the technique's 10 is in the stored position; applying them
    // here as well as in visit would count them twice.
    EXPECT_EQ(e2d::Vec3(1, 0, 0), first()->position);
    technique->visit(nullptr, translation(200, 0, 0), 1);
    EXPECT_EQ(translation(200, 10, 0), probe->drawnTransform);  // parent x local
    EXPECT_EQ(1u, probe->drawnCount);

    // A ribbon stays in world coordinates; an emitted-system renderer draws from the update.
    technique->CreateRender("ProbeRibbon", true);
    // CreateRender replaces the technique's renderer, so the probe pointer has to be fetched again
    // before its counters are read.
    probe = static_cast<ProbeRenderer*>(technique->GetRender());
    technique->visit(nullptr, translation(200, 0, 0), 1);
    EXPECT_EQ(e2d::Mat4(), probe->drawnTransform);
    technique->CreateRender("ProbeEmitted", true);
    probe = static_cast<ProbeRenderer*>(technique->GetRender());
    // An update gets no z order from a visit, so the draw made inside it has to take the node's
    // global one.
    technique->setGlobalZOrder(7);
    system->update(0.1f);
    EXPECT_EQ(1, probe->draws);
    EXPECT_EQ(7, probe->drawnZ);
    // A visit must not draw this kind again, or it would appear twice in one frame.
    technique->visit(nullptr, translation(200, 0, 0), 1);
    EXPECT_EQ(1, probe->draws);
    // Visibility is passed on to the renderer at once, and it also stops the draw that the update
    // would make, which no visit could hold back.
    technique->setVisible(false);
    EXPECT_EQ(0, probe->lastVisible);
    system->update(0.1f);
    EXPECT_EQ(1, probe->draws);
}

// A visit draws only if the technique is enabled and its system is visible. Each switch is turned
// off alone, so neither can hide a failure of the other.
TEST_F(UiParticleTechniqueTest, NothingIsDrawnWhenTheTechniqueOrItsSystemIsOff) {
    ProbeRenderer* probe = useProbe();
    emitter("Point", {{"force_emit", "true"}, {"emission_rate", "3"}});
    system->update(0.1f);
    technique->SetAttribute(hashFileName("tech_enable"), "false");
    technique->visit(nullptr, e2d::Mat4(), 1);
    // The capital letter is deliberate: the value has to be read without regard to case, or the
    // last visit would draw nothing.
    technique->SetAttribute(hashFileName("tech_enable"), "True");
    system->setVisible(false);
    technique->visit(nullptr, e2d::Mat4(), 1);
    EXPECT_EQ(0, probe->draws);
    system->setVisible(true);
    // The flags are 0 here and 1 above; the draw does not depend on them.
    technique->visit(nullptr, e2d::Mat4(), 0);
    EXPECT_EQ(1, probe->draws);
    EXPECT_EQ(3u, probe->drawnCount);
}

// A new affector is inserted before the first one whose weight is not lower than its own. This
// gives ascending weights and, among equals, the reverse of creation order.
TEST_F(UiParticleTechniqueTest, AffectorsRunInAscendingWeightTheLastReadFirstAmongEquals) {
    useProbe();
    // CreateAffector writes the place of the new affector here, which the lambda hands back for
    // the checks below.
    int index = -1;
    auto add = [&](const char* type, const char* name) {
        UiParticleAffector* a = technique->CreateAffector(type, index, true);
        a->SetAttribute(hashFileName("name"), name);
        return index;
    };
    EXPECT_EQ(0, add("ProbeW5", "five"));
    EXPECT_EQ(0, add("ProbeW1", "one"));
    EXPECT_EQ(0, add("Probe", "a"));
    EXPECT_EQ(0, add("Probe", "b"));
    // The list is b, a, one, five at this point. The two of lower weight are passed over and the
    // equal one stops the search, which gives index 2.
    EXPECT_EQ(2, add("ProbeW1", "one-b"));
    std::vector<std::string> order;
    for (std::size_t i = 0; i < technique->GetNumAffector(); ++i) order.push_back(technique->GetAffector(i)->GetName());
    EXPECT_EQ((std::vector<std::string>{"b", "a", "one-b", "one", "five"}), order);
    // Without sorting the affector goes to the end whatever its weight, here behind five others at
    // index 5.
    UiParticleAffector* unsorted = technique->CreateAffector("Probe", index, false);
    EXPECT_EQ(5, index);
    EXPECT_EQ(unsorted, technique->GetAffector(5));
    EXPECT_EQ(nullptr, technique->CreateAffector("Nothing", index, true));
    // Removed before the update, so that the log below holds only the five sorted affectors.
    technique->DestoryAffector(unsorted);

    emitter("Point", {{"force_emit", "true"}, {"emission_rate", "1"}});
    system->update(0.1f);
    // All affectors initialise the new particle before the first one acts on it, and both passes
    // follow the list order.
    EXPECT_EQ((std::vector<std::string>{"init b", "init a", "init one-b", "init one", "init five", "effect b", "effect a",
                                        "effect one-b", "effect one", "effect five"}),
              probeLog().lines);
    EXPECT_EQ(1, technique->IndexOfAffector("a"));
    EXPECT_TRUE(technique->DestoryAffector("a"));
    EXPECT_FALSE(technique->IsExistAffector("a"));
    EXPECT_FALSE(technique->DestoryAffector(std::size_t{9}));
}

// An emitter with an emitted_name sends out copies of the emitter of that name instead of visual
// particles. The copies come from a pool per name, fly as particles, emit on their own and return
// to their free list when they expire.
TEST_F(UiParticleTechniqueTest, EmittedEmittersFlyEmitAndComeBack) {
    useProbe();
    // The quota is shared by the distinct emitted names with integer division: 10 / 3 = 3 copies
    // each, and the remainder is not used.
    technique->SetAttribute(hashFileName("emitter_quota"), "10");
    emitter("Point", {{"name", "launcher"}, {"force_emit", "true"}, {"emission_rate", "2"}, {"emitted_name", "x"},
                      {"velocity", "fixed:10"}, {"angle", "fixed:0"}, {"live_time", "fixed:0.5"}});
    // The visual particles live 5 s and do not move, so each one marks where its copy was when it
    // emitted and none expires during the test.
    UiParticleEmitter* x = emitter("Point", {{"name", "x"}, {"emission_rate", "8"}, {"velocity", "fixed:0"},
                                             {"live_time", "fixed:5"}, {"angle", "fixed:0"}});
    emitter("Point", {{"name", "e2"}, {"emitted_name", "y"}, {"emission_rate", "0"}});
    emitter("Point", {{"name", "e3"}, {"emitted_name", "z"}, {"emission_rate", "0"}});
    emitter("Point", {{"name", "y"}});
    system->update(0.125f);
    // Ten copies over three names: three each; "z" has no emitter to copy.
    ASSERT_NE(nullptr, technique->GetEmittedEmitterPool("x"));
    EXPECT_EQ(3u, technique->GetEmittedEmitterPool("x")->size());
    EXPECT_EQ(3u, technique->GetEmittedEmitterPool("y")->size());
    EXPECT_EQ(0u, technique->GetEmittedEmitterPool("z")->size());
    // Being named by another emitter turns x into a source for copies: it sends out nothing
    // itself, while the launcher, which nobody names, keeps emitting.
    EXPECT_TRUE(x->IsEmitted());
    EXPECT_FALSE(technique->GetEmitter("launcher")->IsEmitted());
    // The launcher's burst sent out two copies (a burst is not spread along the frame).
    EXPECT_EQ(2u, technique->GetNumActiveParticles());
    EXPECT_EQ(2u, technique->GetActiveEmittedEmitters().size());
    EXPECT_EQ(1u, technique->GetNumFreeEmittedEmitters("x"));
    for (const UiParticle* p : technique->GetActiveParticles()) {
        EXPECT_EQ(UiParticle::PT_EMITTER, p->particleType);
        // Speed 10 for 0.125 s is 1.25. A copy is particle and emitter in one, so the emitter's
        // position has to follow the particle's or its own particles would start elsewhere.
        EXPECT_EQ(e2d::Vec3(1.25f, 0, 0), p->position);
        EXPECT_EQ(e2d::Vec3(1.25f, 0, 0), static_cast<const UiParticleEmitter*>(p)->GetPosition());
    }
    system->update(0.125f);  // each copy emits one particle where it is
    int visual = 0;
    for (const UiParticle* p : technique->GetActiveParticles()) {
        if (p->particleType != UiParticle::PT_VISUAL) continue;
        ++visual;
        // Still 1.25, although the copy flies on to 2.5 in this frame: a copy emits from where the
        // previous frame left it.
        EXPECT_EQ(e2d::Vec3(1.25f, 0, 0), p->position);
        EXPECT_STREQ("x", p->emitter->GetName());
        EXPECT_NE(x, p->emitter);  // a copy, not the source
    }
    EXPECT_EQ(2, visual);
    // The copies live 0.5 s: 4 frames of flight, a frame at 0, then back to the free list.
    for (int i = 0; i < 4; ++i) system->update(0.125f);
    EXPECT_EQ(0u, technique->GetActiveEmittedEmitters().size());
    EXPECT_EQ(3u, technique->GetNumFreeEmittedEmitters("x"));
    for (const UiParticle* p : technique->GetActiveParticles()) EXPECT_EQ(UiParticle::PT_VISUAL, p->particleType);
    const std::size_t left = technique->GetNumActiveParticles();
    EXPECT_EQ(8u, left);  // 2 per frame in frames 1 to 4
    // A returned copy must be as good as new, enabled and with its clock at zero, or its next
    // flight would start in the middle of a cycle.
    for (UiParticleEmitter* copy : *technique->GetEmittedEmitterPool("x")) {
        EXPECT_TRUE(copy->enabled);
        EXPECT_EQ(0.0f, copy->GetCycleClock());
    }
}

// Growing the pool ends all current particles. Copies in flight have to go back to their free
// lists in the same step, or the emitted pool would run dry for good.
TEST_F(UiParticleTechniqueTest, GrowingThePoolResetsTheRendererAndReturnsCopiesInFlight) {
    ProbeRenderer* probe = useProbe();
    technique->SetAttribute(hashFileName("emitter_quota"), "4");
    // 16 x 0.125 is two copies a frame, so two frames use up the whole quota of 4, which is not
    // divided because x is the only emitted name.
    emitter("Point", {{"name", "launcher"}, {"emission_rate", "16"}, {"emitted_name", "x"}, {"live_time", "fixed:10"}});
    emitter("Point", {{"name", "x"}, {"emission_rate", "16"}});
    system->update(0.125f);
    system->update(0.125f);
    EXPECT_EQ(4u, technique->GetActiveEmittedEmitters().size());
    EXPECT_EQ(0u, technique->GetNumFreeEmittedEmitters("x"));
    const int resets = probe->resets;
    technique->SetVisualParticleQuota(80);
    // Keeps the launcher from sending out fresh copies in the very update that grows the pool,
    // which would spoil the zero counts below.
    technique->GetEmitter("launcher")->SetEnabled(false);
    system->update(0.125f);
    EXPECT_EQ(resets + 1, probe->resets);
    EXPECT_EQ(80u, technique->GetParticlePool().size());
    EXPECT_EQ(0u, technique->GetActiveEmittedEmitters().size());
    EXPECT_EQ(4u, technique->GetNumFreeEmittedEmitters("x"));
    EXPECT_EQ(0u, technique->GetNumActiveParticles());
    EXPECT_EQ(80u, technique->GetNumFreeParticles());
}

TEST_F(UiParticleTechniqueTest, AResetEmptiesTheLiveListAndRestartsEverything) {
    ProbeRenderer* probe = useProbe();
    UiParticleEmitter* e = emitter("Point", {{"emission_rate", "40"}});
    int index = 0;
    UiParticleAffector* a = technique->CreateAffector("Probe", index, true);
    run(5, 0.1f);
    const int resets = probe->resets;  // the pool's first sizing was one
    EXPECT_GT(technique->GetNumActiveParticles(), 0u);
    EXPECT_GT(a->GetElapsed(), 0.0f);
    // Live particles return to the pool without waiting for their time, and emitters and affectors
    // start again from zero. The emitter and affector objects survive, so the pointers e and a
    // stay valid.
    technique->ResetData();
    EXPECT_EQ(0u, technique->GetNumActiveParticles());
    EXPECT_EQ(50u, technique->GetNumFreeParticles());
    EXPECT_EQ(0.0f, e->GetCycleClock());
    EXPECT_EQ(0.0f, a->GetElapsed());
    EXPECT_EQ(resets + 1, probe->resets);
}

TEST_F(UiParticleTechniqueTest, WithoutARendererNothingHappensAndBrokenFrameTimesCountAsNothing) {
    UiParticleEmitter* e = emitter("Point", {{"emission_rate", "100"}});
    // The frame is lost for the emitter and not caught up later, as its clock stays at 0. The
    // system still counts it in its own elapsed time.
    system->update(0.5f);
    EXPECT_EQ(0u, technique->GetNumActiveParticles());
    EXPECT_EQ(0.0f, e->GetCycleClock());
    useProbe();
    system->update(0.5f);
    const std::size_t live = technique->GetNumActiveParticles();
    const e2d::Vec3 at = first()->position;
    const float ttl = first()->timeToLive;
    // NaN or infinity, once added to a position or a life, would stay there for good. Such a frame
    // has to act as one of length 0, also when the technique is updated directly as below.
    system->update(std::numeric_limits<float>::quiet_NaN());
    system->update(std::numeric_limits<float>::infinity());
    technique->Update(-std::numeric_limits<float>::infinity());
    EXPECT_EQ(live, technique->GetNumActiveParticles());
    EXPECT_EQ(at, first()->position);
    EXPECT_EQ(ttl, first()->timeToLive);
    // The two valid frames of 0.5 s and nothing else, so the system filters broken times before it
    // adds them up.
    EXPECT_FLOAT_EQ(1.0f, system->GetElapsed());
    EXPECT_FALSE(technique->CreateRender("", true));
    EXPECT_FALSE(technique->CreateRender("NoSuchKind", true));
    // A failed creation still records the kind that was asked for, so the key keeps its text.
    EXPECT_STREQ("NoSuchKind", technique->GetRenderType());
}

// Particles outlive their emitter but point to it. Destroying the emitter has to clear those
// pointers, because an affector's exclusion test reads the emitter's name through them.
TEST_F(UiParticleTechniqueTest, ADestroyedEmittersParticlesForgetIt) {
    useProbe();
    UiParticleEmitter* e = emitter("Point", {{"name", "gone"}, {"emission_rate", "40"}, {"live_time", "fixed:9"}});
    int index = 0;
    UiParticleAffector* a = technique->CreateAffector("Probe", index, true);
    // Exclusion by name keeps the affector away from all particles of this emitter, so its count
    // stays 0 while the emitter exists.
    a->SetAttribute(hashFileName("exclude_emitter"), "gone");
    run(3, 0.1f);
    const std::size_t live = technique->GetNumActiveParticles();
    ASSERT_GT(live, 0u);
    EXPECT_EQ(0, static_cast<ProbeAffector*>(a)->effects);
    EXPECT_TRUE(technique->DestoryEmitter("gone"));
    // Goes through the whole pool and not just the live list. The old pointer is only compared and
    // never followed.
    for (const UiParticle& record : technique->GetParticlePool()) EXPECT_NE(e, record.emitter);
    run(1, 0.1f);  // the affector reads no emitter that is gone
    // With no emitter to match the excluded name, each live particle is affected once. The life of
    // 9 s and the lack of another emitter keep the number unchanged.
    EXPECT_EQ(static_cast<int>(live), static_cast<ProbeAffector*>(a)->effects);
    EXPECT_FALSE(technique->DestoryEmitter("gone"));
}

// Each value is written and read back as text, which shows both how it is parsed and how it is
// limited. Rows run in order on one technique, so the last value of a key stays in force after the
// table.
TEST_F(UiParticleTechniqueTest, KeysAndTheirTexts) {
    useProbe();
    struct Case {
        const char* key;
        const char* value;
        const char* expected;
    } cases[] = {
        {"name", "sparks", "sparks"},
        {"particle_quota", "40", "40"},
        {"particle_quota", "-5", "0"},        // no negative count
        {"particle_quota", "1000000", "65535"},  // at most MAX_QUOTA records
        {"emitter_quota", "12", "12"},
        {"tech_pos", "1 2", "1.00 2.00 0.00"},
        {"default_width", "32", "32.00"},
        {"tech_axis", "0 0 1", "0.00 0.00 1.00"},
        {"tech_angle", "90", "90.00"},
        {"is_local", "2", "2"},
        {"is_local", "True", "1"},
        {"is_local", "yes", "0"},
        {"diff_group_id", "-3", "-3"},
        {"tech_enable", "false", "false"},
    };
    // A missing third coordinate reads as 0. For is_local a number is kept as it is, "True" counts
    // as 1 and other words as 0.
    for (const Case& c : cases) {
        EXPECT_TRUE(technique->SetAttribute(hashFileName(c.key), c.value)) << c.key;
        // The zeroed buffer and the size reduced by one guarantee a terminator even if the text
        // fills the whole length.
        char buffer[64] = {0};
        EXPECT_TRUE(technique->GetAttribute(c.key, buffer, sizeof(buffer) - 1)) << c.key;
        EXPECT_STREQ(c.expected, buffer) << c.key << " = " << c.value;
    }
    char buffer[64] = {0};
    EXPECT_TRUE(technique->GetAttribute("render_type", buffer, sizeof(buffer)));
    EXPECT_STREQ("Probe", buffer);
    // Keys are matched with regard to case, so "Name" is unknown. An unknown key is refused on
    // writing as well.
    EXPECT_FALSE(technique->GetAttribute("Name", buffer, sizeof(buffer)));
    EXPECT_FALSE(technique->SetAttribute(hashFileName("texture_name"), "x"));
    // The local transform: a quarter turn about z (by the 0.017453 degree constant), then the
    // position.
    technique->SetAttribute(hashFileName("tech_angle"), "90");
    // The table left the quota at 65535 and the technique disabled. Both are set again before the
    // update that rebuilds the transform.
    technique->SetAttribute(hashFileName("particle_quota"), "10");
    technique->SetAttribute(hashFileName("tech_enable"), "true");
    system->update(0.1f);
    const e2d::Mat4& m = technique->GetLocalTransform();
    // 90 x 0.017453 = 1.57077 falls just short of a right angle, so the cosine is about 0.000026
    // and not 0. The tolerance of 1e-6 is tight enough to tell the two apart.
    EXPECT_NEAR(std::cos(90 * 0.017453), m[0], 1e-6);
    EXPECT_NEAR(1.0f, m[1], 1e-6);
    // Elements 12 and 13 hold the translation, here the "1 2" that the table set for tech_pos.
    EXPECT_EQ(1.0f, m[12]);
    EXPECT_EQ(2.0f, m[13]);
    EXPECT_EQ(10u, static_cast<ProbeRenderer*>(technique->GetRender())->GetParticleQuota());
}

// An offset of 1 or -1 keeps the group at 60 and shifts the sorting height instead. Other offsets
// are added to 60 and wrapped to eight bits: 60 - 70 + 256 = 246 and 60 + 300 - 256 = 104.
TEST_F(UiParticleTechniqueTest, RenderGroupAndSortingOffsets) {
    struct Case {
        int diff;
        unsigned group;
        float yOffset;
    } cases[] = {{0, 60, 0}, {-1, 60, -1}, {1, 60, 1}, {2, 62, 0}, {-70, 246, 0}, {300, 104, 0}};
    system->SetWorldTransform(translation(3, 4, 0));
    for (const Case& c : cases) {
        technique->SetAttribute(hashFileName("diff_group_id"), std::to_string(c.diff).c_str());
        EXPECT_EQ(c.group, technique->GetRenderGropuID()) << c.diff;
        EXPECT_EQ(c.yOffset, technique->GetYOffset()) << c.diff;
        float x = 0, y = 0;
        technique->getPosForZOrder(x, y);
        EXPECT_EQ(3.0f, x);
        // The offset is subtracted, so +1 sorts at y = 3 and -1 at y = 5 while the system itself
        // stays at 4.
        EXPECT_EQ(4.0f - c.yOffset, y);
    }
    EXPECT_FALSE(technique->IsTemplate());
    // The technique holds no template flag that was set here; the answer follows its system.
    system->SetIsTemplate(true);
    EXPECT_TRUE(technique->IsTemplate());
}

// The copy has to be complete and independent: same keys and same children, but with the target as
// their owner.
TEST_F(UiParticleTechniqueTest, ACopyTakesTheRendererEmittersAffectorsAndKeys) {
    useProbe()->SetAttribute(hashFileName("add_power_ratio"), "2");
    technique->SetAttribute(hashFileName("name"), "t");
    technique->SetAttribute(hashFileName("particle_quota"), "30");
    technique->SetAttribute(hashFileName("tech_pos"), "1 2 3");
    technique->SetAttribute(hashFileName("is_local"), "0");
    technique->SetAttribute(hashFileName("tech_axis"), "0 1 0");
    technique->SetAttribute(hashFileName("tech_angle"), "45");
    technique->SetAttribute(hashFileName("diff_group_id"), "4");
    emitter("Box", {{"name", "b"}, {"size", "1 2 3"}});
    emitter("Line", {{"name", "l"}});
    int index = 0;
    technique->CreateAffector("ProbeW5", index, true)->SetAttribute(hashFileName("name"), "w5");
    technique->CreateAffector("Probe", index, true)->SetAttribute(hashFileName("name"), "w0");

    MyParticleSystem* other = new MyParticleSystem("other");
    UiParticleTechnique* target = other->CreateTechnique();
    // This emitter must be gone afterwards, since copying replaces the target's emitters and does
    // not add to them.
    target->CreateEmitter("Sphere");
    technique->CopyAttributesTo(target);
    EXPECT_EQ(savedKeys(technique->GetRender()), savedKeys(target->GetRender()));
    // The quota reaches the new renderer during the copy itself; the target has not been updated
    // yet.
    EXPECT_EQ(30u, static_cast<ProbeRenderer*>(target->GetRender())->GetParticleQuota());
    ASSERT_EQ(2u, target->GetNumEmitter());
    // The typed zero picks the overload by index; a plain 0 could also be taken as a null name
    // pointer.
    EXPECT_STREQ("Box", target->GetEmitter(std::size_t{0})->GetTypeName());
    EXPECT_EQ(savedKeys(technique->GetEmitter("b")), savedKeys(target->GetEmitter("b")));
    EXPECT_EQ(target, target->GetEmitter("l")->GetTechnique());
    ASSERT_EQ(2u, target->GetNumAffector());
    // Created second but of lower weight, w0 comes first in the source, and the copy keeps that
    // order.
    EXPECT_STREQ("w0", target->GetAffector(std::size_t{0})->GetName());
    EXPECT_EQ(target, target->GetAffector(std::size_t{1})->GetParent());
    // A refused key gives a marker text, so a key that only one of the two techniques can read
    // shows up as a difference.
    auto text = [](UiParticleTechnique* t, const char* key) {
        char buffer[64] = {0};
        return t->GetAttribute(key, buffer, sizeof(buffer) - 1) ? std::string(buffer) : std::string("<none>");
    };
    for (const char* key : {"name", "particle_quota", "tech_pos", "is_local", "tech_axis", "tech_angle", "diff_group_id"})
        EXPECT_EQ(text(technique, key), text(target, key)) << key;
    other->release();
}

}  // namespace
