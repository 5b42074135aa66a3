// The 2D layer's bridges to the "Main Camera": the first material of an object, the placing
// factors, the background colour, a background object taken from the game's resources and an
// animation played in a loop.
#include <gtest/gtest.h>

#include <memory>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/animation/AnimationClip.h"
#include "platform/runtime/animation/AnimationState.h"
#include "platform/runtime/app/GlobalManagers.h"
#include "platform/runtime/files/AssetLoading.h"
#include "platform/runtime/files/PersistentManager.h"
#include "platform/runtime/files/ResourceManager.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/Transform.h"
#include "storage/runtime/SerializedRead.h"
#include "storage/vfs/Vfs.h"
#include "support/SerializedFileWriter.h"
#include "support/TestFiles.h"
#include "ui2d/renderer/MainCameraBridge.h"

namespace {

const uint32_t kClassGameObject = 1;
const uint32_t kClassMaterial = 21;

rt::Material* newMaterial() { return rt::Material::CreateMaterialCopy(*rt::Material::GetDefaultMaterial(), 0); }

// A game object with a mesh renderer whose slots hold `materials` (null: an empty slot).
rt::GameObject* withRenderer(const char* name, std::initializer_list<rt::Material*> materials) {
    rt::GameObject* o = rt::GameObject::Create(name);
    auto* r = o->AddComponent<rt::MeshRenderer>();
    r->SetMaterialCount(static_cast<int>(materials.size()));
    int i = 0;
    for (rt::Material* m : materials) r->SetMaterial(m, i++);
    return o;
}

// The game's background objects: a game object with a renderer, read from its bytes.
rt::Object* readBackground(const rt::SerializedObject& object) {
    rt::GameObject* o = withRenderer(rt::ReadAssetName(object).c_str(), {newMaterial()});
    return o;
}

using serfix::fixtureObject;
using serfix::namedAssetBytes;

class MainCameraBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        director = e2d::Director::getInstance();
        e2d::GLView* view = e2d::GLView::create("game");
        view->setFrameSize(1600, 900);
        director->setOpenGLView(view);
        view->setDesignResolutionSize(1280, 720, e2d::ResolutionPolicy::EXACT_FIT);
    }
    void TearDown() override {
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
        // The scene first: the background object is both a loaded asset and in the scene,
        // and only the scene's way of destroying takes it off its parent.
        rt::GameObject::DestroyAll();
        rt::UnloadAllLoadedAssets();
        rt::GetPersistentManager().UnloadNonDirtyStreams();
        static const uint8_t kEmpty[4] = {0, 0, 0, 0};
        rt::GetResourceManager().TransferContainer(kEmpty, 4, rt::GetPersistentManager());
        vfsInit(&vfsTable3D);
    }
    rt::Camera* mainCamera(const rt::Vector3f& at, float orthographicSize) {
        rt::GameObject* o = rt::GameObject::Create("Main Camera");
        o->GetTransform().SetPosition(at);
        rt::Camera* c = o->AddComponent<rt::Camera>();
        c->SetOrthographic(true);
        c->SetOrthographicSize(orthographicSize);
        return c;
    }
    // "mainData" in the 3D search table naming "bg/hill" (a game object) and "bg/paint" (a
    // material).
    void mountGame() {
        static bool installed = false;
        if (!installed) InstallSerializedFileReading();
        installed = true;
        rt::RegisterAssetReader(kClassGameObject, readBackground);
        const serfix::Bytes container =
            serfix::buildContainerBytes({{"bg/hill", "mainData", 2}, {"bg/paint", "mainData", 3}});
        ASSERT_TRUE(testfiles::writeFileBytes(
            game / "mainData",
            serfix::buildSerializedFile({fixtureObject(1, rt::kClassResourceManagerData, container),
                                         fixtureObject(2, kClassGameObject, namedAssetBytes("hill")),
                                         fixtureObject(3, kClassMaterial, namedAssetBytes("paint"))})));
        ASSERT_EQ(vfsMount(&vfsTable3D, game.pathWithSlash().c_str(), true, "", false, false), 1);
        ASSERT_TRUE(rt::LoadGlobalManagersOfMainData("mainData"));
    }

    e2d::Director* director = nullptr;
    testfiles::TempDir game{"zv_maincamera"};
};

