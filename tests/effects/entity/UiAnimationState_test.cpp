// Animation states and sets: time positions wrapped or held, what counts as a change, the
// enabled list in enabling order, blend masks, and copies of sets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/entity/animation/UiAnimationStateSet.h"

namespace {

TEST(UiAnimationState, TimesWrapWhenLoopingAndAreHeldOtherwise) {
    UiAnimationState s("a", nullptr, 0, 2);
    EXPECT_TRUE(s.getLoop());
    s.setTimePosition(5);
    EXPECT_FLOAT_EQ(1.0f, s.getTimePosition());
    s.setTimePosition(-0.5f);
    EXPECT_FLOAT_EQ(1.5f, s.getTimePosition());
    s.setTimePosition(1.8f);
    s.addTime(0.5f);
    EXPECT_NEAR(0.3f, s.getTimePosition(), 1e-6f);
    EXPECT_FALSE(s.hasEnded());

    s.setLoop(false);
    s.setTimePosition(5);
    EXPECT_EQ(2.0f, s.getTimePosition());
    // Ended means standing at the length without looping, so moving the time back to the start
    // takes it back.
    EXPECT_TRUE(s.hasEnded());
    s.setTimePosition(-1);
    EXPECT_EQ(0.0f, s.getTimePosition());
    EXPECT_FALSE(s.hasEnded());

    // A looping state without a length stays at the start (no NaN).
    UiAnimationState z("z", nullptr, 0, 0);
    // A remainder by a length of 0 is NaN, and so is the remainder of an infinite time below. NaN
    // would spread into whatever is computed from the time, so both cases must give 0.
    for (float t : {0.5f, -3.0f, INFINITY}) {
        z.setTimePosition(t);
        EXPECT_EQ(0.0f, z.getTimePosition()) << t;
    }
    UiAnimationState inf("i", nullptr, 0, 2);
    inf.setTimePosition(INFINITY);
    EXPECT_EQ(0.0f, inf.getTimePosition());
}

TEST(UiAnimationState, ChangesCountOnlyWhenTheyMatter) {
    UiAnimationStateSet set;
    // The count starts at the largest 32-bit value, so the first change already needs 64 bits.
    // Kept in a 32-bit variable it would wrap to 0.
    const uint64_t start = set.getDirtyFrameNumber();
    EXPECT_EQ(0xFFFFFFFFull, start);
    UiAnimationState* s = set.createAnimationState("a", 0, 2);
    EXPECT_EQ(start + 1, set.getDirtyFrameNumber());
    // The time is stored although the change is not counted, which is why setting 1 again after
    // enabling is no change.
    s->setTimePosition(1);  // disabled: not counted
    s->setWeight(0.5f);
    EXPECT_EQ(start + 1, set.getDirtyFrameNumber());
    s->setEnabled(true);
    EXPECT_EQ(start + 2, set.getDirtyFrameNumber());
    s->setTimePosition(1);  // the same time
    EXPECT_EQ(start + 2, set.getDirtyFrameNumber());
    s->setTimePosition(1.5f);
    s->setWeight(1);
    s->setLength(4);  // never counted
    // Enabling brought the count to start + 2; the new time and the new weight add one each, and
    // the length adds nothing.
    EXPECT_EQ(start + 4, set.getDirtyFrameNumber());
}

TEST(UiAnimationState, TheEnabledListKeepsTheOrderOfEnabling) {
    UiAnimationStateSet set;
    UiAnimationState* a = set.createAnimationState("a", 0, 1);
    UiAnimationState* b = set.createAnimationState("b", 0, 1);
    // The last argument sets the enabled flag alone. Walking the enabled list therefore misses
    // this state until setEnabled(true) is called, which adds it even though the flag is already
    // set.
    UiAnimationState* c = set.createAnimationState("c", 0, 1, 1, true);
    // Made enabled, but not in the list until setEnabled.
    EXPECT_TRUE(c->getEnabled());
    EXPECT_FALSE(set.hasEnabledAnimationState());
    a->setEnabled(true);
    b->setEnabled(true);
    // Enabling a again moves it to the back instead of listing it twice, so the order becomes b,
    // a.
    a->setEnabled(true);
    EXPECT_EQ((std::list<UiAnimationState*>{b, a}), set.getEnabledAnimationStates());
    b->setEnabled(false);
    EXPECT_EQ((std::list<UiAnimationState*>{a}), set.getEnabledAnimationStates());
    c->setEnabled(true);
    // The list holds plain pointers, so removing a state has to take it out of there as well, or
    // the list would keep a pointer to a removed state. An unknown name is ignored.
    set.removeAnimationState("a");
    set.removeAnimationState("absent");
    EXPECT_EQ((std::list<UiAnimationState*>{c}), set.getEnabledAnimationStates());
    EXPECT_EQ(nullptr, set.getAnimationState("a"));
    EXPECT_TRUE(set.hasAnimationState("b"));
    // A name made again replaces its state (and its place in the list).
    set.createAnimationState("c", 0, 3);
    // The new state is created disabled, and the old one's list entry is gone. The pointer c must
    // not be used from here on; the state has to be looked up by name.
    EXPECT_FALSE(set.hasEnabledAnimationState());
    EXPECT_EQ(3.0f, set.getAnimationState("c")->getLength());
    set.removeAllAnimationStates();
    EXPECT_TRUE(set.getAnimationStates().empty());
}

TEST(UiAnimationState, BlendMasks) {
    UiAnimationState s("a", nullptr, 0, 1);
    EXPECT_FALSE(s.hasBlendMask());
    // A negative initial weight gives a mask of zeros.
    s.createBlendMask(3, -1);
    EXPECT_EQ((std::vector<float>{0, 0, 0}), *s.getBlendMask());
    s.createBlendMask(5, 0.5f);  // kept
    EXPECT_EQ(3u, s.getBlendMask()->size());
    s.destroyBlendMask();
    s.createBlendMask(3, 0.5f);
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0.5f}), *s.getBlendMask());
    s.setBlendMaskEntry(1, 0.25f);
    s.setBlendMaskEntry(3, 9);  // outside: nothing
    EXPECT_EQ(0.25f, s.getBlendMaskEntry(1));
    // Reading outside the mask gives 1, full weight, and not the 9 that was refused above.
    EXPECT_EQ(1.0f, s.getBlendMaskEntry(3));
    const float data[3] = {1, 2, 3};
    // No length is passed, so the array must hold as many floats as the mask has entries, here 3.
    s._setBlendMaskData(data);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), *s.getBlendMask());
    // A shorter mask given leaves the further entries.
    const std::vector<float> two = {7, 8};
    s._setBlendMask(&two);
    EXPECT_EQ((std::vector<float>{7, 8, 3}), *s.getBlendMask());
    // Null removes the mask. With none there, the next call creates one of the given size, 2,
    // instead of filling the start of an old one.
    s._setBlendMaskData(nullptr);
    EXPECT_FALSE(s.hasBlendMask());
    s._setBlendMask(&two);
    EXPECT_EQ(two, *s.getBlendMask());
}

