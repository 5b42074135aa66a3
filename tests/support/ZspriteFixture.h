#pragma once
// A 2D layer with its services for the zsprite tests: the director made through the system's
// services (a recording 2D renderer, the resource service, the texture decoder and the
// zsprite manager, each scheduled as the director does), its GL view set so the worker
// threads run, a recording graphics device for the textures, and a temporary folder the file
// layer reads. Frames are stepped by hand; `pumpUntil` steps until a condition holds while
// the threads work. Users that record what they are told are here too.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/engine2d/textures/Image.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "storage/res/ResService.h"
#include "support/RecordingRenderer.h"
#include "support/TestFiles.h"
#include "zsprite/ZspriteWriter.h"
#include "ui2d/director/UiDirectorServices.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/zsprite/UiResZsprite.h"
#include "ui2d/zsprite/UiResZspriteManager.h"

namespace zvtest {

// What a user was told.
struct ToldResource {
    ResObj* resource;
    int state;
    bool fromRecord;  // told by the object itself (not deferred by the manager)
};

class RecordingUser : public UiResourceProtocol {
public:
    void setResource(ResObj* resource, void* userData) override {
        told.push_back(ToldResource{resource, resource ? resource->GetLoadState() : -1, userData != nullptr});
        if (onTold) onTold(resource);
    }
    std::vector<ToldResource> told;
    std::function<void(ResObj*)> onTold;
};

class ZspriteFixture : public ::testing::Test {
public:
    static e2d::Renderer* makeRenderer() { return new RecordingRenderer(); }
    static void releaseRenderer(e2d::Renderer* r) { delete r; }

    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        rt::SetGfxDevice(&device);
        InitializeGUIShaders();
        e2d::FileUtils::getInstance()->setSearchPaths({dir.path()});
        UiDirectorServices::setRendererMaker(makeRenderer, releaseRenderer);
        UiDirectorServices::install();
        director = e2d::Director::getInstance();
        e2d::GLView* view = e2d::GLView::create("game");
        view->setFrameSize(640, 480);
        director->setOpenGLView(view);
        // Nothing compressed is taken unless a test says so (the recording device takes all).
        e2d::Image::setDeviceFormats(0);
        manager = UiResZspriteManager::getInstance();
        savedTarget = UiTexture2D::s_cacheMemoryTarget;
        savedMax = UiTexture2D::s_maxCacheMemory;
        // Memory pressure only where a test makes it.
        UiTexture2D::s_cacheMemoryTarget = 1 << 20;
        UiTexture2D::s_maxCacheMemory = 1 << 21;
    }
    void TearDown() override {
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
        UiDirectorServices::uninstall();
        UiDirectorServices::setRendererMaker(nullptr, nullptr);
        e2d::FileUtils::destroyInstance();
        UiTexture2D::s_cacheMemoryTarget = savedTarget;
        UiTexture2D::s_maxCacheMemory = savedMax;
        e2d::Image::setDeviceFormats(0);
        rt::SetGfxDevice(nullptr);
    }

    // One frame: the engine time moves on, the scheduler ticks (the services deliver), the
    // autorelease pool is cleared.
    void step(float dt = 1.0f / 60.0f) { director->stepFrame(dt); }

    // Steps frames until `done` holds (the worker threads run meanwhile); false after 10 s.
    bool pumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 10000; ++i) {
            if (done()) return true;
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Until the sheet is ready or failed.
    bool settle(ResObj* sheet) {
        return pumpUntil([sheet] { return sheet->GetLoadState() == kResStateReady || sheet->GetLoadState() == kResStateFailed; });
    }

    std::string file(const std::string& name, const zspritefile::Bytes& bytes) {
        EXPECT_TRUE(testfiles::writeFileBytes(dir.file(name), bytes));
        return name;
    }

    // Loads `name` through the manager and waits until it has settled.
    UiResZsprite* load(const std::string& name, RecordingUser* user) {
        ResObj* object = nullptr;
        manager->AsyncLoad(name.c_str(), user, &object, 1, static_cast<unsigned>(-1), false);
        EXPECT_NE(nullptr, object);
        if (object) {
            EXPECT_TRUE(settle(object));
        }
        return static_cast<UiResZsprite*>(object);
    }
    // The same from bytes in memory.
    UiResZsprite* present(const std::string& name, const zspritefile::Bytes& bytes, RecordingUser* user) {
        ResObj* object = nullptr;
        manager->AsyncPresent(bytes.data(), bytes.size(), name.c_str(), user, &object, 1, static_cast<unsigned>(-1),
                              false);
        EXPECT_NE(nullptr, object);
        if (object) {
            EXPECT_TRUE(settle(object));
        }
        return static_cast<UiResZsprite*>(object);
    }

    rt::RecordingGfxDevice device{nullptr};
    testfiles::TempDir dir{"zv_zsprite"};
    e2d::Director* director = nullptr;
    UiResZspriteManager* manager = nullptr;
    int savedTarget = 0, savedMax = 0;
};

}  // namespace zvtest
