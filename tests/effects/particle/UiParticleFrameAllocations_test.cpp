// After warm-up a particle frame allocates nothing: the technique's update (expiry, emission
// within the quota, emitter copies flying out and coming back, affectors, motion) and its draw
// through the render buffer into the 2D renderer only move list nodes and write vertices.
#include <gtest/gtest.h>

#include "base/FileNameHash.h"
#include "support/AllocationWatch.h"
#include "support/ParticleTechniqueFixture.h"
#include "support/UiRendererFixture.h"

namespace {

class UiParticleFrameAllocationsTest : public UiRendererFixture {
protected:
    void SetUp() override {
        UiRendererFixture::SetUp();
        zvtest::registerProbeKinds();
        zvtest::probeLog().on = false;
        system = new MyParticleSystem("frame");
        technique = system->CreateTechnique();
    }
    void TearDown() override {
        system->release();
        zvtest::probeLog().on = true;
        UiParticleDataManager::PurgeParticleDataMgr();
        e2d::AutoreleasePool::getInstance()->clear();
        UiRendererFixture::TearDown();
    }
    void set(UiParticleAttribute* o, const char* key, const char* value) {
        EXPECT_TRUE(o->SetAttribute(hashFileName(key), value)) << key;
    }
    // One frame as the 2D layer runs it: a fresh draw list, the update, the visit, batching.
    void frame(float dt) {
        renderer->clean();
        system->update(dt);
        technique->visit(renderer, e2d::Mat4(), 1);
        renderer->visit();
    }

    MyParticleSystem* system = nullptr;
    UiParticleTechnique* technique = nullptr;
};

TEST_F(UiParticleFrameAllocationsTest, ASteadyFrameAllocatesNothing) {
    if (!zvtest::AllocationWatch::available()) GTEST_SKIP() << "the allocation counters are not in sanitizer builds";
    technique->SetAttribute(hashFileName("particle_quota"), "1000");
    technique->SetAttribute(hashFileName("emitter_quota"), "8");
    auto* quads = static_cast<zvtest::QuadRenderer*>(technique->CreateRender("Quads", true));
    quads->buffer()->setTexture(makeTexture());
    UiParticleEmitter* box = technique->CreateEmitter("Box");
    set(box, "size", "100 50 10");
    set(box, "emission_rate", "500");
    set(box, "start_color", "1 0 0 1");
    set(box, "end_color", "0 0 1 0.5");
    set(box, "live_time", "random:1,3");
    UiParticleEmitter* launcher = technique->CreateEmitter("Point");
    set(launcher, "emission_rate", "6");
    set(launcher, "emitted_name", "sparkler");
    set(launcher, "live_time", "fixed:0.5");
    UiParticleEmitter* sparkler = technique->CreateEmitter("Circle");
    set(sparkler, "name", "sparkler");
    set(sparkler, "emission_rate", "30");
    set(sparkler, "live_time", "random:0.2,0.4");
    int index = 0;
    technique->CreateAffector("Probe", index, true);
    technique->CreateAffector("ProbeW5", index, true)->SetAttribute(hashFileName("exclude_emitter"), "sparkler");

    for (int i = 0; i < 300; ++i) frame(1.0f / 60.0f);  // the pool, the copies, the renderer's stores
    ASSERT_GT(technique->GetNumActiveParticles(), 900u);
    const std::size_t flying = technique->GetActiveEmittedEmitters().size();
    EXPECT_GT(flying, 0u);

    zvtest::AllocationWatch watch;
    int drawn = 0;
    for (int i = 0; i < 200; ++i) {
        frame(1.0f / 60.0f);
        for (const UIInstruction& ins : renderer->getFlattened()) drawn += ins.kind == kUIDraw;
    }
    EXPECT_EQ(0, watch.allocationsSinceStart());
    EXPECT_GE(drawn, 200);
    EXPECT_GT(technique->GetNumActiveParticles(), 900u);
}

}  // namespace
