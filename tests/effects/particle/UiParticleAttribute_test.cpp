/*
 * Checks the one-line text form of dynamic values in both directions, how an object takes such
 * values by key and saves them as XML, and the defaults and copy rules of a particle record.
 * Parsed values come from the shared manager, so a test must give each one back or pass it to an
 * owner. Sample joins the pieces: setting its velocity parses text into a value it owns, reading
 * it writes that value as text, and saving passes it to the element writers. The last two tests
 * need no manager.
 */
#include "effects/particle/UiParticleAttribute.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/FileNameHash.h"
#include "effects/particle/DynamicAttribute.h"
#include "effects/particle/UiParticle.h"
#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/UiParticleKeys.h"
#include "support/ParticleFixture.h"

namespace {

using e2d::Vec2;
using Text = ZorvStackStringT<char, 1024>;

class UiParticleAttributeTest : public zvtest::ParticleFixture {
protected:
    UiParticleDataManager* manager() { return UiParticleDataManager::SharedParticleDataMgr(); }
    void give(DynamicAttribute* v) { manager()->RecycleDynamicAttribute(v); }
};

// An object with one dynamic key, "velocity", and one plain key, "name".
class Sample : public UiParticleAttribute {
public:
    // The spares take null without effect, so an object that never got a velocity needs no check.
    ~Sample() override { UiParticleDataManager::SharedParticleDataMgr()->RecycleDynamicAttribute(velocity); }
    // Keys arrive as hashes that ignore case, so "Velocity" reaches the velocity case. True means
    // the key is known, not that the text was well formed: an unreadable velocity still becomes a
    // fixed 0.
    bool SetAttribute(unsigned key, const char* value) override {
        switch (key) {
            case UiParticleKey::name:
                name = value ? value : "";
                return true;
            case UiParticleKey::velocity:
                SetDynVelocity(ParseDynamicAttribute(value));
                return true;
            default:
                return false;
        }
    }
    bool GetAttribute(const char* key, char* buffer, std::size_t length) override {
        if (std::strcmp(key, "name") == 0) return WriteAttributeText(buffer, length, name.c_str());
        if (std::strcmp(key, "velocity") == 0) {
            Text text;
            GetDynamicAttribute(velocity, text, 30.0f);
            return WriteAttributeText(buffer, length, text.c_str());
        }
        return false;
    }
    // The answer settles ownership: true means the object has taken the value, false leaves it
    // with the caller, which AdoptDynAttrib then returns to the spares.
    bool SetDynAttrib(unsigned key, DynamicAttribute* value) override {
        if (key != UiParticleKey::velocity) return false;
        SetDynVelocity(value);
        return true;
    }
    void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) override {
        SaveKeyElement(document, element, "name", name.c_str());
        if (velocity && !velocity->IsFixed(30.0f)) SaveDynElement(document, element, "velocity", velocity);
    }
    // Takes ownership of the new value and deletes the old one instead of recycling it, so
    // replacing a velocity leaves the spare count alone.
    void SetDynVelocity(DynamicAttribute* value) {
        delete velocity;
        velocity = value;
    }
    std::string name;
    DynamicAttribute* velocity = nullptr;
};

