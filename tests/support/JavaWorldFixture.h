#pragma once
// A test with the whole fake Java side: a fresh JavaWorld per test, the test's thread attached,
// the 2D engine's Java helper pointed at it. At the end the VM's books must balance: no live
// local reference, no UTF characters or array elements still out, no misuse, no pending
// exception. Header-only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/android/AndroidLog.h"
#include "platform/android/java/JavaWorld.h"
#include "platform/engine2d/jni/JavaHelper.h"

namespace jnitest {

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out;
}

class JavaWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        world.reset(new javaside::JavaWorld());
        ASSERT_EQ(JNI_OK, world->javaVM()->AttachCurrentThread(&env, nullptr));
        e2d::JavaHelper::setJavaVM(world->javaVM());
        android::clearLog();
    }
    void TearDown() override {
        expectBalanced();
        e2d::JavaHelper::reset();
        world->javaVM()->DetachCurrentThread();
        world.reset();
    }
    // What every test must leave behind; callable in the middle of a test too.
    void expectBalanced() {
        fakejvm::FakeJavaVM& v = world->vm();
        EXPECT_EQ(0u, v.liveLocalRefs()) << "local references leaked";
        EXPECT_EQ(0u, v.utfCharsHeld()) << "UTF characters not released";
        EXPECT_EQ(0u, v.arrayElementsHeld()) << "array elements not released";
        EXPECT_TRUE(v.misuses().empty()) << "JNI misuses:" << joined(v.misuses());
        EXPECT_EQ("", v.pendingException());
    }
    fakejvm::FakeJavaVM& vm() { return world->vm(); }

    std::unique_ptr<javaside::JavaWorld> world;
    JNIEnv* env = nullptr;
};

}  // namespace jnitest
