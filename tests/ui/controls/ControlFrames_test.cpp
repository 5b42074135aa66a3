// A push button played through the player loop's frames, touched the way the player's input
// reaches the game (runtime touches in pixels, y from the top, turned into 2D touches by the UI
// layer's frame driver): it lays out at the frame's draw, zooms over the frames that follow
// and reports the tap, with "BtnTouchDown" heard once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/extension/ControlButton.h"
#include "platform/engine2d/extension/Scale9Sprite.h"
#include "platform/engine2d/nodes/Scene.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/runtime/player/InputManager.h"
#include "script/state/LuaStackSetup.h"
#include "support/ControlFixture.h"
#include "support/UiFrameHarness.h"
#include "ui2d/layer/UiLayerUpdate.h"

namespace {

TEST(ControlFramesTest, AButtonTappedThroughThePlayersFrames) {
    zvtest::UiFrameHarness h;
    h.makeReady(1920, 1080);  // design 1280 x 720, 1.5 pixels a point
    for (int i = 0; i < 5 && !IsUiLayerSetUp(); ++i) h.step();
    ASSERT_TRUE(IsUiLayerSetUp());
    installLuaStackHooks();
    e2d::ScriptEngine::getInstance()->executeString("sounds = 0 function BtnTouchDown() sounds = sounds + 1 end");

    e2d::Director* director = e2d::Director::getInstance();
    e2d::Scene* scene = e2d::Scene::create();
    director->runWithScene(scene);
    e2d::Node* title = e2d::Node::create();
    title->setContentSize(e2d::Size(100, 20));
    e2d::ControlButton* button = e2d::ControlButton::create(title, e2d::Scale9Sprite::create());
    button->setAdjustBackgroundImage(true);
    button->setPosition(200, 600);  // pixels (300, 1080 - 900)
    scene->addChild(button);
    zvtest::EventLog* log = new zvtest::EventLog();
    log->listen(button);
    h.step();
    EXPECT_EQ(e2d::Size(116, 24), button->getContentSize());  // laid out at the frame's draw

    rt::InputManager& input = rt::GetInputManager();
    input.SetTouch(2, 300.0f, 180.0f, rt::kTouchBegan);
    h.step();
    h.steps(3);  // the zoom runs over the frames
    EXPECT_NEAR(1.1f, button->getScale(), 1e-4);
    input.SetTouch(2, 310.0f, 180.0f, rt::kTouchMoved);
    h.step();
    input.SetTouch(2, 310.0f, 180.0f, rt::kTouchEnded);
    h.step();
    h.steps(3);
    EXPECT_NEAR(1.0f, button->getScale(), 1e-4);
    EXPECT_EQ((std::vector<std::string>{"down", "drag inside", "up inside"}), log->take());
    lua_State* L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
    lua_getglobal(L, "sounds");
    EXPECT_EQ(1, lua_tointeger(L, -1));
    lua_pop(L, 1);

    // A touch beside it reaches nothing.
    input.SetTouch(3, 500.0f, 180.0f, rt::kTouchBegan);
    h.step();
    input.SetTouch(3, 500.0f, 180.0f, rt::kTouchEnded);
    h.step();
    EXPECT_TRUE(log->take().empty());
    log->release();
}

}  // namespace