// Missing numbers read as 0, "random" without a comma leaves both ends at 0, and a third number is
// ignored. A word that is not exactly a known kind, apart from case, gives a fixed 0, as "fixed
// :3" does because of its space. Curve points are sorted by x, so "1 10|0 0|" yields (0, 0) first,
// and the closing bar adds no point.
TEST_F(UiParticleAttributeTest, OneLineTextsRead) {
    struct Case {
        const char* text;
        uint32_t kind;
        float value, min, max;
        uint32_t interpolation;
        std::vector<Vec2> points;
    } cases[] = {
        {"fixed:2.5", DAT_FIXED, 2.5f, 0, 0, IT_LINEAR, {}},
        {"FIXED:-1", DAT_FIXED, -1, 0, 0, IT_LINEAR, {}},
        {"fixed:", DAT_FIXED, 0, 0, 0, IT_LINEAR, {}},
        {"random:1.5,3", DAT_RANDOM, 0, 1.5f, 3, IT_LINEAR, {}},
        {"random:2", DAT_RANDOM, 0, 0, 0, IT_LINEAR, {}},
        {"random:,4", DAT_RANDOM, 0, 0, 4, IT_LINEAR, {}},
        {"random:1,2,3", DAT_RANDOM, 0, 1, 2, IT_LINEAR, {}},
        {"curve_linear:0 0|1 10", DAT_CURVED, 0, 0, 0, IT_LINEAR, {Vec2(0, 0), Vec2(1, 10)}},
        {"curve_spline:1 10|0 0|", DAT_CURVED, 0, 0, 0, IT_SPLINE, {Vec2(0, 0), Vec2(1, 10)}},
        {"curve_spline:", DAT_CURVED, 0, 0, 0, IT_SPLINE, {}},
        {"5", DAT_FIXED, 0, 0, 0, IT_LINEAR, {}},
        {"", DAT_FIXED, 0, 0, 0, IT_LINEAR, {}},
        {"curved:0 0", DAT_FIXED, 0, 0, 0, IT_LINEAR, {}},
        {":3", DAT_FIXED, 0, 0, 0, IT_LINEAR, {}},
        {"fixed :3", DAT_FIXED, 0, 0, 0, IT_LINEAR, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DynamicAttribute* v = UiParticleAttribute::ParseDynamicAttribute(c.text);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetType(), c.kind);
        // Values come from the spares: only the numbers of their kind are reset.
        if (c.kind == DAT_FIXED) {
            EXPECT_EQ(v->GetFixedValue(), c.value);
        } else if (c.kind == DAT_RANDOM) {
            EXPECT_EQ(v->GetMin(), c.min);
            EXPECT_EQ(v->GetMax(), c.max);
        } else {
            EXPECT_EQ(v->GetInterpolationType(), c.interpolation);
            EXPECT_EQ(v->GetControlPoints(), c.points);
        }
        // The next row then parses into this same object, so a number left over from this row
        // would show there.
        give(v);
    }
    DynamicAttribute* none = UiParticleAttribute::ParseDynamicAttribute(nullptr);
    EXPECT_EQ(none->GetType(), DAT_FIXED);
    give(none);

    // A kind word longer than 63 characters is not a kind word; a min text is read from its
    // first 63 characters.
    const std::string longWord = std::string(64, 'f') + ":1";
    DynamicAttribute* w = UiParticleAttribute::ParseDynamicAttribute(longWord.c_str());
    EXPECT_EQ(w->GetType(), DAT_FIXED);
    EXPECT_EQ(w->GetFixedValue(), 0);
    give(w);
    // The 63 spaces use up all that is kept for the minimum, so the 7 in 64th place is lost and it
    // reads as 0; the maximum is taken from after the comma and stays 2.
    const std::string longMin = "random:" + std::string(63, ' ') + "7,2";
    DynamicAttribute* m = UiParticleAttribute::ParseDynamicAttribute(longMin.c_str());
    EXPECT_EQ(m->GetMin(), 0.0f);
    EXPECT_EQ(m->GetMax(), 2.0f);
    give(m);
}

TEST_F(UiParticleAttributeTest, OneLineTextsWrittenAndReadBack) {
    // Each text is already in written form, with two decimals and a bar after each point. Since
    // "curve_linear:" follows a spline on reused objects, a parser that kept the old interpolation
    // would fail here.
    const char* texts[] = {"fixed:3.00", "random:0.50,1.25", "random:-2.00,-2.00", "curve_linear:0.00 0.00|1.00 10.00|",
                           "curve_spline:0.00 1.00|0.50 2.00|1.00 -3.00|", "curve_linear:", "curve_spline:"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        DynamicAttribute* v = UiParticleAttribute::ParseDynamicAttribute(t);
        // Filled beforehand, so the comparison also shows that the writer replaces old text
        // instead of adding to it.
        Text out("stale");
        UiParticleAttribute::GetDynamicAttribute(v, out, 0.0f);
        EXPECT_STREQ(out.c_str(), t);
        DynamicAttribute* back = UiParticleAttribute::ParseDynamicAttribute(out.c_str());
        EXPECT_EQ(back->GetType(), v->GetType());
        EXPECT_EQ(back->GetInterpolationType(), v->GetInterpolationType());
        EXPECT_EQ(back->GetControlPoints(), v->GetControlPoints());
        give(v);
        give(back);
    }
    // Numbers come back as precise as their two decimals.
    DynamicAttribute* precise = UiParticleAttribute::ParseDynamicAttribute("random:0.123,9.876");
    Text out;
    UiParticleAttribute::GetDynamicAttribute(precise, out, 0.0f);
    EXPECT_STREQ(out.c_str(), "random:0.12,9.88");
    give(precise);

    UiParticleAttribute::GetDynamicAttribute(nullptr, out, 30.0f);
    EXPECT_STREQ(out.c_str(), "fixed:30.00");
    DynamicAttribute none(DAT_NONE);
    UiParticleAttribute::GetDynamicAttribute(&none, out, 30.0f);
    EXPECT_STREQ(out.c_str(), "");

    // A long curve is written whole.
    DynamicAttribute* many = manager()->CreateDynamicAttribute(DAT_CURVED);
    std::string list;
    // Ascending x keeps the order through sorting, and whole numbers lose nothing at two decimals,
    // so the points can be compared exactly. The text comes to about 4,700 characters, far beyond
    // the 1024 in the type of `out`.
    for (int i = 0; i < 400; ++i) list += std::to_string(i) + " " + std::to_string(i % 7) + "|";
    many->SetAttribute(UiParticleKey::point_list, list.c_str());
    UiParticleAttribute::GetDynamicAttribute(many, out, 0.0f);
    DynamicAttribute* manyBack = UiParticleAttribute::ParseDynamicAttribute(out.c_str());
    EXPECT_GT(out.length(), 4096u);
    EXPECT_EQ(manyBack->GetControlPoints(), many->GetControlPoints());
    give(many);
    give(manyBack);
}