TEST_F(MainCameraBridgeTest, FindMaterialTakesTheFirstRenderersFirstSlot) {
    rt::Material* first = newMaterial();
    EXPECT_EQ(FindMaterial(withRenderer("two", {first, newMaterial()})), first->GetInstanceID());
    EXPECT_EQ(FindMaterial(withRenderer("empty slot", {nullptr})), 0);
    EXPECT_EQ(FindMaterial(withRenderer("no slots", {})), 0);
    EXPECT_EQ(FindMaterial(rt::GameObject::Create("bare")), 0);
    EXPECT_EQ(FindMaterial(nullptr), 0);
}

TEST_F(MainCameraBridgeTest, PlacingFactorsComeFromTheCameraAndTheVisibleHeight) {
    float s = -1, x = -1, y = -1;
    ui2tbxCoord(&s, &x, &y);  // no camera yet
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);

    mainCamera(rt::Vector3f(3.0f, -4.5f, -10.0f), 5.0f);
    ui2tbxCoord(&s, &x, &y);
    EXPECT_FLOAT_EQ(s, 10.0f / 720.0f);  // the visible height spans twice the orthographic size
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FLOAT_EQ(y, -4.5f);
    ui2tbxCoord(nullptr, nullptr, nullptr);  // outputs are optional
}

TEST_F(MainCameraBridgeTest, BackgroundColourUnpacksEachByte) {
    _SetBackgroundColor(0x11223344u);  // no camera: nothing happens
    rt::Camera* camera = mainCamera(rt::Vector3f(0, 0, -10), 5.0f);
    _SetBackgroundColor(0xFF8000CCu);
    const rt::ColorRGBAf c = camera->GetBackgroundColor();
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 204.0f / 255.0f);
}

TEST_F(MainCameraBridgeTest, BackgroundObjectGoesUnderTheCamera) {
    mountGame();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(_SetBackgroundObject("bg/hill", 2.0f, 3.0f, 0x000000FFu), nullptr);  // no camera yet
    EXPECT_TRUE(android::logContains("no Main Camera"));

    rt::Camera* camera = mainCamera(rt::Vector3f(1.0f, 1.0f, -10.0f), 5.0f);
    rt::GameObject* hill = _SetBackgroundObject("bg/hill", 2.0f, 3.0f, 0x336699FFu);
    ASSERT_NE(hill, nullptr);
    EXPECT_EQ(hill->GetName(), "hill");
    EXPECT_EQ(hill->GetTransform().GetParent(), &camera->GetGameObject()->GetTransform());
    const rt::Vector3f p = hill->GetTransform().GetLocalPosition();
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.y, 3.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().g, 102.0f / 255.0f);
    rt::Material* material = hill->QueryComponent<rt::Renderer>()->GetMaterial(0);
    EXPECT_EQ(material->GetCustomRenderQueue(), 2100);

    // Not a game object, not there, no name: nothing, and the camera keeps its colour.
    EXPECT_EQ(_SetBackgroundObject("bg/paint", 0, 0, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(_SetBackgroundObject("bg/none", 0, 0, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(_SetBackgroundObject("", 0, 0, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(_SetBackgroundObject(nullptr, 0, 0, 0xFFFFFFFFu), nullptr);
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().g, 102.0f / 255.0f);
}

TEST_F(MainCameraBridgeTest, PlayAnimationLoopsTheNamedClip) {
    rt::GameObject* o = rt::GameObject::Create("dancer");
    auto* animation = o->AddComponent<rt::Animation>();
    rt::LegacyAnimation& legacy = animation->GetLegacyAnimation();
    legacy.AddClip(std::make_shared<rt::AnimationClip>("spin"), "spin");

    _playAnimation(o, "spin");
    ASSERT_NE(legacy.GetState("spin"), nullptr);
    EXPECT_EQ(legacy.GetState("spin")->GetWrapMode(), rt::kWrapLoop);
    EXPECT_TRUE(legacy.IsPlaying("spin"));

    _playAnimation(o, "missing");  // no state: nothing plays, nothing breaks
    EXPECT_TRUE(legacy.IsPlaying("spin"));
    _playAnimation(rt::GameObject::Create("still"), "spin");
    _playAnimation(nullptr, "spin");
    _playAnimation(o, nullptr);
}

}  // namespace
