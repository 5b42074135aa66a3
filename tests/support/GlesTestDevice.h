#pragma once
// The OpenGL ES device for tests: Mesa's software renderer on the surfaceless EGL platform,
// forced here so no display or GPU is ever needed, with few rasteriser threads because tests
// run side by side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "PixelCompositor.h"
#include "TestFiles.h"
#include "platform/runtime/gfx/GlesGfxDevice.h"

namespace testgles {

inline void forceSoftwareRenderer() {
    setenv("EGL_PLATFORM", "surfaceless", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

inline std::unique_ptr<rt::GlesGfxDevice> makeDevice(int width, int height, std::string* error) {
    forceSoftwareRenderer();
    return rt::GlesGfxDevice::Create(width, height, error);
}

// The folder of the build where pixel tests leave their pictures (made when missing).
inline std::string pictureFolder() {
#ifdef ZV_BINARY_DIR
    const std::string folder = std::string(ZV_BINARY_DIR) + "/pixel-tests";
#else
    const std::string folder = "pixel-tests";
#endif
    testfiles::makeDirs(folder);
    return folder;
}

// Leaves "<name>.png" and "<name>-expected.png" in the picture folder and expects the two to
// agree within 2 per channel.
inline void expectPicture(const std::string& name, const testimg::Image& expected, const testimg::Image& shown) {
    const std::string folder = pictureFolder();
    testimg::writePng(folder + "/" + name + ".png", shown);
    testimg::writePng(folder + "/" + name + "-expected.png", expected);
    const testimg::Difference d = testimg::compare(expected, shown);
    EXPECT_LE(d.worst, 2) << name << ": " << d.describe(expected, shown);
}

}  // namespace testgles
