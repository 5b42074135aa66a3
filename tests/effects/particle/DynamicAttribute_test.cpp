/*
 * Checks how a DynamicAttribute turns its settings into a value: a constant, a random draw between
 * two bounds, or a lookup along a linear or spline curve. Settings go in as text under hashed keys
 * and come back through getters, key texts or saved XML, so the cases follow one value through
 * parsing, evaluation, copying and saving. Order matters for curves, because changing the
 * interpolation type empties the points, and a spline has to be built from the points before it
 * gives values. The last two cases use a fixture, since they create and clone attributes through
 * the shared data manager, which hands recycled objects out again.
 */
#include "effects/particle/DynamicAttribute.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/FileNameHash.h"
#include "effects/particle/UiParticleDataManager.h"
#include "support/ParticleFixture.h"

namespace {

using e2d::Vec2;

class DynamicAttributeTest : public zvtest::ParticleFixture {};

// The interpolation type is set before the points because a change of type clears the point list.
// In the other order a spline curve would end up empty.
DynamicAttribute curve(const char* pointList, uint32_t interpolation = IT_LINEAR) {
    DynamicAttribute v(DAT_CURVED);
    v.SetInterpolationType(interpolation);
    v.SetAttribute(hashFileName("point_list"), pointList);
    return v;
}

// GetAttribute leaves a text that fills its buffer without a terminator. Zeroing the buffer and
// passing one byte less than its size keeps a final zero, so the conversion to std::string always
// ends inside it.
std::string text(const DynamicAttribute& v, const char* key) {
    char buffer[256];
    std::memset(buffer, 0, sizeof(buffer));
    EXPECT_TRUE(v.GetAttribute(key, buffer, sizeof(buffer) - 1)) << key;
    return buffer;
}

std::string saved(const DynamicAttribute& v) {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* dyn = doc.NewElement("dyn");
    doc.InsertEndChild(dyn);
    v.SaveScript(&doc, dyn);
    // The second argument selects compact output without line breaks or indentation, which lets
    // the expected XML be written as one plain string.
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    return printer.CStr();
}

TEST(DynamicAttribute, NewValues) {
    DynamicAttribute v(DAT_CURVED);
    EXPECT_EQ(v.GetType(), DAT_CURVED);
    EXPECT_EQ(v.GetInterpolationType(), IT_LINEAR);
    EXPECT_EQ(v.GetFixedValue(), 0);
    EXPECT_EQ(v.GetMin(), 0);
    EXPECT_EQ(v.GetMax(), 0);
    EXPECT_TRUE(v.GetControlPoints().empty());
    EXPECT_EQ(v.GetSpline().GetNumPoints(), 0);
    for (float t : {0.0f, 0.5f, 3.0f}) EXPECT_EQ(v.GetValue(t), 0.0f);
}

// Left of the first point the line through the first two points goes on, so x = -0.5 on a slope of
// 10 gives -5. Right of the last point the value stays at 10. One object answers the lookups in
// unsorted order, going from past the end to before the start.
TEST(DynamicAttribute, LinearCurveExtendsItsFirstSegmentAndHoldsItsLast) {
    DynamicAttribute v = curve("0 0|1 10");
    struct Case {
        float x, y;
    } cases[] = {{0.25f, 2.5f}, {1.0f, 10}, {1.5f, 10}, {-0.5f, -5}, {0.0f, 0}, {0.5f, 5}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(v.GetCurvedValue(c.x), c.y) << c.x;
    EXPECT_FLOAT_EQ(v.GetValue(0.25f), 2.5f);
}

TEST(DynamicAttribute, SplineCurves) {
    DynamicAttribute two = curve("0 0|1 10", IT_SPLINE);
    EXPECT_EQ(two.GetSpline().GetNumPoints(), 2);
    EXPECT_FLOAT_EQ(two.GetCurvedValue(0.5f), 5.0f);

    // Tangents (0.25, 1), (0.5, 5), (0.25, 4); each lookup is the middle of its segment.
    DynamicAttribute three = curve("0 0|0.5 2|1 10", IT_SPLINE);
    // The middle of a Hermite segment is the mean of its end values plus an eighth of the
    // difference of its tangents. Here that is (0 + 2) / 2 + (1 - 5) / 8 = 0.5, and in the next
    // segment (2 + 10) / 2 + (5 - 4) / 8 = 6.125.
    EXPECT_FLOAT_EQ(three.GetCurvedValue(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(three.GetCurvedValue(0.75f), 6.125f);
    EXPECT_FLOAT_EQ(three.GetCurvedValue(0.5f), 2.0f);
    EXPECT_FLOAT_EQ(three.GetCurvedValue(2.0f), 10.0f);

    // Points given one by one are not yet a spline: the value is 0 until they are processed.
    DynamicAttribute loose(DAT_CURVED);
    loose.SetInterpolationType(IT_SPLINE);
    // The points go in with the larger x first, so the value of 5 below also needs
    // ProcessControlPoints to sort them before it builds the spline.
    loose.SetAttribute(hashFileName("points"), "1 10");
    loose.SetAttribute(hashFileName("points"), "0 0");
    EXPECT_EQ(loose.GetCurvedValue(0.5f), 0.0f);
    loose.ProcessControlPoints();
    EXPECT_FLOAT_EQ(loose.GetCurvedValue(0.5f), 5.0f);
}

TEST(DynamicAttribute, OnePointAndZeroSpans) {
    // A single point has no segment to interpolate, so its value holds on both sides of it.
    DynamicAttribute one = curve("0.5 7");
    for (float x : {-1.0f, 0.0f, 0.5f, 2.0f}) EXPECT_EQ(one.GetCurvedValue(x), 7.0f) << x;

    // The first two points share x: below them the curve holds the first point's value.
    for (uint32_t interpolation : {IT_LINEAR, IT_SPLINE}) {
        // Extending the first segment to the left would divide by its x span, which is 0 here.
        // Holding the first value, 5, avoids an infinite or NaN result in both interpolation
        // types.
        DynamicAttribute v = curve("1 5|1 7|2 9", interpolation);
        EXPECT_EQ(v.GetCurvedValue(0.0f), 5.0f) << interpolation;
        EXPECT_FALSE(std::isnan(v.GetCurvedValue(-3.0f)));
    }
}

// Each lookup on the long-lived curve must match the same lookup on a fresh one, whatever segment
// was used before. The sequence climbs past the end, drops back to 0.2, repeats 2.0 and finishes
// on the first point.
TEST(DynamicAttribute, CurveLookupsDoNotDependOnTheLastOne) {
    DynamicAttribute v = curve("0 0|1 10|2 20|3 30");
    const float xs[] = {0.1f, 0.5f, 1.5f, 2.5f, 2.9f, 3.5f, 0.2f, 1.0f, 2.0f, 2.0f, 0.0f};
    for (float x : xs) {
        DynamicAttribute fresh = curve("0 0|1 10|2 20|3 30");
        EXPECT_FLOAT_EQ(v.GetCurvedValue(x), fresh.GetCurvedValue(x)) << x;
    }
    // NaN gives the last value and leaves later lookups right.
    EXPECT_EQ(v.GetCurvedValue(std::numeric_limits<float>::quiet_NaN()), 30.0f);
    EXPECT_FLOAT_EQ(v.GetCurvedValue(0.25f), 2.5f);

    // New points after a lookup far along the old ones.
    EXPECT_FLOAT_EQ(v.GetCurvedValue(2.5f), 25.0f);
    // Switching the type there and back empties the points while leaving the curve linear. This is
    // needed because a new point_list adds to the points already present instead of replacing
    // them.
    v.SetInterpolationType(IT_SPLINE);
    v.SetInterpolationType(IT_LINEAR);
    EXPECT_TRUE(v.GetControlPoints().empty());
    v.SetAttribute(hashFileName("point_list"), "0 0|10 100|20 200");
    // In the old list 2.6 lay in the third segment, but in the new one it lies in the first,
    // between x = 0 and x = 10, where the slope of 10 gives 26.
    EXPECT_FLOAT_EQ(v.GetCurvedValue(2.6f), 26.0f);
    EXPECT_FLOAT_EQ(v.GetCurvedValue(1.0f), 10.0f);
    // After a lookup past the last point, one more point further on.
    EXPECT_FLOAT_EQ(v.GetCurvedValue(25.0f), 200.0f);
    // The added point turns the held end into a new segment from (20, 200) to (30, 300), so 25.5
    // gives 200 + 5.5 * 10 = 255. A linear curve needs no processing call when the point arrives
    // in order.
    v.SetAttribute(hashFileName("points"), "30 300");
    EXPECT_FLOAT_EQ(v.GetCurvedValue(25.5f), 255.0f);
}

TEST(DynamicAttribute, PointListKeys) {
    DynamicAttribute v = curve("0 0|1 10|0.5 2");
    EXPECT_EQ(v.GetControlPoints(), (std::vector<Vec2>{Vec2(0, 0), Vec2(0.5f, 2), Vec2(1, 10)}));
    // A second list is merged into the first and the whole is sorted by x again, which puts 0.75
    // between 0.5 and 1.
    v.SetAttribute(hashFileName("point_list"), "0.75 1");
    EXPECT_EQ(v.GetControlPoints(), (std::vector<Vec2>{Vec2(0, 0), Vec2(0.5f, 2), Vec2(0.75f, 1), Vec2(1, 10)}));

    // Empty pieces between bars are skipped. A first piece that lacks its second number has no
    // earlier piece to take it from, so y is 0.
    struct Case {
        const char* list;
        std::vector<Vec2> expected;
    } cases[] = {
        {"1 2||3 4", {Vec2(1, 2), Vec2(3, 4)}},
        {"|1 2|", {Vec2(1, 2)}},
        {"", {}},
        // A piece lacking numbers repeats those of the piece before.
        {"1 2|5|x", {Vec2(1, 2), Vec2(5, 2), Vec2(5, 2)}},
        {"3", {Vec2(3, 0)}},
        // NaN sorts last and breaks nothing.
        {"nan 1|0 0|1 10", {Vec2(0, 0), Vec2(1, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        DynamicAttribute w = curve(c.list);
        const std::vector<Vec2>& got = w.GetControlPoints();
        // NaN is unequal to itself, so comparing whole vectors would fail even for the right
        // result. The two finite points are compared and the third is tested with isnan; the
        // table's expected list leaves it out.
        if (std::strncmp(c.list, "nan", 3) == 0) {
            ASSERT_EQ(got.size(), 3u);
            EXPECT_EQ(got[0], c.expected[0]);
            EXPECT_EQ(got[1], c.expected[1]);
            EXPECT_TRUE(std::isnan(got[2].x));
        } else {
            EXPECT_EQ(got, c.expected);
        }
    }
    // A piece longer than 127 characters is read from its first 127.
    DynamicAttribute longPiece = curve((std::string("1 ") + std::string(125, '0') + "9").c_str());
    ASSERT_EQ(longPiece.GetControlPoints().size(), 1u);
    EXPECT_EQ(longPiece.GetControlPoints()[0], Vec2(1, 0));

    // "max" changes only the maximum.
    v.SetAttribute(hashFileName("max"), "3");
    EXPECT_EQ(v.GetMax(), 3.0f);
    EXPECT_EQ(v.GetControlPoints().size(), 4u);
    EXPECT_EQ(v.GetType(), DAT_CURVED);
}

// Setting goes by hash, which folds case, so "VALUE" reaches the same field as "value". Number
// texts may have leading spaces and trailing letters, and a null text is accepted and leaves the
// maximum at 0. Reading back prints two decimals.
TEST(DynamicAttribute, KeysAndTheirTexts) {
    DynamicAttribute v(DAT_FIXED);
    EXPECT_TRUE(v.SetAttribute(hashFileName("VALUE"), " 2.5xyz"));
    EXPECT_EQ(v.GetFixedValue(), 2.5f);
    EXPECT_TRUE(v.SetAttribute(hashFileName("min"), "-1"));
    EXPECT_TRUE(v.SetAttribute(hashFileName("max"), nullptr));
    EXPECT_FALSE(v.SetAttribute(hashFileName("velocity"), "1"));
    EXPECT_EQ(text(v, "value"), "2.50");
    EXPECT_EQ(text(v, "min"), "-1.00");
    EXPECT_EQ(text(v, "max"), "0.00");
    EXPECT_EQ(text(v, "point_list"), "");

    DynamicAttribute c = curve("0 0|1 10");
    // Each point is followed by a bar, the last one too. The list can be read in again because
    // empty pieces are skipped.
    EXPECT_EQ(text(c, "point_list"), "0.00 0.00|1.00 10.00|");

    // Key texts compare exactly; an unknown key leaves the buffer alone.
    char buffer[8] = "keep";
    EXPECT_FALSE(c.GetAttribute("Value", buffer, sizeof(buffer)));
    EXPECT_FALSE(c.GetAttribute(nullptr, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "keep");

    // A text that fills the buffer is cut and left unterminated.
    char cut[6];
    std::memset(cut, 'X', sizeof(cut));
    EXPECT_TRUE(c.GetAttribute("point_list", cut, 4));
    EXPECT_EQ(std::string(cut, 6), "0.00XX");
}

// A fixed attribute ignores t, DAT_NONE passes t through unchanged, and a type number outside the
// known kinds yields 0. The static GetValue returns its default only when the attribute pointer is
// null.
TEST(DynamicAttribute, ValuesAtT) {
    DynamicAttribute fixed(DAT_FIXED);
    fixed.SetAttribute(hashFileName("value"), "4");
    DynamicAttribute none(DAT_NONE);
    DynamicAttribute other(9);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        EXPECT_EQ(fixed.GetValue(t), 4.0f);
        EXPECT_EQ(none.GetValue(t), t);
        EXPECT_EQ(other.GetValue(t), 0.0f);
    }
    EXPECT_EQ(DynamicAttribute::GetValue(nullptr, 0.5f, 30.0f), 30.0f);
    EXPECT_EQ(DynamicAttribute::GetValue(&fixed, 0.5f, 30.0f), 4.0f);
}

// The value is min + (max - min) * draw / 2^31, which also works with min above max: from 5 to 1,
// a draw of 1073741824 gives 5 - 4 * 0.5 = 3.
TEST(DynamicAttribute, RandomValuesDrawOnceEach) {
    DynamicAttribute v(DAT_RANDOM);
    v.SetAttribute(hashFileName("min"), "5");
    v.SetAttribute(hashFileName("max"), "1");
    std::srand(11);
    std::vector<int> draws;
    for (int i = 0; i < 50; ++i) draws.push_back(std::rand());
    // Seeding again with the same number replays the recorded draws. An extra or missing rand call
    // per value would shift the sequence and break the comparison.
    std::srand(11);
    for (int i = 0; i < 50; ++i) {
        const float x = v.GetValue(0.5f);
        EXPECT_FLOAT_EQ(x, static_cast<float>(5.0 - 4.0 * draws[i] / 2147483648.0));
        EXPECT_LE(x, 5.0f);
        EXPECT_GT(x, 1.0f);
    }
    DynamicAttribute same(DAT_RANDOM);
    same.SetAttribute(hashFileName("min"), "2");
    same.SetAttribute(hashFileName("max"), "2");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(same.GetValue(0.0f), 2.0f);
}

// Reset clears just the fields that belong to the kind it is given: points and spline for a curve,
// the value for a fixed one, both bounds for a random one.
TEST(DynamicAttribute, ResetAndInterpolation) {
    DynamicAttribute v = curve("0 0|1 10", IT_SPLINE);
    v.SetAttribute(hashFileName("value"), "3");
    v.Reset(DAT_CURVED);
    EXPECT_TRUE(v.GetControlPoints().empty());
    EXPECT_EQ(v.GetSpline().GetNumPoints(), 0);
    EXPECT_EQ(v.GetInterpolationType(), IT_SPLINE);  // kept
    EXPECT_EQ(v.GetFixedValue(), 3.0f);             // not the curve's
    v.Reset(DAT_FIXED);
    EXPECT_EQ(v.GetFixedValue(), 0.0f);
    v.SetAttribute(hashFileName("min"), "1");
    v.SetAttribute(hashFileName("max"), "2");
    v.Reset(DAT_RANDOM);
    EXPECT_EQ(v.GetMin(), 0.0f);
    EXPECT_EQ(v.GetMax(), 0.0f);

    DynamicAttribute w = curve("0 0|1 10");
    w.SetInterpolationType(IT_LINEAR);  // the same: nothing changes
    EXPECT_EQ(w.GetControlPoints().size(), 2u);
    w.SetInterpolationType(IT_SPLINE);
    EXPECT_TRUE(w.GetControlPoints().empty());
}

// A copy carries over the type and the fields that type uses, and the target keeps its other
// fields. The fixed value 7 therefore survives a copy from a random attribute.
TEST(DynamicAttribute, CopyingByKind) {
    DynamicAttribute target(DAT_FIXED);
    target.SetAttribute(hashFileName("value"), "7");

    DynamicAttribute random(DAT_RANDOM);
    random.SetAttribute(hashFileName("min"), "1");
    random.SetAttribute(hashFileName("max"), "2");
    random.CopyAttributesTo(&target);
    EXPECT_EQ(target.GetType(), DAT_RANDOM);
    EXPECT_EQ(target.GetMin(), 1.0f);
    EXPECT_EQ(target.GetMax(), 2.0f);
    EXPECT_EQ(target.GetFixedValue(), 7.0f);  // nothing else changes

    DynamicAttribute spline = curve("0 0|0.5 2|1 10", IT_SPLINE);
    spline.CopyAttributesTo(&target);
    EXPECT_EQ(target.GetType(), DAT_CURVED);
    EXPECT_EQ(target.GetInterpolationType(), IT_SPLINE);
    EXPECT_EQ(target.GetSpline().GetNumPoints(), 3);
    EXPECT_FLOAT_EQ(target.GetCurvedValue(0.75f), 6.125f);

    // A curve read point by point gets sorted and its spline when it is copied.
    DynamicAttribute loose(DAT_CURVED);
    loose.SetInterpolationType(IT_SPLINE);
    loose.SetAttribute(hashFileName("points"), "1 10");
    loose.SetAttribute(hashFileName("points"), "0 0");
    DynamicAttribute copy(DAT_FIXED);
    loose.CopyAttributesTo(&copy);
    EXPECT_EQ(copy.GetControlPoints(), (std::vector<Vec2>{Vec2(0, 0), Vec2(1, 10)}));
    EXPECT_FLOAT_EQ(copy.GetCurvedValue(0.5f), 5.0f);

    DynamicAttribute none(DAT_NONE);
    none.CopyAttributesTo(&copy);
    EXPECT_EQ(copy.GetType(), DAT_NONE);
    // DAT_NONE has no fields to copy, so the target changes type but still holds its two points
    // from the curve before.
    EXPECT_EQ(copy.GetControlPoints().size(), 2u);
    copy.CopyAttributesTo(&copy);  // onto itself: nothing
    copy.CopyAttributesTo(nullptr);
}

// The dyn_type word joins kind and interpolation, as in curve_linear, and each point becomes its
// own element in sorted order. DAT_NONE writes neither attribute nor child.
TEST(DynamicAttribute, SavedElements) {
    DynamicAttribute fixed(DAT_FIXED);
    fixed.SetAttribute(hashFileName("value"), "3");
    EXPECT_EQ(saved(fixed), "<dyn dyn_type=\"fixed\"><value>3.00</value></dyn>");
    DynamicAttribute random(DAT_RANDOM);
    random.SetAttribute(hashFileName("min"), "0.5");
    random.SetAttribute(hashFileName("max"), "1.25");
    EXPECT_EQ(saved(random), "<dyn dyn_type=\"random\"><min>0.50</min><max>1.25</max></dyn>");
    EXPECT_EQ(saved(curve("1 10|0 0")),
              "<dyn dyn_type=\"curve_linear\"><points>0.00 0.00</points><points>1.00 10.00</points></dyn>");
    EXPECT_EQ(saved(curve("0 1", IT_SPLINE)), "<dyn dyn_type=\"curve_spline\"><points>0.00 1.00</points></dyn>");
    EXPECT_EQ(saved(DynamicAttribute(DAT_NONE)), "<dyn/>");
    // IsFixed compares with a small tolerance, so 3.000001 matches 3 while 3.1 does not. A random
    // attribute is not fixed even though 0 is its unset fixed value.
    EXPECT_TRUE(fixed.IsFixed(3.000001f));
    EXPECT_FALSE(fixed.IsFixed(3.1f));
    EXPECT_FALSE(random.IsFixed(0.0f));
}

// Kind words are matched exactly, and an unknown or null word gives a null pointer. The saved word
// curve_linear is not a creation word; a curve is created with "curved" and starts out linear.
TEST_F(DynamicAttributeTest, CreatedByKindWord) {
    DynamicAttribute* fixed = CreateDynamicAttribute("fixed");
    DynamicAttribute* random = CreateDynamicAttribute("random");
    DynamicAttribute* curved = CreateDynamicAttribute("curved");
    ASSERT_TRUE(fixed && random && curved);
    EXPECT_EQ(fixed->GetType(), DAT_FIXED);
    EXPECT_EQ(random->GetType(), DAT_RANDOM);
    EXPECT_EQ(curved->GetType(), DAT_CURVED);
    EXPECT_EQ(curved->GetInterpolationType(), IT_LINEAR);
    EXPECT_EQ(curved->GetValue(0.7f), 0.0f);
    EXPECT_EQ(CreateDynamicAttribute("Fixed"), nullptr);
    EXPECT_EQ(CreateDynamicAttribute("curve_linear"), nullptr);
    EXPECT_EQ(CreateDynamicAttribute(nullptr), nullptr);

    // A spare that was a spline curve comes back linear for "curved".
    UiParticleDataManager* manager = UiParticleDataManager::SharedParticleDataMgr();
    curved->SetInterpolationType(IT_SPLINE);
    curved->SetAttribute(hashFileName("point_list"), "0 0|1 1");
    manager->RecycleDynamicAttribute(curved);
    DynamicAttribute* again = CreateDynamicAttribute("curved");
    // The same address shows that the recycled object was reused, so its spline type and its
    // points must have been cleared on the way.
    EXPECT_EQ(again, curved);
    EXPECT_EQ(again->GetInterpolationType(), IT_LINEAR);
    EXPECT_TRUE(again->GetControlPoints().empty());
    manager->RecycleDynamicAttribute(fixed);
    manager->RecycleDynamicAttribute(random);
    manager->RecycleDynamicAttribute(again);
}

TEST_F(DynamicAttributeTest, Cloned) {
    EXPECT_EQ(CloneDynamicAttribute(nullptr), nullptr);
    DynamicAttribute source = curve("0 0|0.5 2|1 10", IT_SPLINE);
    DynamicAttribute* clone = CloneDynamicAttribute(&source);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), DAT_CURVED);
    for (float x : {-0.2f, 0.1f, 0.25f, 0.6f, 0.75f, 1.2f}) {
        // Exact equality is right here, because equal points and tangents go through the same
        // arithmetic in both objects.
        EXPECT_EQ(clone->GetCurvedValue(x), source.GetCurvedValue(x)) << x;
    }
    UiParticleDataManager::SharedParticleDataMgr()->RecycleDynamicAttribute(clone);

    DynamicAttribute fixed(DAT_FIXED);
    fixed.SetAttribute(hashFileName("value"), "8");
    DynamicAttribute* second = CloneDynamicAttribute(&fixed);
    EXPECT_EQ(second, clone);  // the spare, reused
    EXPECT_EQ(second->GetType(), DAT_FIXED);
    EXPECT_EQ(second->GetValue(0.0f), 8.0f);
    // The caller owns a clone and may delete it instead of recycling it.
    delete second;
}

}  // namespace
