#pragma once
// The image picker on Android: one picker for the process, whose photo and camera calls go to
// the static Java methods "openPhoto" and "openCamera" ("()V") of `com/brookfen/wqm/ImagePicker`
// (nothing when the Java side has no such method). The Java class reports a saved image
// through the exported native below, from whichever Java thread it runs on; the native only
// hands the path to the render thread, where the picker's listener gets (1, path) at the 2D
// scheduler's next tick.
#include "host/picker/ImagePickerProtocol.h"
#include "platform/android/jni/Jni.h"

class ImagePicker : public ImagePickerProtocol {
public:
    static constexpr const char* kJavaClass = "com/brookfen/wqm/ImagePicker";

    // Made on first use. Main thread only.
    static ImagePicker* getInstance();
    static ImagePicker* peekInstance();
    static void destoryInstance();

    void openPhoto() override;
    void openCamera() override;

private:
    ImagePicker() = default;
    ~ImagePicker() override = default;
};

extern "C" {
JNIEXPORT void JNICALL Java_com_brookfen_wqm_ImagePicker_onImageSaved(JNIEnv* env, jclass cls, jstring path);
}
