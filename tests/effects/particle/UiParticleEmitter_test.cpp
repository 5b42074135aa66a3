/*
 * Checks how a particle emitter turns elapsed time into emission counts, fills in new particles,
 * and takes, returns, copies and saves its settings. Emitters are created after the system's cycle
 * length is set, because their emission window reads it at creation. Timing tests step
 * GetEmissionCount frame by frame and compare the emitting frames with worked-out numbers. Random
 * tests reseed just before InitParticle and compare against a fixed table of rand() values, so
 * both the number and the order of draws matter. Settings go in as hashed keys with text values
 * and are read back as text under their plain names.
 */
#include "effects/particle/emitters/UiParticleEmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/FileNameHash.h"
#include "effects/particle/DynamicAttribute.h"
#include "effects/particle/emitters/UiParticleBoxEmitter.h"
#include "support/ParticleTechniqueFixture.h"

namespace {

// glibc's rand() after srand(1).
const long kRand1[] = {1804289383, 846930886, 1681692777, 1714636915, 1957747793,
                       424238335,  719885386, 1649760492, 596516649,  1189641421};
// Dividing by 2^31, one more than glibc's RAND_MAX, maps draw i into [0, 1). The index counts from
// 0, so r(3) is the fourth draw after seeding.
double r(int i) { return kRand1[i] / 2147483648.0; }

class UiParticleEmitterTest : public zvtest::ParticleTechniqueFixture {
protected:
    // An emitter of `type` made after the system's cycle is T (its window end is read then).
    UiParticleEmitter* make(const char* type, float cycle,
                            std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
        // The cycle belongs to the shared system, not to this emitter, so it stays in force for
        // the rest of the test. Setting it after emitter() would leave the new emitter's window
        // ending at the old cycle length.
        system->SetCycleTotalTime(cycle);
        return emitter(type, keys);
    }
    // The frames (of `frames`) whose GetEmissionCount(dt) is not 0, and the counts' sum.
    std::pair<std::vector<int>, int> emissions(UiParticleEmitter* e, float dt, int frames) {
        // Each GetEmissionCount call advances the emitter's clock by dt, so it is called exactly
        // once per frame here. A second run on the same emitter continues from where the first
        // stopped, while its frame numbers start at 0 again.
        std::vector<int> emitting;
        int sum = 0;
        for (int i = 0; i < frames; ++i) {
            const int n = e->GetEmissionCount(dt);
            EXPECT_EQ(n, e->GetKeptEmissionCount());
            if (n) emitting.push_back(i);
            sum += n;
        }
        return {emitting, sum};
    }
    std::string get(UiParticleAttribute* o, const char* key) {
        char buffer[256];
        // The nonzero fill exposes a getter that writes its text without an end: the leftover
        // bytes would show up in the compared string. GetAttribute is given one byte less than the
        // buffer holds because a cut value comes back without a terminator, and the last byte is
        // then set to 0 by hand.
        std::memset(buffer, 0x7f, sizeof(buffer));
        if (!o->GetAttribute(key, buffer, sizeof(buffer) - 1)) return "<none>";
        buffer[sizeof(buffer) - 1] = 0;
        return buffer;
    }
};

// The frame numbers come from a model of the clock in 32-bit floats (the same steps done by
// hand in Python), not from this code.
TEST_F(UiParticleEmitterTest, ContinuousEmissionCarriesItsFractionFromFrameToFrame) {
    // The default rate is 10 per second, so a 0.016 s frame adds 0.16. Seven frames give 1.12:
    // frame 6 emits one and keeps 0.12. Six more frames reach 1.08, then 1.04, then 1.00 at frame
    // 24, which leaves almost nothing, so the next particle needs seven frames again and comes at
    // frame 31.
    UiParticleEmitter* e = make("Point", 3.0f);
    auto r10 = emissions(e, 0.016f, 188);
    const std::vector<int> first(r10.first.begin(), r10.first.begin() + 15);
    EXPECT_EQ((std::vector<int>{6, 12, 18, 24, 31, 37, 43, 49, 56, 62, 68, 74, 81, 87, 93}), first);
    // Frames 0 to 186 lie within the 3 s window and add 187 x 0.16 = 29.92, of which 29 are whole
    // particles.
    EXPECT_EQ(29, r10.second);
    int inFirst63 = 0;
    // The comparison adds 1 for each emitting frame below 63. 63 x 0.16 = 10.08, hence ten, the
    // tenth falling on frame 62.
    for (int f : r10.first) inFirst63 += f < 63;
    EXPECT_EQ(10, inFirst63);
    // Frame 187 took the clock to 3.008: past the window, nothing emitted, the clock restarts
    // with the overshoot dropped.
    EXPECT_NE(187, r10.first.back());
    EXPECT_EQ(0.0f, e->GetCycleClock());

    UiParticleEmitter* sixty = make("Point", 3.0f);
    // Each frame adds 10 / 60, so every sixth frame completes a particle. The sums sit right at
    // whole numbers, where a change in the order of the float operations could move an emission by
    // a frame.
    EXPECT_EQ((std::vector<int>{5, 11, 17, 23, 29, 35}), emissions(sixty, 1.0f / 60.0f, 40).first);

    UiParticleEmitter* half = make("Point", 3.0f, {{"emission_rate", "8"}});
    // 8 x 0.0625 is exactly 0.5 in binary, so every second frame emits, free of rounding.
    EXPECT_EQ((std::vector<int>{1, 3, 5, 7}), emissions(half, 0.0625f, 8).first);
}

TEST_F(UiParticleEmitterTest, AWindowInsideTheCycleEmitsOnlyWithinIt) {
    UiParticleEmitter* e = make("Point", 3.0f, {{"emission_rate", "8"}, {"cycle_time", "1 2"}});
    // 8 x 0.125 gives one particle per frame inside the window. Frame i has the clock at (i + 1) x
    // 0.125, so frame 7 is at 1.0 and frame 15 at 2.0. After the restart frame 25 is at 0.125
    // again, which puts the second window at frames 32 to 40.
    auto got = emissions(e, 0.125f, 50);
    // Clock 1.0 ... 2.0 inclusive; the clock restarts at frame 24 (3.125 > 3): a period of 25.
    EXPECT_EQ((std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 32, 33, 34, 35, 36, 37, 38, 39, 40}), got.first);
    EXPECT_EQ(18, got.second);
}

