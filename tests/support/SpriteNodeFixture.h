#pragma once
// The base of the sprite node tests: the recording device installed, the GUI materials
// replaced by distinct tokens (sprites only store and hand them on; restored afterwards), and
// plain textures the case owns.
#include <gtest/gtest.h>

#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"

namespace zvtest {

inline rt::Material* materialToken(int i) { return reinterpret_cast<rt::Material*>(0x1000 + 0x10 * i); }

class SpriteNodeFixture : public ::testing::Test {
protected:
    // The tokens: 1 texture, 2 separate alpha texture, 3 combined alpha, 4 text, 5 to 7 the
    // gray forms of 1 to 3.
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        rt::SetGfxDevice(&device);
        saved = e2d::guiMaterials();
        e2d::GuiMaterials& m = e2d::guiMaterials();
        m.texture = materialToken(1);
        m.textureAlphaTex = materialToken(2);
        m.textureRGBAlpha = materialToken(3);
        m.text = materialToken(4);
        m.textureGray = materialToken(5);
        m.textureAlphaTexGray = materialToken(6);
        m.textureRGBAlphaGray = materialToken(7);
    }
    void TearDown() override {
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
        for (UiTexture2D* t : textures) t->release();
        e2d::guiMaterials() = saved;
        rt::SetGfxDevice(nullptr);
    }

    // An RGBA texture of w x h grey texels, released after the case.
    UiTexture2D* texture(int w = 64, int h = 64) {
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 200);
        auto* t = new UiTexture2D();
        EXPECT_TRUE(t->initWithData(px.data(), static_cast<ssize_t>(px.size()), UiTexture2D::PixelFormat::RGBA8888, w,
                                    h, e2d::Size(float(w), float(h))));
        textures.push_back(t);
        return t;
    }

    rt::RecordingGfxDevice device{nullptr};
    e2d::GuiMaterials saved;
    std::vector<UiTexture2D*> textures;
};

}  // namespace zvtest
