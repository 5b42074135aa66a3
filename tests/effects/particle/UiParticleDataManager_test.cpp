/*
 * Pins down the life of the shared particle manager and the three things it owns: factories by
 * type name, templates by name and spare dynamic values. The first request makes the manager with
 * its empty template, a purge deletes it with what it still holds, and the next request starts
 * afresh. The test factories add to s_deleted in their destructors, which is how a test sees when
 * the manager deletes one, so the tests that read this counter set it to 0 first.
 */
#include "effects/particle/UiParticleDataManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/FileNameHash.h"
#include "effects/particle/DynamicAttribute.h"
#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/UiParticleAffectorFactory.h"
#include "effects/particle/UiParticleEmitterFactory.h"
#include "effects/particle/UiParticleRendererFactory.h"
#include "support/ParticleFixture.h"

namespace {

using Mgr = UiParticleDataManager;

class UiParticleDataManagerTest : public zvtest::ParticleFixture {
protected:
    // Makes a manager when there is none, so absence can only be checked with exists().
    Mgr* mgr() { return Mgr::SharedParticleDataMgr(); }
};

// Factories of test kinds: they hand out a marker pointer and count what happens to them.
int s_deleted = 0;
// Only its address is used, cast to the product type; such a result may be compared but not
// followed or deleted.
char s_marker;
// Records what the manager passed on, so a test can see that the technique reached the factory
// unchanged.
UiParticleTechnique* s_lastTechnique = nullptr;

class TestEmitterFactory : public UiParticleEmitterFactory {
public:
    using UiParticleEmitterFactory::UiParticleEmitterFactory;
    ~TestEmitterFactory() override { ++s_deleted; }
    UiParticleEmitter* CreateEmitter(UiParticleTechnique* technique) override {
        s_lastTechnique = technique;
        return reinterpret_cast<UiParticleEmitter*>(&s_marker);
    }
};
class TestAffectorFactory : public UiParticleAffectorFactory {
public:
    using UiParticleAffectorFactory::UiParticleAffectorFactory;
    ~TestAffectorFactory() override { ++s_deleted; }
    UiParticleAffector* CreateAffector(UiParticleTechnique* technique) override {
        s_lastTechnique = technique;
        return reinterpret_cast<UiParticleAffector*>(&s_marker);
    }
};
class TestRendererFactory : public UiParticleRendererFactory {
public:
    using UiParticleRendererFactory::UiParticleRendererFactory;
    ~TestRendererFactory() override { ++s_deleted; }
    UiParticleRenderer* CreateRenderer(UiParticleTechnique* technique) override {
        s_lastTechnique = technique;
        return reinterpret_cast<UiParticleRenderer*>(&s_marker);
    }
};

// A factory that, when the manager deletes it, hands a dynamic value back to the shared
// manager: what a template's emitters do when the templates go.
class HandsBackOnDelete : public UiParticleEmitterFactory {
public:
    using UiParticleEmitterFactory::UiParticleEmitterFactory;
    ~HandsBackOnDelete() override {
        // Runs in the middle of the purge, so the manager must still be registered and its spares
        // still usable at this point.
        Mgr::SharedParticleDataMgr()->RecycleDynamicAttribute(new DynamicAttribute(DAT_FIXED));
        ++s_deleted;
    }
    UiParticleEmitter* CreateEmitter(UiParticleTechnique*) override { return nullptr; }
};

TEST_F(UiParticleDataManagerTest, MadeOnceWithItsFoldersAndTheEmptyTemplate) {
    // Must come before the first mgr(), which would make the manager.
    EXPECT_FALSE(Mgr::exists());
    Mgr* m = mgr();
    EXPECT_TRUE(Mgr::exists());
    EXPECT_EQ(mgr(), m);
    EXPECT_STREQ(m->GetTextureFolder(), "assets/effect/texture/");
    EXPECT_STREQ(m->GetMeshFolder(), "assets/effect/mesh/");
    EXPECT_STREQ(m->GetScriptFolder(), "assets/effect/script/");
    EXPECT_STREQ(Mgr::EMPTY_PS_NAME, "uilayer_empty_ps");
    EXPECT_NE(m->GetReader(), nullptr);
    // The empty template counts too, which puts one extra in the counts of TemplatesByName.
    EXPECT_EQ(m->GetTemplateCount(), 1u);
    MyParticleSystem* empty = m->GetTemplate(Mgr::EMPTY_PS_NAME);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsTemplate());
    EXPECT_EQ(empty->GetNumTechniques(), 0u);
    EXPECT_STREQ(empty->GetTemplateName(), "uilayer_empty_ps");
    EXPECT_EQ(empty->getGUIType(), 26);
    EXPECT_EQ(empty->getBoundBox(), e2d::Rect(-32, -32, 64, 64));
    EXPECT_EQ(m->GetTemplate("UILAYER_EMPTY_PS"), empty);
    EXPECT_EQ(m->GetSpareDynamicAttributeCount(), 0u);
}

