// The shake action: each frame the target stands at its start position plus a fresh offset
// drawn from rand() (x first, then y), and it is back exactly at the start when the action
// ends or is stopped. The offsets are checked against this test's own draws from the same
// srand seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/actions/ActionManager.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/nodes/Node.h"
#include "ui2d/action/Shake.h"

namespace {

// The offset rule as written: min + (max - min) x r x 2^-31.
float expectedRand(float min, float max) {
    const int r = std::rand();
    return static_cast<float>(min + (static_cast<double>(max) - min) * r / 2147483648.0);
}

class ShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        node = e2d::Node::create();
        node->retain();
        node->setPosition(120.25f, -37.5f);
    }
    void TearDown() override {
        node->release();
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
    }
    e2d::ActionManager* manager() { return e2d::Director::getInstance()->getActionManager(); }

    // Runs `shake` frame by frame until the manager drops it; the positions seen after each
    // frame while it ran.
    std::vector<e2d::Vec2> run(Shake* shake, float dt, int maxFrames = 100) {
        manager()->addAction(shake, node, false);
        std::vector<e2d::Vec2> seen;
        for (int i = 0; i < maxFrames && manager()->getNumberOfRunningActionsInTarget(node) > 0; ++i) {
            manager()->update(dt);
            if (manager()->getNumberOfRunningActionsInTarget(node) > 0) seen.push_back(node->getPosition());
        }
        return seen;
    }

    e2d::Node* node = nullptr;
};

TEST_F(ShakeTest, EachFrameIsTheStartPlusTheNextOffsetsOfRandAndTheEndIsTheStartExactly) {
    const e2d::Vec2 start = node->getPosition();
    std::srand(20240611u);
    // 0.5 s in steps of 0.1: updates at 0, 0.1 ... 0.5, the last of which ends the action.
    const std::vector<e2d::Vec2> seen = run(Shake::create(0.5f, 4.0f, 2.5f), 0.1f);
    ASSERT_GE(seen.size(), 4u);

    std::srand(20240611u);
    for (size_t i = 0; i < seen.size(); ++i) {
        const float dx = expectedRand(-4.0f, 4.0f);
        const float dy = expectedRand(-2.5f, 2.5f);
        EXPECT_EQ(start.x + dx, seen[i].x) << "frame " << i;
        EXPECT_EQ(start.y + dy, seen[i].y) << "frame " << i;
        EXPECT_LT(std::abs(dx), 4.0f);
        EXPECT_LT(std::abs(dy), 2.5f);
    }
    EXPECT_EQ(start, node->getPosition());
    // The offsets did not add up: each lies within the strengths of the start.
    bool moved = false;
    for (const e2d::Vec2& p : seen) moved = moved || p != start;
    EXPECT_TRUE(moved);
}

TEST_F(ShakeTest, StoppedEarlyTheTargetIsBackAtItsStart) {
    const e2d::Vec2 start = node->getPosition();
    Shake* shake = Shake::create(10.0f, 6.0f);
    manager()->addAction(shake, node, false);
    for (int i = 0; i < 5; ++i) manager()->update(0.016f);
    EXPECT_NE(start, node->getPosition());
    manager()->removeAllActionsFromTarget(node);
    EXPECT_EQ(start, node->getPosition());
}

TEST_F(ShakeTest, StrengthsBoundTheOffsetsPerAxis) {
    struct Case {
        float sx, sy;
        bool reversed;
    };
    const Case cases[] = {{0.0f, 0.0f, false}, {4.0f, 0.0f, false}, {4.0f, 4.0f, false}, {3.0f, 1.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << " " << c.sy << (c.reversed ? " reversed" : ""));
        node->setPosition(10.0f, 20.0f);
        Shake* shake = Shake::create(0.5f, c.sx, c.sy);
        if (c.reversed) {
            shake = shake->reverse();
            EXPECT_EQ(-c.sx, shake->getStrengthX());
            EXPECT_EQ(-c.sy, shake->getStrengthY());
            EXPECT_FLOAT_EQ(0.5f, shake->getDuration());
        }
        std::srand(7u);
        const std::vector<e2d::Vec2> seen = run(shake, 0.05f);
        ASSERT_FALSE(seen.empty());
        for (const e2d::Vec2& p : seen) {
            EXPECT_LE(std::abs(p.x - 10.0f), c.sx);
            EXPECT_LE(std::abs(p.y - 20.0f), c.sy);
            if (c.sx == 0.0f) {
                EXPECT_EQ(10.0f, p.x);
            }
            if (c.sy == 0.0f) {
                EXPECT_EQ(20.0f, p.y);
            }
        }
        EXPECT_EQ(e2d::Vec2(10.0f, 20.0f), node->getPosition());
    }
}

TEST_F(ShakeTest, CreateWithOneStrengthAndCloneKeepTheirValues) {
    Shake* both = Shake::create(0.5f, 4.0f);
    EXPECT_EQ(4.0f, both->getStrengthX());
    EXPECT_EQ(4.0f, both->getStrengthY());
    Shake* copy = static_cast<Shake*>(Shake::create(0.75f, 4.0f, 0.0f)->clone());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(4.0f, copy->getStrengthX());
    EXPECT_EQ(0.0f, copy->getStrengthY());
    EXPECT_FLOAT_EQ(0.75f, copy->getDuration());
    // Autoreleased like every create.
    EXPECT_EQ(1u, copy->getReferenceCount());
}

TEST(ShakeRange, ValuesLieFromMinUpToButNotIncludingMax) {
    std::srand(1u);
    for (int i = 0; i < 20000; ++i) {
        const float v = Shake::fgRangeRand(-1.0f, 1.0f);
        EXPECT_GE(v, -1.0f);
        EXPECT_LT(v, 1.0f);
        const float w = Shake::fgRangeRand(5.0f, 5.0f);
        EXPECT_EQ(5.0f, w);
    }
}

}  // namespace
