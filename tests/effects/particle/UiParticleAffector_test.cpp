/*
 * Checks the behaviour an affector shares across kinds, through a probe that counts its passes,
 * the particles it initialises and those it affects. ProcessParticles advances the affector's
 * clock by the frame time and runs a pass when the clock lies inside a window given as shares of
 * the system's cycle. Some cases call it directly to control the clock, others go through the
 * system's update with real emitters. Keys are applied in the order listed, which matters because
 * start and end limit each other.
 */
#include "effects/particle/affectors/UiParticleAffector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/FileNameHash.h"
#include "support/ParticleTechniqueFixture.h"

namespace {

using zvtest::attributeText;
using zvtest::ProbeAffector;
using zvtest::savedKeys;

class UiParticleAffectorTest : public zvtest::ParticleTechniqueFixture {
protected:
    // Every call adds another affector to the same technique, with a clock of its own starting at
    // 0, so cases can create several without resetting anything.
    ProbeAffector* affector(std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
        int index = 0;
        auto* a = static_cast<ProbeAffector*>(technique->CreateAffector("Probe", index, true));
        for (const auto& kv : keys) EXPECT_TRUE(a->SetAttribute(hashFileName(kv.first), kv.second)) << kv.first;
        return a;
    }
    // Which of `frames` frames of dt the affector acted in (its PreAffector ran).
    std::vector<int> actingFrames(ProbeAffector* a, float dt, int frames) {
        // The clock moves before the window is tested, so in the first cycle frame i acts on a
        // clock of (i + 1) * dt. With dt = 0.25, frame 5 is the first to reach 1.5 s.
        std::vector<int> out;
        for (int i = 0; i < frames; ++i) {
            const int before = a->passes;
            a->ProcessParticles(dt);
            if (a->passes != before) out.push_back(i);
        }
        return out;
    }
};

TEST_F(UiParticleAffectorTest, TheWindowIsAShareOfTheSystemsCycle) {
    ProbeAffector* all = affector();
    EXPECT_EQ(20u, actingFrames(all, 0.25f, 20).size());  // start 0, end 1: every frame
    // A 3 s cycle with start 0.5: from 1.5 s to 3 s of the affector's clock, which wraps at 3
    // (frame 11 brings it to 3.0, which is 0 again).
    ProbeAffector* late = affector({{"affect_start", "0.5"}});
    EXPECT_EQ((std::vector<int>{5, 6, 7, 8, 9, 10, 17, 18, 19, 20, 21, 22}), actingFrames(late, 0.25f, 24));
    // End 0.25: clock 0.25, 0.5, 0.75 (both bounds belong to the window), then 0 ... 0.75 again.
    ProbeAffector* early = affector({{"affect_end", "0.25"}});
    EXPECT_EQ((std::vector<int>{0, 1, 2, 11, 12, 13, 14}), actingFrames(early, 0.25f, 15));
}

// A cycle that is zero, negative or NaN offers nothing to wrap at or take a share of, so ten
// frames of 0.5 s simply add up to 5 s and no pass runs.
TEST_F(UiParticleAffectorTest, WithoutAUsableCycleTheClockGrowsAndNothingActs) {
    for (float cycle : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        system->SetCycleTotalTime(cycle);
        ProbeAffector* a = affector();
        EXPECT_TRUE(actingFrames(a, 0.5f, 10).empty()) << cycle;
        EXPECT_FLOAT_EQ(5.0f, a->GetElapsed()) << cycle;
    }
    system->SetCycleTotalTime(3.0f);
    ProbeAffector* a = affector();
    // A NaN frame time must not enter the clock, because every later sum would then be NaN too.
    a->ProcessParticles(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(0.0f, a->GetElapsed());
    a->SetAttribute(hashFileName("affect_enable"), "false");
    a->ProcessParticles(1.0f);  // a disabled affector's clock stands
    EXPECT_EQ(0.0f, a->GetElapsed());
}

// Start is limited to the range from 0 to the current end, and end to the range from the current
// start to 1. Start 0.5 followed by end 0.25 gives 0.5 for both, while the reverse order gives
// 0.25 for both. NaN leaves the defaults of 0 and 1.
TEST_F(UiParticleAffectorTest, StartAndEndClampEachOtherInTheOrderGiven) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> keys;
        float start, end;
    } cases[] = {
        {{{"affect_start", "0.5"}, {"affect_end", "0.25"}}, 0.5f, 0.5f},
        {{{"affect_end", "0.25"}, {"affect_start", "0.5"}}, 0.25f, 0.25f},
        {{{"affect_start", "-1"}}, 0.0f, 1.0f},
        {{{"affect_end", "2"}}, 0.0f, 1.0f},
        {{{"affect_start", "nan"}, {"affect_end", "nan"}}, 0.0f, 1.0f},
        {{{"AFFECT_START", "0.3"}}, 0.3f, 1.0f},  // keys arrive folded
    };
    for (const Case& c : cases) {
        int index = 0;
        UiParticleAffector* a = technique->CreateAffector("Probe", index, true);
        for (const auto& kv : c.keys) EXPECT_TRUE(a->SetAttribute(hashFileName(kv.first), kv.second));
        EXPECT_FLOAT_EQ(c.start, a->GetAffectStart()) << c.keys[0].first;
        EXPECT_FLOAT_EQ(c.end, a->GetAffectEnd()) << c.keys[0].first;
    }
    ProbeAffector* a = affector({{"AFFECT_START", "0.3"}});
    EXPECT_EQ("<none>", attributeText(a, "AFFECT_START"));  // read back by its exact text only
    EXPECT_EQ("0.30", attributeText(a, "affect_start"));
}