TEST(UiAnimationState, CopiesAndComparisons) {
    UiAnimationStateSet set;
    UiAnimationState* x = set.createAnimationState("x", 0.5f, 2, 0.25f);
    set.createAnimationState("y", 0, 1);
    UiAnimationState* z = set.createAnimationState("z", 0, 3);
    x->setLoop(false);
    x->createBlendMask(2);
    // Enabled in the opposite order to creation, so the copy is seen to keep the enabling order, z
    // before x, and not the order of the names.
    z->setEnabled(true);
    x->setEnabled(true);
    UiAnimationStateSet copy(set);
    ASSERT_EQ(3u, copy.getAnimationStates().size());
    const std::list<UiAnimationState*>& enabled = copy.getEnabledAnimationStates();
    ASSERT_EQ(2u, enabled.size());
    EXPECT_EQ("z", enabled.front()->getAnimationName());
    EXPECT_EQ("x", enabled.back()->getAnimationName());
    const UiAnimationState* cx = copy.getAnimationState("x");
    EXPECT_NE(x, cx);
    // The copied states belong to the copy, and its enabled list must point at them and not at the
    // originals.
    EXPECT_EQ(&copy, cx->getParent());
    // Equal although x has a blend mask and its copy has none, and although their parents differ:
    // neither takes part in the comparison.
    EXPECT_TRUE(*x == *cx);
    EXPECT_FALSE(cx->getLoop());
    EXPECT_FALSE(cx->hasBlendMask());

    UiAnimationState other("x", nullptr, 0, 1);
    EXPECT_TRUE(other != *x);
    // Takes over the times, weight and flags but leaves the name alone. `other` equals x
    // afterwards because it was named "x" from the start; `named` below stays different by its
    // name.
    other.copyStateFrom(*x);
    EXPECT_TRUE(other == *x);
    other.setWeight(2);
    EXPECT_TRUE(other != *x);
    UiAnimationState named("w", nullptr, 0, 1);
    named.copyStateFrom(*x);
    EXPECT_EQ("w", named.getAnimationName());
    EXPECT_TRUE(named != *x);
}

}  // namespace
