#pragma once
// The OpenGL ES device for tests: Mesa's software renderer on the surfaceless EGL platform,
// forced here so no display or GPU is ever needed, with few rasteriser threads because tests
// run side by side.
#include <cstdlib>
#include <memory>
#include <string>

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

}  // namespace testgles
