/*
 * Sends photo and camera requests to static Java methods and brings the path of the saved image
 * back to the 2D engine. The answer may come on any Java thread, so the native copies the path and
 * queues a function, which dispatches the event on the render thread if a director exists by then.
 */
#include "host/android/ImagePicker.h"

#include <string>

#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/jni/JavaHelper.h"

namespace {

ImagePicker* s_picker = nullptr;

void callStaticVoid(const char* method) {
    e2d::JavaMethodInfo info;
    if (!e2d::JavaHelper::getStaticMethodInfo(info, ImagePicker::kJavaClass, method, "()V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    // A pending exception must be cleared before this thread goes on to ordinary JNI calls.
    e2d::JavaHelper::clearException(info.env, method);
    info.env->DeleteLocalRef(info.classID);
}

}  // namespace

ImagePicker* ImagePicker::getInstance() {
    if (!s_picker) s_picker = new ImagePicker();
    return s_picker;
}

ImagePicker* ImagePicker::peekInstance() { return s_picker; }

void ImagePicker::destoryInstance() {
    delete s_picker;
    s_picker = nullptr;
}

void ImagePicker::openPhoto() { callStaticVoid("openPhoto"); }

void ImagePicker::openCamera() { callStaticVoid("openCamera"); }

extern "C" {

JNIEXPORT void JNICALL Java_com_brookfen_wqm_ImagePicker_onImageSaved(JNIEnv* env, jclass, jstring path) {
    if (!env || !path) return;
    const char* chars = env->GetStringUTFChars(path, nullptr);
    if (!chars) return;
    std::string text(chars);
    env->ReleaseStringUTFChars(path, chars);
    // Nothing of the 2D layer is touched here: this may be any Java thread.
    e2d::Scheduler::performFunctionInRenderThread([text]() {
        e2d::Director* director = e2d::Director::peekInstance();
        if (!director) return;
        // The pointer is into the queued function's own string, so a listener that keeps the path
        // must copy it.
        director->getEventDispatcher()->dispatchCustomEvent(ImagePickerProtocol::kEventName,
                                                            const_cast<char*>(text.c_str()));
    });
}

}  // extern "C"
