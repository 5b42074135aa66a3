// Layouts configuring the controls through their property sets, with the resource service
// loading the pictures they name: a plain control takes touches only when its layout says so,
// buttons take their backgrounds (plain or sliced as the layout's order of keys gives the
// switch) and lay out to them once they arrive, a nine-patch keeps the insets its layout gives
// a picture without any, and a sprite shows its frame flipped.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/extension/ControlButton.h"
#include "platform/engine2d/nodes/Scene.h"
#include "support/ControlFixture.h"
#include "support/ZspriteFixture.h"
#include "ui/controls/Scale9SpriteUI.h"
#include "ui/layout/UiControlFactoryManager.h"
#include "ui/layout/UiControlLayoutAuxiliary.h"
#include "ui/properties/UiControlPropertyManager.h"
#include "ui/properties/UiPropertySet.h"
#include "ui2d/sprite/SpriteUI.h"

namespace {

using e2d::Control;
using e2d::Size;

const char kLayout[] = R"(<Layout>
  <Window Type="UiNode" Name="root">
    <Window Type="UiControl" Name="plain">
      <Property Name="ContentSize" Value="{100, 100}"/><Property Name="Position" Value="{100, 100}"/>
    </Window>
    <Window Type="UiControl" Name="touchy">
      <Property Name="ContentSize" Value="{100, 100}"/><Property Name="Position" Value="{300, 100}"/>
      <Property Name="TouchEnabled" Value="true"/>
    </Window>
    <Window Type="UiControlButton" Name="ok">
      <Property Name="StateNormalBackgroundSprite" Value="ui.zsprite:btn"/>
      <Property Name="EnabledScale9" Value="true"/>
      <Property Name="Position" Value="{200, 300}"/>
    </Window>
    <Window Type="UiControlButton" Name="wide">
      <Property Name="EnabledScale9" Value="true"/>
      <Property Name="ContentSize" Value="{120, 40}"/>
      <Property Name="StateNormalBackgroundSprite" Value="ui.zsprite:btn"/>
      <Property Name="Position" Value="{400, 300}"/>
    </Window>
    <Window Type="UiScale9SpriteUI" Name="frame">
      <Property Name="Image" Value="frame.tga"/><Property Name="CapInsets" Value="{{4, 4},{8, 8}}"/>
      <Property Name="ContentSize" Value="{64, 32}"/>
    </Window>
    <Window Type="UiSpriteUI" Name="icon">
      <Property Name="Image" Value="ui.zsprite:icon"/><Property Name="FlipX" Value="true"/>
    </Window>
  </Window>
</Layout>)";

zspritefile::Bytes sheet() {
    zspritefile::Sheet2 s;
    s.image = zspritefile::tgaFilled(64, 64, zspritefile::Rgba{10, 200, 30, 255});
    zspritefile::Frame2 btn, icon;
    btn.width = 48;
    btn.height = 20;
    btn.insets = {{4, 4, 4, 4}};
    btn.name = "btn";
    icon.y = 32;
    icon.width = 12;
    icon.height = 10;
    icon.name = "icon";
    s.frames = {btn, icon};
    return zspritefile::writeFormat2(s);
}

