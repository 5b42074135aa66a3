// The whole road of a frame on the OpenGL ES device: colour layers in a render group of the
// game scene, recorded by the director's draw, handed to the runtime as the UI layer's
// intermediate renderer and drawn when the "UI Camera" renders after the main camera has
// cleared the target. The picture read back is compared with this test's own composition
// (the group's camera puts the design origin at the centre of the target, one design point
// being frame width / design width pixels).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/nodes/Layer.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "support/GlesTestDevice.h"
#include "support/PixelCompositor.h"
#include "support/UiFrameHarness.h"
#include "ui2d/layer/UiLayerUpdate.h"
#include "ui2d/scene/GameScene.h"

namespace {

using testimg::Blend;
using testimg::RGBAf;

const int kWidth = 320, kHeight = 200;  // a design of 1024 x 640: 0.3125 pixels a point
const float kPointsPerPixel = 1024.0f / kWidth;

RGBAf colourOf(const e2d::Color4B& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// A colour layer covering pixels [x0, x1) x [y0, y1) (y up) of the target.
e2d::LayerColor* layerOverPixels(int x0, int y0, int x1, int y1, const e2d::Color4B& colour) {
    e2d::LayerColor* layer =
        e2d::LayerColor::create(colour, (x1 - x0) * kPointsPerPixel, (y1 - y0) * kPointsPerPixel);
    layer->setPosition((x0 - kWidth / 2) * kPointsPerPixel, (y0 - kHeight / 2) * kPointsPerPixel);
    return layer;
}

TEST(UiLayerPixelsTest, AColourLayerInARenderGroupLandsWhereTheUiCameraPutsIt) {
    std::string error;
    std::unique_ptr<rt::GlesGfxDevice> gles = testgles::makeDevice(kWidth, kHeight, &error);
    ASSERT_NE(nullptr, gles) << error;
    rt::SetGfxDevice(gles.get());
    {
        zvtest::UiFrameHarness h(zvtest::UiFrameHarness::kUiRenderer);
        h.makeReady(kWidth, kHeight);
        // The main camera clears the target; the UI camera clears only depth and stencil.
        rt::GameObject* mainObject = rt::GameObject::Create("Main Camera");
        mainObject->SetTag("MainCamera");
        rt::Camera* mainCamera = mainObject->AddComponent<rt::Camera>();
        mainCamera->SetClearFlags(rt::kClearSolidColor);
        const e2d::Color4B background(30, 50, 70, 255);
        mainCamera->SetBackgroundColor(rt::ColorRGBAf(30 / 255.0f, 50 / 255.0f, 70 / 255.0f, 1.0f));
        h.steps(3);
        ASSERT_TRUE(IsUiLayerSetUp());
        ASSERT_EQ(e2d::Size(1024, 640), e2d::Director::getInstance()->getWinSize());

        GameScene* scene = GameScene::create();
        e2d::Director::getInstance()->runWithScene(scene);
        const e2d::Color4B red(200, 40, 60, 255), green(20, 180, 90, 128), blue(40, 60, 220, 255);
        scene->addToRenderGroup(layerOverPixels(80, 50, 240, 150, red), 100, 1);
        scene->addToRenderGroup(layerOverPixels(160, 100, 300, 190, green), 100, 2);  // over the red, half seen
        e2d::LayerColor* below = layerOverPixels(10, 10, 100, 80, blue);
        scene->addToRenderGroup(below, 100, -1);
        h.step();

        std::vector<uint8_t> px(kWidth * kHeight * 4);
        ASSERT_TRUE(gles->ReadPixels(0, 0, kWidth, kHeight, px.data()));
        const testimg::Image shown = testimg::fromBottomUp(px.data(), kWidth, kHeight);

        testimg::Canvas canvas(kWidth, kHeight, colourOf(background));
        auto flat = [](const e2d::Color4B& c) { return [c](float, float) { return colourOf(c); }; };
        canvas.quad(10, 10, 100, 80, Blend::Alpha, flat(blue));
        canvas.quad(80, 50, 240, 150, Blend::Alpha, flat(red));
        canvas.quad(160, 100, 300, 190, Blend::Alpha, flat(green));
        testgles::expectPicture("ui-layer-frame", canvas.image(), shown);
        // Not a frame of background: each layer left its colour.
        EXPECT_EQ(200, shown.at(120, kHeight - 1 - 70)[0]);
        EXPECT_EQ(220, shown.at(20, kHeight - 1 - 20)[2]);
    }
    rt::SetGfxDevice(nullptr);
}

}  // namespace