TEST_F(UiParticleAttributeTest, ObjectsTakeTheTextAndTheDynForms) {
    Sample s;
    EXPECT_TRUE(s.SetAttribute(hashFileName("Velocity"), "random:10,20"));
    char buffer[64] = {};
    // One byte is held back and the buffer starts zeroed, because a text that fills the given
    // length gets no terminator.
    EXPECT_TRUE(s.GetAttribute("velocity", buffer, sizeof(buffer) - 1));
    EXPECT_STREQ(buffer, "random:10.00,20.00");
    EXPECT_FALSE(s.SetAttribute(hashFileName("speed"), "1"));

    // The "dyn" form: a value the object knows the key of is kept; another goes back to the
    // spares.
    const std::size_t spares = manager()->GetSpareDynamicAttributeCount();
    // The count of spares + 1 below holds only with no spares at this point; otherwise this create
    // and the next would use them up.
    DynamicAttribute* kept = manager()->CreateDynamicAttribute(DAT_FIXED);
    kept->SetAttribute(UiParticleKey::value, "5");
    s.AdoptDynAttrib(UiParticleKey::velocity, kept);
    EXPECT_EQ(s.velocity, kept);
    DynamicAttribute* refused = manager()->CreateDynamicAttribute(DAT_FIXED);
    s.AdoptDynAttrib(UiParticleKey::angle, refused);
    EXPECT_EQ(manager()->GetSpareDynamicAttributeCount(), spares + 1);
    // Spares are handed out last first, so getting the refused pointer back proves that it was
    // recycled, not deleted.
    EXPECT_EQ(manager()->CreateDynamicAttribute(DAT_RANDOM), refused);
    delete refused;
    s.AdoptDynAttrib(UiParticleKey::velocity, nullptr);  // nothing
    EXPECT_EQ(s.velocity, kept);

    // Without a value the text answers the default.
    Sample empty;
    empty.GetAttribute("velocity", buffer, sizeof(buffer) - 1);
    EXPECT_STREQ(buffer, "fixed:30.00");
}

TEST_F(UiParticleAttributeTest, SavedAsKeyAndDynElements) {
    Sample s;
    s.SetAttribute(UiParticleKey::name, "spark");
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* emitter = doc.NewElement("Emitter");
    doc.InsertEndChild(emitter);
    // Each save appends to the same element, so three saves leave three names; only the third also
    // has a velocity to write.
    s.SaveScript(&doc, emitter);
    s.SetAttribute(UiParticleKey::velocity, "fixed:30");  // at the default: not written
    s.SaveScript(&doc, emitter);
    s.SetAttribute(UiParticleKey::velocity, "curve_linear:0 10|1 50");
    s.SaveScript(&doc, emitter);
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    EXPECT_STREQ(printer.CStr(),
                 "<Emitter><name>spark</name><name>spark</name><name>spark</name>"
                 "<dyn type=\"velocity\" dyn_type=\"curve_linear\"><points>0.00 10.00</points>"
                 "<points>1.00 50.00</points></dyn></Emitter>");
    // No element can be made without a document; the check of the last child shows that no "a" was
    // added.
    EXPECT_EQ(UiParticleAttribute::SaveKeyElement(nullptr, emitter, "a", "b"), nullptr);
    UiParticleAttribute::SaveDynElement(&doc, emitter, "x", nullptr);
    EXPECT_EQ(emitter->LastChildElement()->Name(), std::string("dyn"));
}