class ControlLayoutsTest : public zvtest::ZspriteFixture {
protected:
    void SetUp() override {
        zvtest::ZspriteFixture::SetUp();
        file("ui.zsprite", sheet());
        file("frame.tga", zspritefile::tgaFilled(20, 20, zspritefile::Rgba{200, 0, 0, 255}));
        scene = e2d::Scene::create();
        director->runWithScene(scene);
        director->drawScene();
        registry = UiControlLayoutAuxiliary::create();
        registry->retain();
        ASSERT_TRUE(registry->createLayoutAuxiliaryByData(reinterpret_cast<const unsigned char*>(kLayout),
                                                          static_cast<int>(sizeof kLayout - 1)));
        scene->addChild(registry->getRootCtrl());
        log = new zvtest::EventLog();
    }
    void TearDown() override {
        log->release();
        registry->release();
        e2d::AutoreleasePool::getInstance()->clear();
        UiControlPropertyManager::releaseInstance();
        UiControlFactoryManager::releaseInstance();
        zvtest::ZspriteFixture::TearDown();
    }
    template <class T>
    T* control(const char* name) {
        T* node = dynamic_cast<T*>(registry->getControl(name));
        EXPECT_NE(nullptr, node) << name;
        return node;
    }
    // Frames, each drawn, until every picture of the layout is in.
    bool settled() {
        return pumpUntil([this] {
            director->drawScene();
            for (const char* name : {"frame"})
                if (!control<Scale9SpriteUI>(name)->isUISourceLoaded()) return false;
            return control<SpriteUI>("icon")->isUISourceLoaded() &&
                   control<e2d::ControlButton>("ok")->getBackgroundSprite()->getContentSize() != Size::ZERO &&
                   control<e2d::ControlButton>("wide")->getBackgroundSprite()->getBatchNode() != nullptr;
        });
    }
    void tap(float x, float y) {
        const intptr_t id = 3;
        director->getOpenGLView()->handleTouchesBegin(1, &id, &x, &y);
        director->getOpenGLView()->handleTouchesEnd(1, &id, &x, &y);
    }

    e2d::Scene* scene = nullptr;
    UiControlLayoutAuxiliary* registry = nullptr;
    zvtest::EventLog* log = nullptr;
};

TEST_F(ControlLayoutsTest, APlainControlTakesTouchesOnlyWhenItsLayoutSaysSo) {
    Control* plain = control<Control>("plain");
    Control* touchy = control<Control>("touchy");
    EXPECT_FALSE(plain->isTouchEnabled());  // defaults are not applied
    EXPECT_TRUE(touchy->isTouchEnabled());
    log->listen(plain, Control::EventTouchDown);
    log->listen(touchy, Control::EventTouchUpInside);
    tap(100, 100);
    tap(300, 100);
    EXPECT_EQ((std::vector<std::string>{"up inside"}), log->take());
}

TEST_F(ControlLayoutsTest, ButtonsNinePatchesAndSpritesTakeTheirPictures) {
    ASSERT_TRUE(settled());
    director->drawScene();
    // The first button's background came before the switch: plain, the picture's size.
    auto* ok = control<e2d::ControlButton>("ok");
    EXPECT_TRUE(ok->isScale9Enabled());
    EXPECT_NE(nullptr, ok->getBackgroundSprite()->getPlainSprite());
    EXPECT_EQ(Size(48, 20), ok->getContentSize());
    EXPECT_STREQ("ui.zsprite:btn",
                 UiControlPropertyManager::sharePropManger()->getPropertySet(5)->getProperty(ok, "StateNormalBackgroundSprite"));
    // The second one's after it: sliced to the size asked.
    auto* wide = control<e2d::ControlButton>("wide");
    EXPECT_EQ(Size(120, 40), wide->getBackgroundSprite()->getContentSize());
    EXPECT_EQ(Size(120, 40), wide->getContentSize());
    EXPECT_EQ(e2d::Rect(4, 4, 40, 12), wide->getBackgroundSprite()->getCapInsets());  // the frame's insets
    // Touches reach the buttons where they now are.
    log->listen(ok, Control::EventTouchUpInside);
    log->listen(wide, Control::EventTouchDown);
    tap(200 + 23, 300 + 9);
    tap(400 - 59, 300 - 19);
    tap(400 - 61, 300);
    EXPECT_EQ((std::vector<std::string>{"up inside", "down"}), log->take());

    // A picture without insets of its own keeps the layout's; the size given stays.
    auto* frame = control<Scale9SpriteUI>("frame");
    EXPECT_EQ(e2d::Rect(4, 4, 8, 8), frame->getCapInsets());
    EXPECT_EQ(Size(64, 32), frame->getContentSize());
    ASSERT_NE(nullptr, frame->getPiece(e2d::Scale9Sprite::Centre));
    EXPECT_EQ(e2d::Rect(4, 4, 8, 8), frame->getPiece(e2d::Scale9Sprite::Centre)->getTextureRect());

    auto* icon = control<SpriteUI>("icon");
    EXPECT_TRUE(icon->isFlippedX());
    EXPECT_EQ(e2d::Rect(0, 32, 12, 10), icon->getTextureRect());
}

}  // namespace
