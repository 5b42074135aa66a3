#pragma once
// The base of the 2D pixel tests: the 2D renderer drawing for real on the OpenGL ES device
// into a square target, one design point a pixel, the design origin at the target's centre.
// A frame is recorded, drawn over the background and read back; a picture is compared with
// the test's own composition and left with its expected twin in the build's pixel-tests/.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlesTestDevice.h"
#include "PixelCompositor.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/runtime/player/ScreenManager.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiRenderer.h"

namespace testgles {

const int kUiTargetSize = 256;

class UiPixelFixture : public ::testing::Test {
protected:
    explicit UiPixelFixture(const testimg::RGBAf& background) : m_background(background) {}

    // The target and the GL view; a fixture with services to install between the two makes
    // its own SetUp from openTarget and openView.
    void SetUp() override {
        openTarget();
        if (HasFatalFailure()) return;
        openView();
    }

    // The device, installed, and the screen of the target's size; a fatal failure without GL.
    void openTarget() {
        android::setLogEcho(false);
        std::string error;
        gles = makeDevice(kUiTargetSize, kUiTargetSize, &error);
        ASSERT_NE(gles, nullptr) << error;
        rt::SetGfxDevice(gles.get());
        rt::GetScreenManager().SetSize(kUiTargetSize, kUiTargetSize);
    }
    // The director's GL view: the frame is the target, one point a pixel; and the GUI materials.
    void openView() {
        e2d::GLView* view = e2d::GLView::create("game");
        view->setFrameSize(kUiTargetSize, kUiTargetSize);
        e2d::Director::getInstance()->setOpenGLView(view);
        view->setDesignResolutionSize(kUiTargetSize, kUiTargetSize, e2d::ResolutionPolicy::EXACT_FIT);
        InitializeGUIShaders();
    }
    void closeTarget() {
        rt::SetGfxDevice(nullptr);
        gles.reset();
    }

    // Records a frame into `r` (`record` adds its draws under the target's projection), draws
    // it over the background and reads the target back.
    testimg::Image renderFrame(UiRenderer* r, const std::function<void(UiRenderer*)>& record) {
        e2d::Mat4 projection;
        const float half = kUiTargetSize / 2.0f;
        projection.SetOrtho(-half, half, -half, half, -1000, 1000);
        r->clean();
        r->pushProjectionMatrix(projection, -2000);
        r->pushViewMatrix(e2d::Mat4(), -2000);
        record(r);
        r->popViewMatrix(2000);
        r->popProjectionMatrix(2000);
        r->visit();
        gles->ResetCameraState(rt::RectInt(0, 0, kUiTargetSize, kUiTargetSize));
        gles->Clear(rt::kGfxClearAll, rt::ColorRGBAf(m_background.r, m_background.g, m_background.b, 1), 1, 0);
        r->renderOverlays();
        std::vector<uint8_t> px(kUiTargetSize * kUiTargetSize * 4);
        EXPECT_TRUE(gles->ReadPixels(0, 0, kUiTargetSize, kUiTargetSize, px.data()));
        return testimg::fromBottomUp(px.data(), kUiTargetSize, kUiTargetSize);
    }

    // Leaves "<name>.png" and "<name>-expected.png" and expects them to agree within 2.
    void expectPicture(const std::string& name, const testimg::Canvas& canvas, const testimg::Image& shown) {
        testgles::expectPicture(name, canvas.image(), shown);
    }

    std::unique_ptr<rt::GlesGfxDevice> gles;

private:
    testimg::RGBAf m_background;
};

}  // namespace testgles