TEST_F(UiParticleEmitterTest, ABurstFiresItsWholeRateOnceThenWaitsForAReset) {
    // A burst emits the rate itself as a count, not rate times dt: 25 in one frame of 0.125 s,
    // where continuous emission would give about 3.
    UiParticleEmitter* e = make("Point", 3.0f, {{"force_emit", "true"}, {"emission_rate", "25"}, {"emitter_start_time", "0.3"}});
    EXPECT_EQ(0, e->GetEmissionCount(0.125f));
    EXPECT_EQ(0, e->GetEmissionCount(0.125f));
    EXPECT_EQ(25, e->GetEmissionCount(0.125f));  // clock 0.375 >= 0.3
    EXPECT_FALSE(e->enabled);
    EXPECT_EQ(0, e->GetEmissionCount(0.125f));
    // The kept count is overwritten with 0 by a call on a disabled emitter. Leaving the 25 in
    // place would make a later reader of the kept count emit the burst twice.
    EXPECT_EQ(0, e->GetKeptEmissionCount());
    e->ResetData();
    EXPECT_TRUE(e->enabled);
    EXPECT_EQ(0.0f, e->GetCycleClock());
    EXPECT_EQ(0, e->GetEmissionCount(0.125f));
}

TEST_F(UiParticleEmitterTest, ANonCyclingEmitterStopsAfterOneCycleACyclingOneStartsAgain) {
    UiParticleEmitter* once = make("Point", 1.0f, {{"emission_rate", "8"}, {"is_cycle", "false"}});
    UiParticleEmitter* loop = make("Point", 1.0f, {{"emission_rate", "8"}});
    // Clock values 0.125 to 1.0 emit one particle each, eight in total. The ninth frame reaches
    // 1.125, past the cycle, so it emits nothing and disables the emitter.
    EXPECT_EQ(8, emissions(once, 0.125f, 9).second);
    EXPECT_FALSE(once->enabled);
    EXPECT_EQ(0, emissions(once, 0.125f, 20).second);
    // Three periods of nine frames, each with eight emitting frames and one restart frame, make
    // 24.
    EXPECT_EQ(8 + 16, emissions(loop, 0.125f, 9 + 18).second);
    // "is_cycle" true enables again.
    EXPECT_TRUE(once->SetAttribute(hashFileName("is_cycle"), "true"));
    EXPECT_TRUE(once->enabled);
}

