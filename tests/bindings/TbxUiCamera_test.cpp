// The 2D layer holds the runtime's cameras it draws with by instance id: a script that
// destroys the "UI Camera" or the main camera leaves the layer with no camera, never with a
// dangling one, and the frames go on (the address sanitizer build shows any use after free).
#include <gtest/gtest.h>

#include "platform/engine2d/director/Director.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "support/TbxStateFixture.h"
#include "support/UiFrameHarness.h"
#include "ui2d/layer/UiLayerUpdate.h"
#include "ui2d/renderer/UiRenderer.h"
#include "ui2d/scene/GameScene.h"

namespace {

using zvtest::TbxStateTest;

TEST_F(TbxStateTest, CamerasAScriptDestroysAreNeverUsedByThe2DLayer) {
    e2d::Director::destroyInstance();  // the UI layer's set-up makes its own, with the system's renderer
    zvtest::UiFrameHarness h(zvtest::UiFrameHarness::kUiRenderer);
    h.makeReady(320, 200);
    rt::GameObject* mainObject = rt::GameObject::Create("Main Camera");
    mainObject->SetTag("MainCamera");
    mainObject->AddComponent<rt::Camera>();
    h.steps(3);
    ASSERT_TRUE(IsUiLayerSetUp());
    GameScene* scene = GameScene::create();
    e2d::Director::getInstance()->runWithScene(scene);
    h.step();

    rt::Camera* ui = GetUiCamera();
    ASSERT_NE(ui, nullptr);
    UiRenderer* renderer = GetRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getUICamera(), ui);
    EXPECT_NE(scene->getRuntimeCamera(), nullptr);

    ASSERT_EQ(run("local ui = GameObject.Find('UI Camera') assert(ui:GetComponent('Camera')) ui:DestroyImmediate() "
                  "GameObject.Find('Main Camera'):DestroyImmediate()"),
              "");
    EXPECT_EQ(GetUiCamera(), nullptr);
    EXPECT_EQ(renderer->getUICamera(), nullptr);
    EXPECT_EQ(scene->getRuntimeCamera(), nullptr);
    // New cameras in the freed places are not taken for the old ones.
    ASSERT_EQ(run("for i = 1, 4 do GameObject.New('c' .. i):AddComponent('Camera') end"), "");
    EXPECT_EQ(GetUiCamera(), nullptr);
    EXPECT_EQ(renderer->getUICamera(), nullptr);
    h.steps(3);  // the 2D layer's frames start from the identity now
    EXPECT_EQ(scene->getRuntimeCamera(), nullptr);
}

}  // namespace