TEST_F(UiParticleDataManagerTest, FactoriesByTypeNameWhateverTheCase) {
    s_deleted = 0;
    Mgr* m = mgr();
    // Taken as a base because the manager may come with factories of its own.
    const std::size_t emitters = m->GetEmitterFactoryCount();
    auto* circle = new TestEmitterFactory("TestCircle");
    m->AddEmitterFactory(circle);
    m->AddAffectorFactory(new TestAffectorFactory("TestColour"));
    m->AddRendererFactory(new TestRendererFactory("TestBillboard"));
    m->AddEmitterFactory(nullptr);
    EXPECT_EQ(m->GetEmitterFactoryCount(), emitters + 1);

    EXPECT_EQ(m->GetEmitterFactory("testcircle"), circle);
    EXPECT_EQ(m->GetEmitterFactory("TESTCIRCLE"), circle);
    EXPECT_EQ(m->GetEmitterFactory("TestColour"), nullptr);  // each kind has its own map
    EXPECT_EQ(m->GetEmitterFactory(nullptr), nullptr);
    // Lookup ignores case, but the factory keeps its name as spelled.
    EXPECT_STREQ(m->GetAffectorFactory("testcolour")->GetType().c_str(), "TestColour");

    // The factories store it without following it, so the address of any object serves.
    auto* technique = reinterpret_cast<UiParticleTechnique*>(&s_deleted);
    EXPECT_EQ(m->CreateEmitter("testCircle", technique), reinterpret_cast<UiParticleEmitter*>(&s_marker));
    EXPECT_EQ(s_lastTechnique, technique);
    EXPECT_EQ(m->CreateAffector("TESTCOLOUR", nullptr), reinterpret_cast<UiParticleAffector*>(&s_marker));
    EXPECT_EQ(m->CreateRenderer("testbillboard", technique), reinterpret_cast<UiParticleRenderer*>(&s_marker));
    EXPECT_EQ(m->CreateEmitter("NoSuchKind", technique), nullptr);
    EXPECT_EQ(m->CreateAffector(nullptr, technique), nullptr);
    // Registered, but as an emitter: the renderer map does not know the name.
    EXPECT_EQ(m->CreateRenderer("TestCircle", technique), nullptr);

    // A factory under a name already there takes its place; the old one is deleted.
    auto* again = new TestEmitterFactory("TESTcircle");
    // The name matches without regard to case, so `circle` is deleted here and must not be used
    // afterwards.
    m->AddEmitterFactory(again);
    EXPECT_EQ(s_deleted, 1);
    EXPECT_EQ(m->GetEmitterFactory("TestCircle"), again);
    // Replacing a factory by itself must not delete it, or the map would keep a dead pointer.
    m->AddEmitterFactory(again);  // the same one again: kept
    EXPECT_EQ(s_deleted, 1);
    EXPECT_EQ(m->GetEmitterFactory("TestCircle"), again);

    m->DestroyEmitterFactory("testcircle");
    m->DestroyAffectorFactory("TestColour");
    m->DestoryRendererFactory("TestBillboard");
    // One from the replacement and one from each of the three destroy calls.
    EXPECT_EQ(s_deleted, 4);
    EXPECT_EQ(m->GetEmitterFactory("TestCircle"), nullptr);
    m->DestroyEmitterFactory("testcircle");  // gone already: nothing
    m->DestroyAffectorFactory(nullptr);
    EXPECT_EQ(s_deleted, 4);

    // What is still registered goes with the manager.
    m->AddRendererFactory(new TestRendererFactory("Leftover"));
    Mgr::PurgeParticleDataMgr();
    EXPECT_EQ(s_deleted, 5);
}