// The text needs only to begin with the accepted word, so "trueish" enables as well. The other
// texts in the table switch the affector off, the empty one included, and reading back gives a
// plain "true" or "false".
TEST_F(UiParticleAffectorTest, EnabledOnlyByTrueOrTrueCapitalised) {
    struct Case {
        const char* text;
        bool enabled;
    } cases[] = {{"True", true}, {"true", true}, {"trueish", true}, {"TRUE", false}, {"yes", false}, {"1", false}, {"", false}};
    for (const Case& c : cases) {
        ProbeAffector* a = affector({{"affect_enable", c.text}});
        EXPECT_EQ(c.enabled, a->IsEnabled()) << c.text;
        EXPECT_EQ(c.enabled ? "true" : "false", attributeText(a, "affect_enable"));
    }
}

TEST_F(UiParticleAffectorTest, ExcludedEmittersAreMatchedByTheirExactName) {
    useProbe();
    ProbeAffector* a = affector({{"exclude_list", "a|bcd||e"}});
    std::vector<std::string> names;
    for (const auto& n : a->GetExcludedEmitters()) names.push_back(n.c_str());
    EXPECT_EQ((std::vector<std::string>{"a", "bcd", "e"}), names);
    EXPECT_EQ("a|bcd|e|", attributeText(a, "exclude_list"));
    UiParticleEmitter* lower = emitter("Point", {{"name", "bcd"}});
    UiParticleEmitter* upper = emitter("Point", {{"name", "BCD"}});
    UiParticle p;
    p.timeToLive = 1.0f;
    p.emitter = lower;
    EXPECT_FALSE(a->IsFitParticle(&p));
    p.emitter = upper;
    EXPECT_TRUE(a->IsFitParticle(&p));
    // A particle without an emitter has no name to look up in the list, so it cannot be excluded.
    p.emitter = nullptr;
    EXPECT_TRUE(a->IsFitParticle(&p));
    // Time to live must be above 0 for a particle to fit. NaN fails that comparison and counts as
    // dead.
    for (float ttl : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        p.timeToLive = ttl;
        EXPECT_FALSE(a->IsFitParticle(&p)) << ttl;
    }
    // Setting exclude_list replaces the names held so far, unlike exclude_emitter, which appends
    // one.
    EXPECT_TRUE(a->SetAttribute(hashFileName("exclude_list"), ""));
    EXPECT_TRUE(a->GetExcludedEmitters().empty());
    EXPECT_EQ("", attributeText(a, "exclude_list"));
    // A long entry is cut to 127 characters.
    EXPECT_TRUE(a->SetAttribute(hashFileName("exclude_list"), (std::string(200, 'n') + "|x").c_str()));
    EXPECT_EQ(127u, a->GetExcludedEmitters()[0].size());

    // One by one: the key appends even a name already there, the operation does not.
    ProbeAffector* b = affector({{"exclude_emitter", "a"}, {"exclude_emitter", "a"}});
    EXPECT_EQ(2u, b->GetExcludedEmitters().size());
    b->AddEmitterToExclude("a");
    b->AddEmitterToExclude("c");
    EXPECT_EQ(3u, b->GetExcludedEmitters().size());
    // Removing takes away one entry, not every match: a, a, c becomes a, c. A name that is not
    // listed changes nothing.
    b->RemoveEmitterToExclude("a");
    b->RemoveEmitterToExclude("zz");
    EXPECT_EQ("a|c|", attributeText(b, "exclude_list"));
}

