#pragma once
// The 2D layer's calls of the Java helper class `org/uilayer/lib/UiLayerHelper` (static
// methods, found through the 2D engine's Java helper), and that class's natives.
//
// A call whose class or method the Java side does not have does nothing and gives its
// fallback: false for the booleans, 0 for the version code, 1000 for the memory, and for the
// texts the shared result text unchanged. A Java exception counts as such a failure (it is
// logged and cleared). The text calls share one result text: each successful call overwrites
// it. Render thread only (the natives excepted).
#include <string>

#include "platform/android/jni/Jni.h"

bool makeCurrentJNI();
bool makeNoContextJNI();
bool swapBufferJNI();
std::string getPackageVersionNameJNI();
int getPackageVersionCodeJNI();
std::string getDeviceIDJNI();
std::string getMacAddressJNI();
std::string getAbsolutePathOnExternalStorageJNI();
void jumpToURLJNI(const char* url);
std::string getClipboardTextJNI();
void setClipboardTextJNI(const char* text);
int getTotalMemoryJNI();
void installUiLayerPackageJNI(const char* path);

// What the Java side's text dialogs report: the text (never null) and the context given with
// the callback.
typedef void (*EditTextCallback)(const char* text, void* ctx);
// The text field's return and changed callbacks, which share one context.
void setTextFieldCallBackJNI(EditTextCallback returnCallback, EditTextCallback changedCallback, void* ctx);
// The callback of the edit-text dialog.
void setEditTextDialogCallBackJNI(EditTextCallback callback, void* ctx);

// `g_apkPath`: the package path the Java side reported ("" until then).
std::string getApkPath();

// The 2D application's start hook on this platform: only a log line.
void ui_android_app_init(JNIEnv* env);

extern "C" {
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetApkPath(JNIEnv* env, jclass cls, jstring path);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetContext(JNIEnv* env, jclass cls, jobject context,
                                                                           jobject assetManager);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeNotifyNetworkType(JNIEnv* env, jclass cls,
                                                                                  jint type);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetEditTextDialogResult(JNIEnv* env, jclass cls,
                                                                                        jbyteArray text);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetTextFieldResult(JNIEnv* env, jclass cls,
                                                                                   jbyteArray text);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetTextFieldChanged(JNIEnv* env, jclass cls,
                                                                                    jbyteArray text);
JNIEXPORT jint JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeChangePcmToAmrAndSave(JNIEnv* env, jclass cls,
                                                                                      jstring pcmPath,
                                                                                      jstring amrPath);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetExternalAssetPath(JNIEnv* env, jclass cls,
                                                                                     jstring path);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetUpBreakpadPath(JNIEnv* env, jclass cls,
                                                                                  jstring path);
}
