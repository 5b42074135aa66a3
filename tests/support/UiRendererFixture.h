#pragma once
// A 2D renderer over the recording device for tests: the device is installed, the screen is
// 800 x 600 (the director's GL view too, over a 400 x 300 design), the GUI materials exist, and each case starts with a fresh renderer and an empty
// call log. Helpers make quads and textures whose draws a test can tell apart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/player/ScreenManager.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiRenderer.h"

class UiRendererFixture : public ::testing::Test {
public:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        rt::SetGfxDevice(&device);
        rt::GetScreenManager().SetSize(800, 600);
        InitializeGUIShaders();
        // A GL view of 800 x 600 frame pixels over a 400 x 300 design: two pixels a point.
        e2d::GLView* view = e2d::GLView::create("game");
        view->setFrameSize(800, 600);
        e2d::Director::getInstance()->setOpenGLView(view);
        view->setDesignResolutionSize(400, 300, e2d::ResolutionPolicy::EXACT_FIT);
        renderer = CreateRender();
        renderer->init();
        renderer->clean();
        device.ClearCalls();
    }
    void TearDown() override {
        ReleaseRender();
        e2d::Director::destroyInstance();
        for (UiTexture2D* t : textures) t->release();
        rt::SetGfxDevice(nullptr);
    }

    // A 2D texture over a new runtime texture of w x h (kept until the case ends).
    UiTexture2D* makeTexture(int w = 4, int h = 4) {
        auto rtTex = std::make_unique<rt::Texture2D>();
        rtTex->InitTexture(w, h, rt::kTexFormatRGBA32);
        auto* t = new UiTexture2D();
        t->setInternal(rtTex.get());
        runtimeTextures.push_back(std::move(rtTex));
        textures.push_back(t);
        return t;
    }

    // `n` unit quads at (x, y) with vertex colour `c`; kept until the case ends.
    const e2d::VertexQuad* quads(int n, float x = 0, float y = 0, e2d::Color4B c = e2d::Color4B(255, 255, 255, 255)) {
        quadStore.emplace_back(static_cast<size_t>(n));
        for (e2d::VertexQuad& q : quadStore.back()) {
            q.tl.position = e2d::Vec3(x, y + 1, 0);
            q.bl.position = e2d::Vec3(x, y, 0);
            q.tr.position = e2d::Vec3(x + 1, y + 1, 0);
            q.br.position = e2d::Vec3(x + 1, y, 0);
            q.tl.uv = {0, 0};
            q.bl.uv = {0, 1};
            q.tr.uv = {1, 0};
            q.br.uv = {1, 1};
            q.tl.colour = q.bl.colour = q.tr.colour = q.br.colour = c;
        }
        return quadStore.back().data();
    }

    // Device lines of one kind, as text.
    std::vector<std::string> lines(rt::GfxCallKind kind) const {
        std::vector<std::string> out;
        for (const rt::GfxCall& c : device.CallsOf(kind)) out.push_back(c.ToString());
        return out;
    }
    std::vector<unsigned> drawFlagsWords() const {
        std::vector<unsigned> out;
        for (const rt::GfxCall& c : device.CallsOf(rt::GfxCallKind::DrawBuffers))
            out.push_back(static_cast<unsigned>(c.ints[3]));
        return out;
    }

    rt::RecordingGfxDevice device{nullptr};
    UiRenderer* renderer = nullptr;
    const e2d::Mat4 identity;
    std::vector<std::unique_ptr<rt::Texture2D>> runtimeTextures;
    std::vector<UiTexture2D*> textures;
    std::vector<std::vector<e2d::VertexQuad>> quadStore;
};