TEST_F(UiParticleDataManagerTest, TemplatesByName) {
    Mgr* m = mgr();
    MyParticleSystem* fire = m->CreateTemplate("fx/Fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_FALSE(fire->IsTemplate());  // the reader marks it
    EXPECT_STREQ(fire->GetTemplateName(), "fx/Fire");
    // A taken name is refused and the first template stays, whereas a factory under a taken name
    // replaces the old one.
    EXPECT_EQ(m->CreateTemplate("FX/FIRE"), nullptr);
    EXPECT_EQ(m->CreateTemplate(""), nullptr);
    EXPECT_EQ(m->CreateTemplate(nullptr), nullptr);
    EXPECT_EQ(m->GetTemplate("fx/fire"), fire);
    EXPECT_TRUE(m->IsParticleTemplateExist("Fx/Fire"));
    EXPECT_FALSE(m->IsParticleTemplateExist("fx/smoke"));
    EXPECT_FALSE(m->IsParticleTemplateExist(nullptr));

    // Many names, in any order, each found again.
    std::vector<std::string> names;
    // 37 and 61 share no factor, so the 60 names are distinct and come in scrambled order: t0,
    // t37, t13, t50 and so on.
    for (int i = 0; i < 60; ++i) names.push_back("t" + std::to_string(i * 37 % 61));
    for (const std::string& n : names) ASSERT_NE(m->CreateTemplate(n.c_str()), nullptr) << n;
    // 60 names, fx/Fire and the empty template.
    EXPECT_EQ(m->GetTemplateCount(), 62u);
    for (const std::string& n : names) {
        MyParticleSystem* t = m->GetTemplate(n.c_str());
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(t->GetTemplateName(), n);
    }

    // Neither call removes a template: the pointer and the count below are unchanged.
    m->ReleaseCount("fx/fire");
    m->dumpRes();
    EXPECT_EQ(m->GetTemplate("fx/fire"), fire);
    EXPECT_EQ(m->GetTemplateCount(), 62u);

    m->DestoryTemplate("FX/fire");
    EXPECT_EQ(m->GetTemplate("fx/fire"), nullptr);
    m->DestoryTemplate("fx/fire");
    m->DestoryTemplate(nullptr);
    EXPECT_EQ(m->GetTemplateCount(), 61u);
    EXPECT_NE(m->CreateTemplate("fx/fire"), nullptr);  // the name is free again

    // Takes the empty template as well, so it has to be made again before anything asks for it.
    m->DestoryAllTemplateSystem();
    EXPECT_EQ(m->GetTemplateCount(), 0u);
    EXPECT_EQ(m->GetTemplate(Mgr::EMPTY_PS_NAME), nullptr);
    m->InitEmptyParticleSystem();
    ASSERT_NE(m->GetTemplate(Mgr::EMPTY_PS_NAME), nullptr);
    EXPECT_TRUE(m->GetTemplate(Mgr::EMPTY_PS_NAME)->IsTemplate());
    // Finds the empty template in place and adds no second one.
    m->InitEmptyParticleSystem();
    EXPECT_EQ(m->GetTemplateCount(), 1u);
}

TEST_F(UiParticleDataManagerTest, SparesAreReusedLastFirst) {
    Mgr* m = mgr();
    // Made new, as nothing is spare yet, and kept out until the end so that it stays out of the
    // reuse order.
    DynamicAttribute* fresh = m->CreateDynamicAttribute(DAT_RANDOM);
    EXPECT_EQ(fresh->GetType(), DAT_RANDOM);
    EXPECT_EQ(fresh->GetInterpolationType(), IT_LINEAR);
    DynamicAttribute* a = m->CreateDynamicAttribute(DAT_FIXED);
    DynamicAttribute* b = m->CreateDynamicAttribute(DAT_CURVED);
    a->SetAttribute(hashFileName("value"), "9");
    b->SetInterpolationType(IT_SPLINE);
    b->SetAttribute(hashFileName("point_list"), "0 0|1 1");
    // `b` goes in after `a`, so it comes out first.
    m->RecycleDynamicAttribute(a);
    m->RecycleDynamicAttribute(b);
    m->RecycleDynamicAttribute(nullptr);
    EXPECT_EQ(m->GetSpareDynamicAttributeCount(), 2u);

    DynamicAttribute* first = m->CreateDynamicAttribute(DAT_CURVED);
    EXPECT_EQ(first, b);
    // Reuse clears the points of a curve, as it sets the 9 of the fixed value below back to 0.
    EXPECT_TRUE(first->GetControlPoints().empty());
    EXPECT_EQ(first->GetInterpolationType(), IT_SPLINE);  // a spare keeps its interpolation
    DynamicAttribute* second = m->CreateDynamicAttribute(DAT_FIXED);
    EXPECT_EQ(second, a);
    EXPECT_EQ(second->GetFixedValue(), 0.0f);
    EXPECT_EQ(m->GetSpareDynamicAttributeCount(), 0u);
    // The spares are used up, so this one has to be a new object.
    DynamicAttribute* third = m->CreateDynamicAttribute(DAT_FIXED);
    EXPECT_NE(third, a);
    EXPECT_NE(third, b);

    // The spares go with the manager (the address sanitizer's leak check sees any left).
    m->RecycleDynamicAttribute(first);
    m->RecycleDynamicAttribute(second);
    m->RecycleDynamicAttribute(third);
    m->RecycleDynamicAttribute(fresh);
    // All four values are spares by now, so the purge frees them.
    Mgr::PurgeParticleDataMgr();
    EXPECT_FALSE(Mgr::exists());
}

TEST_F(UiParticleDataManagerTest, PurgeKeepsTheManagerReachableUntilItsPartsAreGone) {
    s_deleted = 0;
    Mgr* m = mgr();
    m->CreateTemplate("fx/fire");
    m->AddEmitterFactory(new HandsBackOnDelete("HandsBack"));
    Mgr::PurgeParticleDataMgr();
    // The value handed back during the purge went to the dying manager's spares (and with
    // them), not to a second manager made on the way.
    EXPECT_EQ(s_deleted, 1);
    EXPECT_FALSE(Mgr::exists());
    Mgr::PurgeParticleDataMgr();  // none: nothing

    // The next use makes a new manager that knows nothing of the old templates.
    Mgr* again = mgr();
    EXPECT_EQ(again->GetTemplate("fx/fire"), nullptr);
    EXPECT_NE(again->GetTemplate(Mgr::EMPTY_PS_NAME), nullptr);
}

}  // namespace
