/*
 * Drives one particle system frame by frame: useProbe and emitter equip the technique made in
 * SetUp, run advances the system, and the test then reads the probes' counters or the lines in
 * probeLog.
 */
#pragma once
// Particle tests that run a technique: a live system with one technique, the probe kinds of
// ParticleProbeKinds.h registered.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "base/FileNameHash.h"
#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/emitters/UiParticleEmitter.h"
#include "effects/particle/technique/UiParticleTechnique.h"
#include "support/ParticleFixture.h"
#include "support/ParticleProbeKinds.h"

namespace zvtest {

class ParticleTechniqueFixture : public ParticleFixture {
protected:
    void SetUp() override {
        ParticleFixture::SetUp();
        // The base tear-down purges the data manager, so the kinds are registered afresh for each
        // test.
        registerProbeKinds();
        probeLog().lines.clear();
        probeLog().on = true;
        system = new MyParticleSystem("test");
        technique = system->CreateTechnique();
    }
    void TearDown() override {
        system->release();
        ParticleFixture::TearDown();
    }
    // The cast is unchecked, so `type` must name one of the ProbeRenderer kinds; "Quads" would
    // come back as the wrong class.
    ProbeRenderer* useProbe(const char* type = "Probe") {
        return static_cast<ProbeRenderer*>(technique->CreateRender(type, true));
    }
    UiParticleEmitter* emitter(const char* type, std::initializer_list<std::pair<const char*, const char*>> keys) {
        UiParticleEmitter* e = technique->CreateEmitter(type);
        for (const auto& kv : keys) EXPECT_TRUE(e->SetAttribute(hashFileName(kv.first), kv.second)) << kv.first;
        return e;
    }
    void run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) system->update(dt);
    }

    MyParticleSystem* system = nullptr;
    UiParticleTechnique* technique = nullptr;
};

}  // namespace zvtest
