// The names the Java side and the 3D runtime find in the shipped library by symbol, not through
// a registration table: the natives of the 2D layer's Java classes and the image picker, and
// the keyboard hook, and the 2D layer's functions for native callers outside the library.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <string>

namespace {

const std::string kLibrary = std::string(ZV_BINARY_DIR) + "/libzorvane.so";

TEST(ExportedNatives, JavaFindsEveryOneByItsName) {
    struct stat st;
    if (stat(kLibrary.c_str(), &st) != 0) GTEST_SKIP() << "not built in this configuration (sanitizer builds)";
    void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle) << dlerror();
    const char* const renderer[] = {"nativeInit",           "nativeOnSurfaceChanged", "nativeRender",
                                    "nativeOnPause",        "nativeOnResume",         "nativeInsertText",
                                    "nativeDeleteBackward", "nativeGetContentText",   "nativeTouchesBegin",
                                    "nativeTouchesEnd",     "nativeTouchesMove",      "nativeTouchesCancel",
                                    "nativeKeyDown",        "nativeMakeCurrent",      "nativeMakeNoContext"};
    for (const char* n : renderer) {
        const std::string name = std::string("Java_org_uilayer_lib_UiLayerRenderer_") + n;
        EXPECT_NE(nullptr, dlsym(handle, name.c_str())) << name;
    }
    for (const char* name : {"Java_com_brookfen_wqm_ImagePicker_onImageSaved", "g_inputCallback", "ui2tbxCoord",
                             "_SetBackgroundColor", "_SetBackgroundObject", "_playAnimation"})
        EXPECT_NE(nullptr, dlsym(handle, name)) << name;
    dlclose(handle);
}

}  // namespace