// The two emitters release 3 and 2 particles in the first update, and the counts of 3 show that
// those of the excluded emitter are neither initialised nor affected.
TEST_F(UiParticleAffectorTest, TheFramePassReachesEveryFitLiveParticle) {
    useProbe();
    emitter("Point", {{"name", "kept"}, {"force_emit", "true"}, {"emission_rate", "3"}});
    emitter("Point", {{"name", "skipped"}, {"force_emit", "true"}, {"emission_rate", "2"}});
    ProbeAffector* a = affector({{"exclude_emitter", "skipped"}});
    system->update(0.1f);
    EXPECT_EQ(3, a->inits);  // new particles it fits, whatever the window
    EXPECT_EQ(3, a->effects);
    EXPECT_EQ(1, a->passes);
    // A start of 0.9 opens the window at 2.7 s of the 3 s cycle. After two updates the clock is at
    // 0.2 s, so the second one runs no pass and the counts stay as they were.
    a->SetAttribute(hashFileName("affect_start"), "0.9");
    system->update(0.1f);
    EXPECT_EQ(1, a->passes);
    EXPECT_EQ(3, a->effects);
}

TEST_F(UiParticleAffectorTest, CopiesAndTheWriter) {
    ProbeAffector* a = affector({{"name", "fx"}, {"affect_end", "0.5"}, {"affect_start", "0.25"},
                                 {"exclude_emitter", "p"}, {"exclude_emitter", "q"}, {"affect_enable", "false"}});
    a->ProcessParticles(0.5f);
    // Each excluded name is written under its own exclude_emitter key, which appends on reading
    // and so rebuilds the list in order. The disabled state is not written.
    EXPECT_EQ((std::vector<std::string>{"name=fx", "affect_start=0.25", "affect_end=0.50", "exclude_emitter=p",
                                        "exclude_emitter=q"}),
              savedKeys(a));
    // Window bounds at their defaults are left out, while the name is written even when empty.
    EXPECT_EQ((std::vector<std::string>{"name="}), savedKeys(affector()));
    int index = 0;
    auto* b = static_cast<ProbeAffector*>(technique->CreateAffector("ProbeW5", index, false));
    // An end of 0.1 on the target makes the copy order visible: the copied start of 0.25 is cut to
    // 0.1, and then the end becomes 0.5.
    b->SetAttribute(hashFileName("affect_end"), "0.1");
    a->CopyAttributesTo(b);
    // The start is clamped to the target's end before the end is copied.
    EXPECT_FLOAT_EQ(0.1f, b->GetAffectStart());
    EXPECT_FLOAT_EQ(0.5f, b->GetAffectEnd());
    EXPECT_STREQ("fx", b->GetName());
    EXPECT_STREQ("Probe", b->GetType());
    EXPECT_EQ(2u, b->GetExcludedEmitters().size());
    EXPECT_FALSE(b->IsEnabled());
    EXPECT_EQ(5u, b->GetAffectorWeight());  // not copied
    EXPECT_EQ(0.0f, b->GetElapsed());
    EXPECT_EQ("Probe", attributeText(b, "type"));
    // The type can be read like a key, but setting it is refused.
    EXPECT_FALSE(b->SetAttribute(hashFileName("type"), "Other"));
    EXPECT_FALSE(b->SetDynAttrib(hashFileName("affect_start"), nullptr));
}

// The fraction is the share of life already used: with 1 s left of 4 s it is (4 - 1) / 4 = 0.75. A
// total of 0 gives 0 instead of a division by zero.
TEST_F(UiParticleAffectorTest, TheLifeFraction) {
    UiParticle p;
    p.totalTimeToLive = 4.0f;
    p.timeToLive = 4.0f;
    EXPECT_EQ(0.0f, UiParticleAffector::LifeFraction(&p));
    p.timeToLive = 1.0f;
    EXPECT_EQ(0.75f, UiParticleAffector::LifeFraction(&p));
    p.totalTimeToLive = 0.0f;
    EXPECT_EQ(0.0f, UiParticleAffector::LifeFraction(&p));
}

}  // namespace