TEST(UiParticleAttribute, WriteAttributeTextCutsLikeAFixedField) {
    char buffer[8];
    std::memset(buffer, 'X', sizeof(buffer));
    // A text longer than the field fills it without a terminator: 4 characters go in and the X in
    // fifth place stays.
    EXPECT_TRUE(UiParticleAttribute::WriteAttributeText(buffer, 4, "abcdef"));
    EXPECT_EQ(std::string(buffer, 8), "abcdXXXX");
    EXPECT_TRUE(UiParticleAttribute::WriteAttributeText(buffer, 8, "ab"));
    EXPECT_STREQ(buffer, "ab");
    EXPECT_TRUE(UiParticleAttribute::WriteAttributeText(buffer, 8, nullptr));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(UiParticleAttribute::WriteAttributeText(nullptr, 8, "ab"));
}

TEST(UiParticle, NewRecordAndCopy) {
    UiParticle p;
    EXPECT_EQ(p.particleType, UiParticle::PT_VISUAL);
    EXPECT_EQ(p.position, e2d::Vec3(0, 0, 0));
    EXPECT_EQ(p.direction, e2d::Vec3(0, 0, 0));
    EXPECT_EQ(p.timeToLive, 10.0f);
    EXPECT_EQ(p.totalTimeToLive, 10.0f);
    EXPECT_FALSE(p.liveForever);
    EXPECT_EQ(p.rotation, 0.0f);
    EXPECT_EQ(p.colour.a, 0.0f);
    EXPECT_TRUE(p.enabled);
    EXPECT_EQ(p.width + p.height + p.depth, 0.0f);
    EXPECT_EQ(p.emitter, nullptr);
    EXPECT_EQ(p.texRect.leftU, 0.0f);
    EXPECT_EQ(p.texRect.topV, 0.0f);
    EXPECT_EQ(p.texRect.rightU, 1.0f);
    EXPECT_EQ(p.texRect.bottomV, 1.0f);
    EXPECT_EQ(p.childIndex, -1);
    EXPECT_EQ(p.texFrame, -1);
    p.SetEnabled(false);
    EXPECT_FALSE(p.enabled);

    // Differs from the defaults in the fields compared below, so a copied field can be told from
    // an untouched one.
    UiParticle source;
    source.particleType = UiParticle::PT_EMITTER;
    source.position = {1, 2, 3};
    source.direction = {4, 5, 6};
    source.timeToLive = 1.5f;
    source.totalTimeToLive = 2.5f;
    source.colour = e2d::Color4F(0.1f, 0.2f, 0.3f, 0.4f);
    // Only stored and compared, never followed, so any non-null address will do.
    source.emitter = reinterpret_cast<UiParticleEmitter*>(&source);
    source.rotation = 45;
    source.liveForever = true;
    source.enabled = false;
    source.width = source.height = source.depth = 64;
    source.texRect.rightU = 0.5f;
    source.childIndex = 3;
    source.texFrame = 2;

    UiParticle target;
    // 7 is neither the default 0 nor the source's 64, so finding it unchanged rules out both a
    // copy and a reset.
    target.width = 7;
    source.CopyAttributesTo(&target);
    EXPECT_EQ(target.particleType, UiParticle::PT_EMITTER);
    EXPECT_EQ(target.position, source.position);
    EXPECT_EQ(target.direction, source.direction);
    EXPECT_EQ(target.timeToLive, 1.5f);
    EXPECT_EQ(target.totalTimeToLive, 2.5f);
    EXPECT_EQ(target.colour.b, 0.3f);
    EXPECT_EQ(target.emitter, source.emitter);
    EXPECT_EQ(target.rotation, 45.0f);
    // Not copied.
    EXPECT_FALSE(target.liveForever);
    EXPECT_TRUE(target.enabled);
    EXPECT_EQ(target.width, 7.0f);
    EXPECT_EQ(target.height, 0.0f);
    EXPECT_EQ(target.texRect.rightU, 1.0f);
    EXPECT_EQ(target.childIndex, -1);
    EXPECT_EQ(target.texFrame, -1);
}

}  // namespace
