#pragma once
// The base of the particle tests: the log quiet and empty at the start; at the end the
// particle data manager purged, the autoreleased nodes released and the director gone (a
// template system is a 2D node, so making the manager makes the director).
#include <gtest/gtest.h>

#include "effects/particle/UiParticleDataManager.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"

namespace zvtest {

class ParticleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
    }
    void TearDown() override {
        UiParticleDataManager::PurgeParticleDataMgr();
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
    }
};

}  // namespace zvtest
