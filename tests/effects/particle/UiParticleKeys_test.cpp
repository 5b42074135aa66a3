#include "effects/particle/UiParticleKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/FileNameHash.h"

namespace {

struct Key {
    const char* name;
    uint32_t hash;
};
#define UI_PARTICLE_KEY_ROW(key) {#key, UiParticleKey::key},
const Key kKeys[] = {UI_PARTICLE_KEYS(UI_PARTICLE_KEY_ROW)};
#undef UI_PARTICLE_KEY_ROW

// The constants are compile-time values, usable as case labels.
static_assert(UiParticleKey::cycle_total_time == 0xAF6D4BEFu, "cycle_total_time");
static_assert(UiParticleKeyHash("Circle") == UiParticleKeyHash("circle"), "letters fold");

TEST(UiParticleKeys, EveryKeyIsItsNameHash) {
    for (const Key& k : kKeys) {
        EXPECT_EQ(k.hash, hashFileName(k.name)) << k.name;
        std::string upper = k.name;
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        EXPECT_EQ(k.hash, hashFileName(upper.c_str())) << upper;
    }
}

TEST(UiParticleKeys, KnownHashes) {
    struct Case {
        const char* name;
        uint32_t hash;
    } cases[] = {
        {"name", 0x1245B642},          {"affect_start", 0xA69B3131},     {"affect_end", 0xAB89585F},
        {"ribbon_width", 0x919CB62B},  {"cycle_total_time", 0xAF6D4BEF}, {"particle_quota", 0xD6AD9FD4},
        {"texture_name", 0xF3877049},  {"uilayer_empty_ps", 0x2DBA1CF0}, {"Circle", 0xBF2F1CE7},
        {"circle", 0xBF2F1CE7},        {"Billboard", 0xCA449BE8},        {"", 0x7FED7FED},
        {"abc", 0xD839C6EA},           {"ABC", 0xD839C6EA},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiParticleKeyHash(c.name), c.hash) << c.name;
        EXPECT_EQ(hashFileName(c.name), c.hash) << c.name;
    }
    EXPECT_EQ(UiParticleKey::name, 0x1245B642u);
    EXPECT_EQ(UiParticleKey::particle_quota, 0xD6AD9FD4u);
    EXPECT_EQ(UiParticleKey::texture_name, 0xF3877049u);
    EXPECT_EQ(UiParticleKeyHash(nullptr), hashFileName(nullptr));
    // Bytes above 0x7F take part unfolded.
    EXPECT_EQ(UiParticleKeyHash("\xC3\x84x"), hashFileName("\xC3\x84x"));
}

TEST(UiParticleKeys, NoTwoNamesShareAHash) {
    std::map<uint32_t, std::string> seen;
    for (const Key& k : kKeys) {
        auto it = seen.emplace(k.hash, k.name);
        EXPECT_TRUE(it.second) << k.name << " and " << it.first->second;
    }
    // The kind words of the dynamic values' text form meet no key.
    for (const char* w : {"fixed", "random", "curve_linear", "curve_spline"}) {
        auto it = seen.find(hashFileName(w));
        EXPECT_TRUE(it == seen.end()) << w << " meets " << it->second;
    }
    // The type names share one map of factories per kind: no two of them meet. (They may meet
    // a key, "Position" does: keys and type names are never looked up together.)
    std::map<uint32_t, std::string> types;
    for (const char* t : {"Circle", "Box", "Point", "Line", "Position", "Sphere", "Colour", "LinearForce",
                          "Randomiser", "Rotation", "Scale", "TextureAnimator", "PathFollower", "Elasticity",
                          "Deflector", "Vortex", "Suction", "RibbonTrail", "Billboard", "Entity", "EmittedPS"}) {
        EXPECT_TRUE(types.emplace(hashFileName(t), t).second) << t;
    }
}

}  // namespace
