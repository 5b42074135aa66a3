/*
 * Checks where each emitter kind starts its particles, how its keys change that, and what it saves
 * and copies. Emitters come from the fixture's technique by type name, get their settings as
 * hashed keys with text values, and are then asked to fill fresh particle records. An emitter that
 * steps keeps its place from one record to the next, so the expected positions depend on how often
 * it was asked before. Tests that sample a range or count random picks seed rand first, and copies
 * are judged mostly by whether they save what their source saves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/FileNameHash.h"
#include "effects/particle/emitters/UiParticleBoxEmitter.h"
#include "effects/particle/emitters/UiParticleCircleEmitter.h"
#include "effects/particle/emitters/UiParticleLineEmitter.h"
#include "effects/particle/emitters/UiParticlePositionEmitter.h"
#include "effects/particle/emitters/UiParticleSphereEmitter.h"
#include "support/ParticleTechniqueFixture.h"

namespace {

using zvtest::attributeText;
using zvtest::savedKeys;

class UiParticleEmitterKindsTest : public zvtest::ParticleTechniqueFixture {
protected:
    template <class Kind>
    Kind* make(const char* type, std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
        Kind* e = dynamic_cast<Kind*>(emitter(type, keys));
        EXPECT_NE(nullptr, e) << type;
        return e;
    }
    // The starting positions of `n` particles.
    std::vector<e2d::Vec3> starts(UiParticleEmitter* e, int n) {
        std::vector<e2d::Vec3> out;
        for (int i = 0; i < n; ++i) {
            // A new record each time, so nothing carries over from the particle; the emitter's own
            // walk does go on, even from one starts() call to the next.
            UiParticle p;
            e->InitParticle(&p);
            out.push_back(p.position);
        }
        return out;
    }
};

void expectNear(const e2d::Vec3& expected, const e2d::Vec3& got, float tolerance, const std::string& what) {
    EXPECT_NEAR(expected.x, got.x, tolerance) << what;
    EXPECT_NEAR(expected.y, got.y, tolerance) << what;
    EXPECT_NEAR(expected.z, got.z, tolerance) << what;
}

TEST_F(UiParticleEmitterKindsTest, EveryKindIsMadeByItsTypeName) {
    for (const char* type : {"Point", "Box", "Circle", "Line", "Position", "Sphere", "circle", "BOX"}) {
        UiParticleEmitter* e = technique->CreateEmitter(type);
        ASSERT_NE(nullptr, e) << type;
        EXPECT_EQ(0, hashFileName(type) == hashFileName(e->GetTypeName()) ? 0 : 1) << type;
        EXPECT_EQ(technique, e->GetTechnique());
    }
    EXPECT_EQ(nullptr, technique->CreateEmitter("Cone"));
    // One for each of the eight names above; the failed "Cone" adds none.
    EXPECT_EQ(8u, technique->GetNumEmitter());
}

TEST_F(UiParticleEmitterKindsTest, APointEmitterStartsEveryParticleAtItsPosition) {
    UiParticleEmitter* e = emitter("Point", {{"position", "5 0 0"}});
    for (const e2d::Vec3& p : starts(e, 5)) EXPECT_EQ(e2d::Vec3(5, 0, 0), p);
}

TEST_F(UiParticleEmitterKindsTest, ABoxFillsItsExtentAroundTheEmitterPosition) {
    auto* box = make<UiParticleBoxEmitter>("Box", {{"size", "10 20 30"}});
    std::srand(7);
    e2d::Vec3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    for (const e2d::Vec3& p : starts(box, 2000)) {
        lo = e2d::Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = e2d::Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    EXPECT_GE(lo.x, -5.0f);
    EXPECT_LE(hi.x, 5.0f);
    EXPECT_GE(lo.y, -10.0f);
    EXPECT_LE(hi.y, 10.0f);
    EXPECT_GE(lo.z, -15.0f);
    EXPECT_LE(hi.z, 15.0f);
    // The outermost 0.1 of a side 10 long is 1% of it, so about 20 of 2000 even draws should fall
    // there.
    EXPECT_GT(hi.x, 4.9f);  // spread over the whole box, not a part of it
    EXPECT_LT(lo.z, -14.8f);

    EXPECT_TRUE(box->SetAttribute(hashFileName("box_dir"), "0 0 2"));
    EXPECT_EQ(e2d::Vec3(0, 0, 1), box->GetBoxDir());
    EXPECT_EQ(e2d::Vec3(0, 1, 0), box->GetBoxUp());
    EXPECT_TRUE(box->SetAttribute(hashFileName("box_dir"), "2 0 0"));  // depth along x now
    EXPECT_EQ(e2d::Vec3(0, 0, 1), box->GetBoxUp());
    // Ranges are half the sizes along the turned axes: depth 30 gives 15 along x, height 20 gives
    // 10 along the new up, z, and width 10 gives 5 along y.
    EXPECT_EQ(e2d::Vec3(15, 0, 0), box->GetZRange());
    EXPECT_EQ(e2d::Vec3(0, 0, 10), box->GetYRange());
    EXPECT_EQ(e2d::Vec3(0, 5, 0), box->GetXRange());
    auto* copy = make<UiParticleBoxEmitter>("Box");
    // The copy must carry the ranges worked out from size and direction, not just the direction.
    box->CopyAttributesTo(copy);
    EXPECT_EQ(box->GetBoxDir(), copy->GetBoxDir());
    EXPECT_EQ(box->GetZRange(), copy->GetZRange());

    EXPECT_TRUE(box->SetAttribute(hashFileName("box_height"), "4"));
    EXPECT_EQ("10.00 4.00 30.00", attributeText(box, "size"));
    // A box without a direction collapses onto the emitter position.
    auto* flat = make<UiParticleBoxEmitter>("Box", {{"size", "10 20 30"}, {"box_dir", "0 0 0"}, {"position", "1 2 3"}});
    for (const e2d::Vec3& p : starts(flat, 5)) EXPECT_EQ(e2d::Vec3(1, 2, 3), p);
}

TEST_F(UiParticleEmitterKindsTest, ASteppingCircleWalksItsQuarterPoints) {
    // The step is added before the particle is placed, so the first one starts at 90 degrees, not
    // at `circle_angle`.
    auto* c = make<UiParticleCircleEmitter>("Circle", {{"circle_random", "false"}, {"circle_step", "90"},
                                                       {"circle_angle", "0"}, {"circle_radius", "10"}});
    const std::vector<e2d::Vec3> got = starts(c, 5);
    // Angles 90, 180, 270, 360 (360 is not above 360 and stays), then 90 again; the degree
    // constant 0.017453 leaves 360 a hair short of a full turn.
    const e2d::Vec3 expected[] = {{0, 10, 0}, {-10, 0, 0}, {0, -10, 0}, {10, 0, 0}, {0, 10, 0}};
    // 360 x 0.017453 is 6.28308, about 0.000105 below a full turn; at radius 10 that puts the
    // fourth point 0.00105 off, just within the tolerance.
    for (int i = 0; i < 5; ++i) expectNear(expected[i], got[static_cast<std::size_t>(i)], 0.0011f, std::to_string(i));
    EXPECT_FLOAT_EQ(90.0f, c->GetCircleAngle());
    // The other planes.
    auto* xz = make<UiParticleCircleEmitter>("Circle", {{"circle_random", "false"}, {"circle_step", "90"}, {"axis_type", "1"}});
    expectNear(e2d::Vec3(0, 0, 32), starts(xz, 1)[0], 0.01f, "axis 1");
    auto* yz = make<UiParticleCircleEmitter>("Circle", {{"circle_random", "false"}, {"circle_step", "90"}, {"axis_type", "0"}});
    expectNear(e2d::Vec3(0, 0, 32), starts(yz, 1)[0], 0.01f, "axis 0");
    // At 90 degrees the planes of axis 0 and 1 both give +Z. A step of 360 shows the other axis
    // instead, y, which tells this plane from the xz one.
    auto* yz0 = make<UiParticleCircleEmitter>("Circle", {{"circle_random", "false"}, {"circle_step", "360"}, {"axis_type", "7"}});
    expectNear(e2d::Vec3(0, 32, 0), starts(yz0, 1)[0], 0.01f, "axis 7");
}

TEST_F(UiParticleEmitterKindsTest, ACircleTurnsOntoItsNormal) {
    // The normal is opposite to +Y, where every axis at right angles to Y would do for the half
    // turn; +X is the one used.
    auto* down = make<UiParticleCircleEmitter>("Circle", {{"circle_normal", "0 -1 0"}, {"circle_random", "false"},
                                                          {"circle_step", "90"}, {"axis_type", "1"}});
    const e2d::Quaternion q = down->GetOrientation();
    EXPECT_EQ(1.0f, q.x);  // half a turn about +X
    EXPECT_EQ(0.0f, q.w);
    expectNear(e2d::Vec3(0, 0, -32), starts(down, 1)[0], 0.01f, "(0, 0, 32) turned");
    auto* side = make<UiParticleCircleEmitter>("Circle", {{"circle_normal", "3 0 0"}, {"circle_random", "false"},
                                                          {"circle_step", "90"}, {"position", "0 0 5"}});
    // +Y onto +X: the local (0, 32, 0) lands on (32, 0, 0), plus the emitter position.
    expectNear(e2d::Vec3(32, 0, 5), starts(side, 1)[0], 0.01f, "onto x");
    EXPECT_EQ(e2d::Vec3(3, 0, 0), side->GetNormal());  // kept as given
    // No direction to turn to, so the orientation stays the identity.
    auto* none = make<UiParticleCircleEmitter>("Circle", {{"circle_normal", "0 0 0"}});
    EXPECT_EQ(0.0f, none->GetOrientation().x);
    EXPECT_EQ(1.0f, none->GetOrientation().w);

    // With auto direction the particle flies outward, at the velocity.
    auto* out = make<UiParticleCircleEmitter>("Circle", {{"circle_random", "false"}, {"circle_step", "90"},
                                                         {"circle_auto_dir", "true"}, {"circle_normal", "1 0 0"}});
    UiParticle p;
    out->InitParticle(&p);
    // At 90 degrees outward is +Y in the circle's own plane; the normal turns it onto +X, and the
    // default velocity of 30 scales it.
    expectNear(e2d::Vec3(30, 0, 0), p.direction, 0.01f, "outward");

    EXPECT_EQ(32.0f, make<UiParticleCircleEmitter>("Circle")->GetXRadius());
    // One key sets both radii. They are saved and read under their own keys, so "circle_radius"
    // has no text to give back.
    auto* radii = make<UiParticleCircleEmitter>("Circle", {{"circle_radius", "5"}});
    EXPECT_EQ(5.0f, radii->GetXRadius());
    EXPECT_EQ(5.0f, radii->GetZRadius());
    EXPECT_EQ((std::vector<std::string>{"name=", "circle_x_radius=5.00", "circle_z_radius=5.00"}), savedKeys(radii));
    EXPECT_EQ("<none>", attributeText(radii, "circle_radius"));
}

TEST_F(UiParticleEmitterKindsTest, ALineStepsToItsEndAndStartsOver) {
    // The walk takes half the unit line per particle. The step comes before the placing, so it
    // gives 0.5 and 1.0 and starts over without ever using the start point itself.
    auto* line = make<UiParticleLineEmitter>("Line", {{"line_direction", "1 0 0"}, {"is_randomized", "false"}});
    std::vector<float> xs;
    for (const e2d::Vec3& p : starts(line, 6)) xs.push_back(p.x);
    EXPECT_EQ((std::vector<float>{0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f}), xs);

    auto* random = make<UiParticleLineEmitter>("Line", {{"start_point", "1 1 1"}, {"line_direction", "2 0 0"}});
    std::srand(3);
    for (const e2d::Vec3& p : starts(random, 500)) {
        EXPECT_GE(p.x, 1.0f);
        EXPECT_LT(p.x, 3.0f);  // up to, never at, the end
        EXPECT_EQ(1.0f, p.y);
    }
    // A line without direction has no length to step or draw along; both modes must then settle on
    // the start point.
    for (const char* randomized : {"true", "false"}) {
        auto* zero = make<UiParticleLineEmitter>("Line", {{"start_point", "4 5 6"}, {"is_randomized", randomized}});
        for (const e2d::Vec3& p : starts(zero, 3)) EXPECT_EQ(e2d::Vec3(4, 5, 6), p) << randomized;
    }
    // Numbers missing from the text keep the current ones; the end follows.
    EXPECT_TRUE(random->SetAttribute(hashFileName("start_point"), "7"));
    EXPECT_EQ(e2d::Vec3(7, 1, 1), random->GetStart());
    EXPECT_EQ(e2d::Vec3(9, 1, 1), random->GetEnd());
    EXPECT_EQ((std::vector<std::string>{"name=", "start_point=7.00 1.00 1.00", "line_direction=2.00 0.00 0.00"}),
              savedKeys(random));
    auto* copy = make<UiParticleLineEmitter>("Line");
    line->CopyAttributesTo(copy);
    EXPECT_EQ(savedKeys(line), savedKeys(copy));
    // `line` has already walked six steps, but a copy begins its own walk at the start.
    EXPECT_EQ(copy->GetStart(), copy->GetCurrentPoint());
}

TEST_F(UiParticleEmitterKindsTest, APositionEmitterUsesItsListInOrderOrAtRandom) {
    // Each "position" key appends an entry for this kind rather than moving the emitter, so the
    // order of the keys is the order of the walk.
    auto* list = make<UiParticlePositionEmitter>("Position", {{"pos_random", "false"}, {"position", "1 0 0"},
                                                              {"position", "0 2 0"}, {"position", "0 0 3"}});
    const std::vector<e2d::Vec3> got = starts(list, 5);
    EXPECT_EQ((std::vector<e2d::Vec3>{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 0}, {0, 2, 0}}), got);

    auto* empty = make<UiParticlePositionEmitter>("Position");
    UiParticle p;
    p.position = e2d::Vec3(9, 9, 9);
    empty->InitParticle(&p);
    // With no entries there is nothing to start from, and the record keeps what it held.
    EXPECT_EQ(e2d::Vec3(9, 9, 9), p.position);

    // The empty piece between the two bars adds no entry, so the four pieces give three positions.
    auto* random = make<UiParticlePositionEmitter>("Position", {{"position_list", "1 2 3|4 5||6"}});
    // Numbers missing from a piece keep those of the piece before.
    EXPECT_EQ((std::vector<e2d::Vec3>{{1, 2, 3}, {4, 5, 3}, {6, 5, 3}}), random->GetPositions());
    EXPECT_EQ("1.00 2.00 3.00|4.00 5.00 3.00|6.00 5.00 3.00|", attributeText(random, "position_list"));
    int seen[3] = {0, 0, 0};
    std::srand(5);
    // The x of 1, 4 or 6 tells which entry was picked; an even choice gives about 100 of each.
    for (const e2d::Vec3& q : starts(random, 300)) seen[q.x == 1 ? 0 : q.x == 4 ? 1 : 2]++;
    EXPECT_GT(seen[0], 50);
    EXPECT_GT(seen[1], 50);
    EXPECT_GT(seen[2], 50);
    // Reading a list back accepts what it writes; a long piece is cut to 127 characters.
    auto* again = make<UiParticlePositionEmitter>("Position", {{"position_list", attributeText(random, "position_list").c_str()}});
    EXPECT_EQ(random->GetPositions(), again->GetPositions());
    const std::string longPiece = "1 1 " + std::string(200, '9');
    EXPECT_TRUE(again->SetAttribute(hashFileName("position_list"), longPiece.c_str()));
    // A new list replaces the three entries held before, with the walk at index 0.
    ASSERT_EQ(1u, again->GetPositions().size());
    EXPECT_EQ(1.0f, again->GetPositions()[0].x);
    EXPECT_EQ(0u, again->GetNextIndex());
}

TEST_F(UiParticleEmitterKindsTest, APositionEmitterOffTheOriginWritesAPositionThatReadsBackAsAnEntry) {
    auto* e = make<UiParticlePositionEmitter>("Position", {{"pos_random", "false"}, {"position", "1 1 1"}});
    e->SetPosition(e2d::Vec3(5, 0, 0));
    const std::vector<std::string> saved = savedKeys(e);
    // The first "position" is the emitter's own and the second is an entry, which is why reading
    // them back below gives two entries.
    EXPECT_EQ((std::vector<std::string>{"name=", "position=5.00 0.00 0.00", "pos_random=false", "position=1.00 1.00 1.00"}), saved);
    EXPECT_EQ("5.00 0.00 0.00", attributeText(e, "position"));  // the base's key when read
    auto* back = make<UiParticlePositionEmitter>("Position");
    for (const std::string& kv : saved) {
        const std::size_t eq = kv.find('=');
        back->SetAttribute(hashFileName(kv.substr(0, eq).c_str()), kv.substr(eq + 1).c_str());
    }
    EXPECT_EQ(2u, back->GetPositions().size());
    // A copy takes the list; its walk goes on from where it stood, within the new list.
    auto* copy = make<UiParticlePositionEmitter>("Position", {{"pos_random", "false"}, {"position_list", "1 0 0|2 0 0|3 0 0"}});
    // Leaves the walk at the third entry, past the end of the one-entry list about to be copied
    // in.
    starts(copy, 2);
    e->CopyAttributesTo(copy);
    EXPECT_EQ(1u, copy->GetPositions().size());
    // The emitter position comes along with the copy and is added to the entry: (5, 0, 0) + (1, 1,
    // 1).
    EXPECT_EQ(e2d::Vec3(6, 1, 1), starts(copy, 1)[0]);
}

TEST_F(UiParticleEmitterKindsTest, ASphereStartsParticlesOnItsSurface) {
    auto* s = make<UiParticleSphereEmitter>("Sphere", {{"sphere_radius", "10"}, {"position", "1 2 3"}});
    EXPECT_EQ(10.0f, s->GetRadius());
    EXPECT_FALSE(s->IsAutoDirection());
    std::srand(11);
    for (const e2d::Vec3& p : starts(s, 200)) EXPECT_NEAR(10.0f, (p - e2d::Vec3(1, 2, 3)).length(), 1e-4f);
    EXPECT_TRUE(s->SetAttribute(hashFileName("sphere_aotu_dir"), "true"));
    // With an angle of 0 the direction is not spread, so it can be compared with the exact outward
    // one.
    EXPECT_TRUE(s->SetAttribute(hashFileName("angle"), "fixed:0"));
    for (int i = 0; i < 20; ++i) {
        UiParticle p;
        s->InitParticle(&p);
        expectNear(s->GetLastUnitVector() * 30.0f, p.direction, 1e-3f, "straight out");
    }
    EXPECT_EQ((std::vector<std::string>{"name=", "position=1.00 2.00 3.00", "dyn:angle:fixed", "sphere_radius=10.00",
                                        "sphere_aotu_dir=true"}),
              savedKeys(s));
}

TEST_F(UiParticleEmitterKindsTest, ACopyOfEachKindWritesWhatItsSourceWrites) {
    struct Case {
        const char* type;
        std::vector<std::pair<const char*, const char*>> keys;
    } cases[] = {
        {"Point", {{"emission_rate", "3"}}},
        {"Box", {{"size", "1 2 3"}, {"box_dir", "0 1 0"}}},
        {"Circle", {{"circle_random", "false"}, {"circle_step", "5"}, {"circle_angle", "7"}, {"circle_normal", "1 1 0"},
                    {"circle_x_radius", "2"}, {"circle_z_radius", "3"}, {"circle_auto_dir", "true"}, {"axis_type", "1"}}},
        {"Line", {{"start_point", "1 2 3"}, {"line_direction", "0 0 4"}, {"is_randomized", "false"}, {"increment", "0.25"}}},
        {"Position", {{"pos_random", "false"}, {"position", "1 2 3"}, {"position", "4 5 6"}}},
        {"Sphere", {{"sphere_radius", "3"}, {"sphere_aotu_dir", "true"}}},
    };
    for (const Case& c : cases) {
        UiParticleEmitter* source = technique->CreateEmitter(c.type);
        for (const auto& kv : c.keys) ASSERT_TRUE(source->SetAttribute(hashFileName(kv.first), kv.second)) << kv.first;
        UiParticleEmitter* copy = technique->CreateEmitter(c.type);
        source->CopyAttributesTo(copy);
        const std::vector<std::string> written = savedKeys(source);
        EXPECT_EQ(written, savedKeys(copy)) << c.type;
        // Holds as long as each value in the table differs from its default, since defaults are
        // not written, and no key is saved as two, as circle_radius would be.
        EXPECT_EQ(1u + c.keys.size(), written.size()) << c.type;  // "name", then one element per key
    }
}

}  // namespace