TEST_F(UiParticleEmitterTest, ClocksStayNumbersWhateverTheKeysSay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // No usable cycle: a continuous emitter never emits, its clock grows; a burst still fires.
    for (float cycle : {0.0f, -2.0f, nan}) {
        // With such a cycle the window's end is not a usable time, so even a rate of 100 yields
        // nothing. Four frames of 0.5 s must still leave the clock at 2.0, neither restarted nor
        // turned into NaN.
        UiParticleEmitter* e = make("Point", cycle, {{"emission_rate", "100"}});
        EXPECT_EQ(0, emissions(e, 0.5f, 4).second) << cycle;
        EXPECT_FLOAT_EQ(2.0f, e->GetCycleClock()) << cycle;
        UiParticleEmitter* burst = make("Point", cycle, {{"emission_rate", "7"}, {"force_emit", "true"}});
        EXPECT_EQ(7, burst->GetEmissionCount(0.5f)) << cycle;
        // The fraction divides elapsed time by the cycle, so an unusable cycle has to give 0
        // instead of NaN or infinity, which would spread into the values drawn at that fraction.
        EXPECT_EQ(0.0f, burst->CycleFraction());
    }
    struct Case {
        const char* rate;
        int expected;
        float remainder;  // only a fraction carries over
    } cases[] = {{"nan", 0, 0}, {"-50", 0, 0}, {"1e9", 65535, 0}, {"inf", 65535, 0}, {"65535.5", 65535, 0.5f}};
    for (const Case& c : cases) {
        UiParticleEmitter* e = make("Point", 3.0f, {{"emission_rate", c.rate}});
        // With dt = 1 the accumulated amount equals the rate, so the cases show the clamp to
        // 0..65535 directly. What exceeds the cap is dropped, not carried: 1e9 leaves a remainder
        // of 0, while 65535.5 keeps its 0.5.
        EXPECT_EQ(c.expected, e->GetEmissionCount(1.0f)) << c.rate;
        EXPECT_EQ(c.remainder, e->GetEmissionRemainder()) << c.rate;
        EXPECT_EQ(1.0f, e->GetCycleClock()) << c.rate;
    }
    UiParticleEmitter* e = make("Point", 3.0f);
    // A dt that is not finite is ignored before it reaches the clock. Once added, a NaN would stay
    // there, since every later sum with it is NaN as well.
    EXPECT_EQ(0, e->GetEmissionCount(nan));
    EXPECT_EQ(0, e->GetEmissionCount(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(0.0f, e->GetCycleClock());
    // A window made of numbers that are not numbers emits nothing.
    UiParticleEmitter* w = make("Point", 3.0f, {{"emitter_start_time", "nan"}});
    EXPECT_EQ(0, emissions(w, 0.5f, 8).second);
    // ToCount clamps before it converts, because casting a float outside the integer's range is
    // undefined behaviour in C++. Within the range it truncates, so 3.99 gives 3.
    EXPECT_EQ(65535, UiParticleEmitter::ToCount(1e30f));
    EXPECT_EQ(0, UiParticleEmitter::ToCount(-0.5f));
    EXPECT_EQ(3, UiParticleEmitter::ToCount(3.99f));
}

TEST_F(UiParticleEmitterTest, AnEmitterWithoutValuesGivesTheDefaultParticle) {
    system->SetScaleSpeed(2.0f);
    UiParticleEmitter* e = make("Point", 3.0f, {{"angle", "fixed:0"}, {"position", "5 6 7"}});
    UiParticle p;
    // The particle is dirtied first, as a reused one from a pool would be. InitParticle has to
    // overwrite these fields, or a new particle would inherit the state of the one that died.
    p.childIndex = 4;
    p.texRect.leftU = 0.5f;
    p.liveForever = true;
    e->InitParticle(&p);
    EXPECT_EQ(e, p.emitter);
    EXPECT_FALSE(p.liveForever);
    EXPECT_EQ(-1, p.childIndex);
    EXPECT_EQ(0.0f, p.texRect.leftU);
    EXPECT_EQ(e2d::Vec3(5, 6, 7), p.position);
    EXPECT_EQ(e2d::Vec3(60, 0, 0), p.direction);  // angle 0: exactly the direction, speed 30 x 2
    EXPECT_EQ(3.0f, p.timeToLive);
    EXPECT_EQ(3.0f, p.totalTimeToLive);
    EXPECT_EQ(64.0f, p.width);
    EXPECT_EQ(64.0f, p.height);
    EXPECT_EQ(64.0f, p.depth);
    EXPECT_EQ(1.0f, p.colour.r);
    EXPECT_EQ(1.0f, p.colour.a);

    EXPECT_TRUE(e->SetAttribute(hashFileName("use_all_size"), "true"));
    EXPECT_TRUE(e->SetAttribute(hashFileName("all_xyz"), "fixed:12"));
    // With use_all_size on, all_xyz decides the three sizes, so the width of 99 must have no
    // effect.
    EXPECT_TRUE(e->SetAttribute(hashFileName("width"), "fixed:99"));
    EXPECT_TRUE(e->SetAttribute(hashFileName("live_time"), "fixed:0.5"));
    EXPECT_TRUE(e->SetAttribute(hashFileName("live_forever"), "True"));
    e->InitParticle(&p);
    EXPECT_EQ(12.0f, p.width);
    EXPECT_EQ(12.0f, p.depth);
    EXPECT_EQ(0.5f, p.timeToLive);
    EXPECT_TRUE(p.liveForever);
}

TEST_F(UiParticleEmitterTest, TheSeededBoxParticleAfterSrand1) {
    UiParticleEmitter* e = make("Box", 3.0f, {{"size", "10 20 30"}});
    UiParticle p;
    // Seeding comes after the emitter is made and directly before InitParticle, so no other code
    // can use up a draw in between.
    std::srand(1);
    e->InitParticle(&p);
    // s = 2r - 1 per axis, times the half extents 5, 10, 15.
    EXPECT_NEAR(5 * (2 * r(0) - 1), p.position.x, 1e-5);
    EXPECT_NEAR(10 * (2 * r(1) - 1), p.position.y, 1e-5);
    EXPECT_NEAR(15 * (2 * r(2) - 1), p.position.z, 1e-5);
    EXPECT_NEAR(3.40188, p.position.x, 1e-4);
    EXPECT_NEAR(-2.11234, p.position.y, 1e-4);
    EXPECT_NEAR(8.49298, p.position.z, 1e-4);
    // Tilted from (1, 0, 0) by 20 x r4 degrees (15.9688), toward the side the fifth draw picked.
    const double tilt = 20 * r(3) * 0.017453;
    EXPECT_NEAR(30.0, p.direction.length(), 1e-4);
    EXPECT_NEAR(30 * std::cos(tilt), p.direction.x, 1e-3);
    EXPECT_NEAR(28.8424, p.direction.x, 1e-3);
    // The tilt's side is a turn around the direction, so only the combined length of y and z is
    // fixed by the angle. Comparing y and z separately would tie the test to how the side is
    // computed.
    EXPECT_NEAR(30 * std::sin(tilt), std::hypot(p.direction.y, p.direction.z), 1e-3);
    EXPECT_EQ(3.0f, p.timeToLive);
    EXPECT_EQ(64.0f, p.height);
    EXPECT_EQ(kRand1[5], std::rand());  // five draws, no more
}

// Each setting's draws per particle: after srand(1) and one InitParticle the next rand() is
// the sequence's entry at the number of draws made.
TEST_F(UiParticleEmitterTest, EachKindDrawsInItsOrderAndNoMore) {
    struct Case {
        const char* type;
        std::vector<std::pair<const char*, const char*>> keys;
        int draws;
    } cases[] = {
        {"Point", {}, 2},                                             // scaling draw + side of the tilt
        {"Point", {{"angle", "fixed:0"}}, 1},                          // no tilt: no side
        {"Point", {{"angle", "random:10,20"}}, 3},                     // the angle itself too
        {"Point", {{"start_color", "0 0 0 0"}}, 6},                    // four colour draws
        {"Point", {{"live_time", "random:1,2"}, {"velocity", "random:1,2"}}, 4},
        {"Point", {{"width", "random:1,2"}, {"height", "random:1,2"}, {"depth", "random:1,2"}}, 5},
        {"Point", {{"use_all_size", "true"}, {"all_xyz", "random:1,2"}, {"width", "random:1,2"}}, 3},
        {"Point", {{"velocity", "curve_linear:0 1|1 2"}, {"live_time", "fixed:2"}}, 2},
        {"Box", {{"size", "1 1 1"}}, 5},
        {"Circle", {}, 3},
        {"Circle", {{"circle_random", "false"}}, 2},
        {"Circle", {{"circle_auto_dir", "true"}}, 1},
        {"Line", {{"line_direction", "1 0 0"}}, 3},
        {"Line", {{"is_randomized", "false"}}, 2},
        {"Position", {{"position", "1 1 1"}, {"position", "2 2 2"}}, 3},
        {"Position", {}, 2},
        {"Position", {{"pos_random", "false"}, {"position", "1 1 1"}}, 2},
        {"Sphere", {}, 5},
        {"Sphere", {{"sphere_aotu_dir", "true"}}, 4},
        {"Sphere", {{"sphere_aotu_dir", "true"}, {"angle", "fixed:0"}}, 4},  // the deviation always draws
        {"Sphere", {{"sphere_aotu_dir", "true"}, {"angle", "random:1,2"}}, 5},
    };
    for (const Case& c : cases) {
        // Created directly, because make() takes an initializer list and these keys are in a
        // vector. Keys are applied in order, and a repeated one, such as the two positions, is set
        // twice.
        UiParticleEmitter* e = technique->CreateEmitter(c.type);
        for (const auto& kv : c.keys) ASSERT_TRUE(e->SetAttribute(hashFileName(kv.first), kv.second)) << kv.first;
        UiParticle p;
        std::srand(1);
        e->InitParticle(&p);
        // N draws use entries 0 to N - 1, so the next rand() returns entry N. A setting that draws
        // twice leaves 1681692777 as the next value. The table has ten entries, so a case may
        // expect at most nine draws.
        EXPECT_EQ(kRand1[c.draws], std::rand()) << c.type << " with " << c.keys.size() << " keys, expected "
                                                << c.draws << " draws";
    }
}

TEST_F(UiParticleEmitterTest, KeysAreReadBackInTheirTextForms) {
    UiParticleEmitter* e = make("Point", 3.0f);
    struct Case {
        const char* key;
        const char* value;
        const char* getKey;
        const char* expected;
    } cases[] = {
        {"cycle_time", "2", "cycle_time", "1.00 2.00"},  // the second number is 1, then sorted
        {"cycle_time", "0.5 0.25", "cycle_time", "0.25 0.50"},
        {"direction", "0 2 0", "direction", "0.00 1.00 0.00"},
        {"direction", "", "direction", "1.00 0.00 0.00"},
        {"position", "5", "position", "5.00 0.00 0.00"},
        {"position", "", "position", "1.00 0.00 0.00"},  // read over (1, 0, 0)
        {"emission_rate", "12.345", "emission_rate", "12.35"},
        {"start_color", "0 0.5", "start_color", "0.00 0.50 1.00 1.00"},
        {"emitter_color", "0.25", "end_color", "0.25 1.00 1.00 1.00"},
        {"emitter_color", "0.25", "start_color", "0.25 1.00 1.00 1.00"},
        {"force_emit", "yes", "force_emit", "false"},
        {"live_forever", "True", "live_forever", "true"},
        {"use_all_size", "TRUE", "use_all_size", "false"},
        {"name", "spark", "name", "spark"},
        {"emitted_name", "child", "emitted_name", "child"},
        {"live_time", "random:1.5,3", "live_time", "random:1.50,3.00"},
        {"angle", "curve_linear:0 1|1 2", "angle", "curve_linear:0.00 1.00|1.00 2.00|"},
        {"velocity", "5", "velocity", "fixed:0.00"},  // no kind word: a fixed 0
        {"emitter_start_time", "0.7", "cycle_time", "0.70 0.50"},  // not sorted
    };
    // One emitter serves all the rows, so their order matters. The last row reads an end of 0.50
    // because the earlier "0.5 0.25" row left it there; emitter_start_time replaces only the
    // start, without sorting.
    for (const Case& c : cases) {
        EXPECT_TRUE(e->SetAttribute(hashFileName(c.key), c.value)) << c.key;
        EXPECT_EQ(c.expected, get(e, c.getKey)) << c.key << " = " << c.value;
    }
    UiParticleEmitter* fresh = make("Point", 3.0f);
    EXPECT_EQ("fixed:3.00", get(fresh, "live_time"));
    EXPECT_EQ("fixed:20.00", get(fresh, "angle"));
    EXPECT_EQ("fixed:30.00", get(fresh, "velocity"));
    EXPECT_EQ("fixed:64.00", get(fresh, "all_xyz"));
    EXPECT_EQ("Point", get(fresh, "type"));
    EXPECT_EQ("true", get(fresh, "is_cycle"));
    // These give no value: the first three can be set but have no read form, "Name" fails because
    // reading compares the exact case, and "size" is not a key of a Point emitter.
    for (const char* unreadable : {"emitter_color", "emitter_start_time", "emitter_end_time", "Name", "size"})
        EXPECT_EQ("<none>", get(fresh, unreadable)) << unreadable;
    EXPECT_FALSE(fresh->SetAttribute(hashFileName("no_such_key"), "1"));
    // Keys arrive folded: a capitalised key sets the value.
    EXPECT_TRUE(fresh->SetAttribute(hashFileName("EMISSION_RATE"), "4"));
    EXPECT_EQ(4.0f, fresh->GetEmissionRate());
    // The direction's up stays at right angles to it.
    EXPECT_EQ(e2d::Vec3(0, 0, 1), e->GetUp());
    EXPECT_TRUE(fresh->SetAttribute(hashFileName("direction"), "0 2 0"));
    EXPECT_EQ(e2d::Vec3(0, 0, -1), fresh->GetUp());
    // A cut buffer is not terminated.
    char small[4];
    std::memset(small, 'x', sizeof(small));
    // The limit of 3 lets only "Poi" through. The fourth byte must still be 'x', which shows that
    // nothing is written past the given size.
    EXPECT_TRUE(fresh->GetAttribute("type", small, 3));
    EXPECT_EQ(0, std::memcmp(small, "Poix", 4));
}

TEST_F(UiParticleEmitterTest, DynamicValuesHandedOverAreKeptAndReplacedOnesDeleted) {
    UiParticleEmitter* e = make("Point", 3.0f);
    UiParticleDataManager* m = UiParticleDataManager::SharedParticleDataMgr();
    DynamicAttribute* v = m->CreateDynamicAttribute(DAT_FIXED);
    v->SetAttribute(hashFileName("value"), "7");
    // A true result means the emitter now owns the value and the test must not recycle it. On
    // false, as for the plain number emission_rate, ownership stays with the caller, who has to
    // hand it back.
    EXPECT_TRUE(e->SetDynAttrib(hashFileName("velocity"), v));
    EXPECT_EQ("fixed:7.00", get(e, "velocity"));
    DynamicAttribute* other = m->CreateDynamicAttribute(DAT_FIXED);
    EXPECT_FALSE(e->SetDynAttrib(hashFileName("emission_rate"), other));
    m->RecycleDynamicAttribute(other);
    // The count is taken after the refused value has gone back, so that value is available as a
    // spare. The first live_time uses it up. If the replaced value returned to the spares, the
    // count would end at its starting level instead of one below.
    const std::size_t spares = m->GetSpareDynamicAttributeCount();
    EXPECT_TRUE(e->SetAttribute(hashFileName("live_time"), "fixed:1"));
    EXPECT_TRUE(e->SetAttribute(hashFileName("live_time"), "fixed:2"));  // the first is deleted, not a spare
    EXPECT_EQ(spares - 1, m->GetSpareDynamicAttributeCount());
    technique->DestoryEmitter(e);  // its two values become spares
    // The values returned are velocity's 7 and the second live_time: (spares - 1) + 2 = spares +
    // 1.
    EXPECT_EQ(spares + 1, m->GetSpareDynamicAttributeCount());
}

TEST_F(UiParticleEmitterTest, ACopyTakesTheSettingsAndClonesTheValuesButNotTheClock) {
    UiParticleEmitter* a = make("Point", 3.0f, {{"name", "a"}, {"direction", "0 0 1"}, {"position", "1 2 3"},
                                                {"emission_rate", "4"}, {"cycle_time", "0.5 1.5"}, {"is_cycle", "false"},
                                                {"start_color", "0 0 0 0"}, {"emitted_name", "b"}, {"use_all_size", "true"},
                                                {"live_forever", "true"}, {"force_emit", "true"}, {"velocity", "random:1,2"}});
    // The clock lands at 1.0, inside the window from 0.5 to 1.5, so the source has a kept count, a
    // moved clock and a cleared enabled flag. Without this step the checks on those fields below
    // would pass even if the copy took them over.
    a->GetEmissionCount(1.0f);  // fires and disables itself
    UiParticleEmitter* b = make("Point", 3.0f);
    a->CopyAttributesTo(b);
    EXPECT_STREQ("a", b->GetName());
    EXPECT_EQ(e2d::Vec3(0, 0, 1), b->GetParticleDirection());
    EXPECT_EQ(a->GetUp(), b->GetUp());
    EXPECT_EQ(e2d::Vec3(1, 2, 3), b->GetPosition());
    EXPECT_EQ(4.0f, b->GetEmissionRate());
    EXPECT_EQ(0.5f, b->GetCycleStart());
    EXPECT_EQ(1.5f, b->GetCycleEnd());
    EXPECT_FALSE(b->IsCycle());
    EXPECT_EQ(0.0f, b->GetStartColour().r);
    EXPECT_STREQ("b", b->GetEmittedName());
    EXPECT_TRUE(b->IsUseAllSize());
    EXPECT_TRUE(b->IsLiveForever());
    EXPECT_TRUE(b->IsForceEmit());
    EXPECT_EQ("random:1.00,2.00", get(b, "velocity"));
    EXPECT_EQ("fixed:3.00", get(b, "live_time"));
    EXPECT_TRUE(b->enabled);  // not copied
    EXPECT_EQ(0, b->GetKeptEmissionCount());
    EXPECT_EQ(0.0f, b->GetCycleClock());
    EXPECT_EQ(UiParticle::PT_EMITTER, b->particleType);
}

TEST_F(UiParticleEmitterTest, TheWriterLeavesOutWhatEqualsTheDefaults) {
    UiParticleEmitter* plain = make("Point", 2.5f);
    // The name is written even when it is empty. The window from 0 to 2.5 matches the system's
    // cycle and is left out.
    EXPECT_EQ((std::vector<std::string>{"name="}), zvtest::savedKeys(plain));
    UiParticleEmitter* e = make("Box", 2.5f, {{"name", "e"}, {"direction", "0 1 0"}, {"position", "1 0 0"},
                                              {"cycle_time", "0 2"}, {"emission_rate", "10.000001"},
                                              {"force_emit", "true"}, {"emitted_name", "x"}, {"end_color", "1 0 1 1"},
                                              {"is_cycle", "false"}, {"live_time", "fixed:3"}, {"angle", "fixed:5"},
                                              {"width", "random:1,2"}, {"velocity", "fixed:30.000001"},
                                              {"size", "1 2 3"}, {"box_dir", "0 0 5"}});
    // The comparison with the defaults has a tolerance: 10.000001 and 30.000001 are distinct
    // floats from 10 and 30, yet neither is written. The expected list also fixes the order of the
    // keys, with the box's own size last.
    EXPECT_EQ((std::vector<std::string>{"name=e", "direction=0.00 1.00 0.00", "position=1.00 0.00 0.00",
                                        "cycle_time=0.00 2.00", "force_emit=true", "emitted_name=x",
                                        "end_color=1.00 0.00 1.00 1.00", "is_cycle=false", "dyn:angle:fixed",
                                        "dyn:width:random", "size=1.00 2.00 3.00"}),
              zvtest::savedKeys(e));
    EXPECT_TRUE(e->SetAttribute(hashFileName("use_all_size"), "true"));
    EXPECT_TRUE(e->SetAttribute(hashFileName("all_xyz"), "fixed:8"));
    const std::vector<std::string> all = zvtest::savedKeys(e);
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), "use_all_size=true"));
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), "dyn:all_xyz:fixed"));
    // The random width is still set on the emitter, but with use_all_size on the writer saves
    // all_xyz in its place.
    EXPECT_EQ(all.end(), std::find(all.begin(), all.end(), "dyn:width:random"));
}

