#pragma once
// The base of the 2D node tests that need no device: the log quiet and empty at the start;
// the autoreleased nodes and the director gone at the end.
#include <gtest/gtest.h>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"

namespace zvtest {

class NodeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
    }
    void TearDown() override {
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
    }
};

}  // namespace zvtest