TEST_F(UiParticleEmitterTest, ValuesAreDrawnAtTheSystemsCycleFraction) {
    system->SetCycleTotalTime(2.0f);
    UiParticleEmitter* e = emitter("Point", {{"live_time", "curve_linear:0 0|1 10"}});
    UiParticle p;
    // The curve runs from 0 at the cycle's start to 10 at its end, so a fraction of 0.25 gives a
    // life of 2.5. The fraction follows the system's elapsed time: GetEmissionCount is not called
    // here, so the emitter's own clock plays no part.
    system->update(0.5f);  // elapsed 0.5 of a 2 s cycle
    EXPECT_FLOAT_EQ(0.25f, e->CycleFraction());
    e->InitParticle(&p);
    EXPECT_FLOAT_EQ(2.5f, p.timeToLive);
    system->update(2.0f);  // elapsed 2.5: the fraction wraps to 0.25 again
    e->InitParticle(&p);
    EXPECT_FLOAT_EQ(2.5f, p.timeToLive);
}

TEST_F(UiParticleEmitterTest, AZeroDirectionGivesParticlesThatStandStill) {
    UiParticleEmitter* e = make("Point", 3.0f, {{"direction", "0 0 0"}});
    // Normalising a zero vector would divide by its length of 0, so it has to stay zero. The
    // default angle and speed still apply in InitParticle, and the result must be zero as well,
    // not NaN.
    EXPECT_EQ(e2d::Vec3(0, 0, 0), e->GetParticleDirection());
    EXPECT_EQ(e2d::Vec3(0, 0, 0), e->GetUp());
    UiParticle p;
    e->InitParticle(&p);
    EXPECT_EQ(e2d::Vec3(0, 0, 0), p.direction);
}

}  // namespace
