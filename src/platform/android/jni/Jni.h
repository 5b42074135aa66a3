#pragma once
// The Java native interface as the library's code sees it on this desktop: the types, the
// version and status constants, `JavaVM` and `JNIEnv` with the calls the library makes.
// Written for the fake VM of this folder (FakeJavaVM.h), which implements every member; it is
// source-compatible with the way native code calls a VM (`env->FindClass(...)`) but not
// binary-compatible with any real one.
//
// Handles (`jobject` and its kinds, `jmethodID`) are opaque: only the fake VM knows what they
// point at, so a handle that was deleted is caught by the VM instead of read.
#include <cstdarg>
#include <cstdint>

typedef uint8_t jboolean;
typedef int8_t jbyte;
typedef uint16_t jchar;
typedef int16_t jshort;
typedef int32_t jint;
typedef int64_t jlong;
typedef float jfloat;
typedef double jdouble;
typedef jint jsize;

class _jobject {};
class _jclass : public _jobject {};
class _jthrowable : public _jobject {};
class _jstring : public _jobject {};
class _jarray : public _jobject {};
class _jbyteArray : public _jarray {};
class _jintArray : public _jarray {};
class _jfloatArray : public _jarray {};
class _jobjectArray : public _jarray {};

typedef _jobject* jobject;
typedef _jclass* jclass;
typedef _jthrowable* jthrowable;
typedef _jstring* jstring;
typedef _jarray* jarray;
typedef _jbyteArray* jbyteArray;
typedef _jintArray* jintArray;
typedef _jfloatArray* jfloatArray;
typedef _jobjectArray* jobjectArray;

struct _jmethodID;
typedef _jmethodID* jmethodID;

union jvalue {
    jboolean z;
    jbyte b;
    jchar c;
    jshort s;
    jint i;
    jlong j;
    jfloat f;
    jdouble d;
    jobject l;
};

#define JNI_FALSE 0
#define JNI_TRUE 1

#define JNI_VERSION_1_1 0x00010001
#define JNI_VERSION_1_2 0x00010002
#define JNI_VERSION_1_4 0x00010004
#define JNI_VERSION_1_6 0x00010006

#define JNI_OK 0
#define JNI_ERR (-1)
#define JNI_EDETACHED (-2)
#define JNI_EVERSION (-3)

// Modes of the array-element release.
#define JNI_COMMIT 1
#define JNI_ABORT 2

#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL

struct JNINativeMethod {
    const char* name;
    const char* signature;
    void* fnPtr;
};

namespace fakejvm {
struct ThreadState;
struct VmState;
}  // namespace fakejvm

struct JavaVM;

// One thread's interface to the VM. An env belongs to the thread that attached; using it on
// another thread is recorded by the VM as a misuse.
struct JNIEnv {
    jint GetVersion();

    jclass FindClass(const char* name);
    jclass GetObjectClass(jobject obj);
    jboolean IsSameObject(jobject a, jobject b);
    jint RegisterNatives(jclass clazz, const JNINativeMethod* methods, jint count);
    jint UnregisterNatives(jclass clazz);
    void FatalError(const char* message);

    jboolean ExceptionCheck();
    jthrowable ExceptionOccurred();
    void ExceptionClear();
    void ExceptionDescribe();

    jobject NewGlobalRef(jobject obj);
    void DeleteGlobalRef(jobject globalRef);
    jobject NewLocalRef(jobject obj);
    void DeleteLocalRef(jobject localRef);
    jint PushLocalFrame(jint capacity);
    jobject PopLocalFrame(jobject result);

    jmethodID GetMethodID(jclass clazz, const char* name, const char* signature);
    jmethodID GetStaticMethodID(jclass clazz, const char* name, const char* signature);

    void CallVoidMethod(jobject obj, jmethodID method, ...);
    jboolean CallBooleanMethod(jobject obj, jmethodID method, ...);
    jint CallIntMethod(jobject obj, jmethodID method, ...);
    jlong CallLongMethod(jobject obj, jmethodID method, ...);
    jfloat CallFloatMethod(jobject obj, jmethodID method, ...);
    jdouble CallDoubleMethod(jobject obj, jmethodID method, ...);
    jobject CallObjectMethod(jobject obj, jmethodID method, ...);
    void CallVoidMethodV(jobject obj, jmethodID method, va_list args);
    jboolean CallBooleanMethodV(jobject obj, jmethodID method, va_list args);
    jint CallIntMethodV(jobject obj, jmethodID method, va_list args);
    jobject CallObjectMethodV(jobject obj, jmethodID method, va_list args);

    void CallStaticVoidMethod(jclass clazz, jmethodID method, ...);
    jboolean CallStaticBooleanMethod(jclass clazz, jmethodID method, ...);
    jint CallStaticIntMethod(jclass clazz, jmethodID method, ...);
    jlong CallStaticLongMethod(jclass clazz, jmethodID method, ...);
    jfloat CallStaticFloatMethod(jclass clazz, jmethodID method, ...);
    jdouble CallStaticDoubleMethod(jclass clazz, jmethodID method, ...);
    jobject CallStaticObjectMethod(jclass clazz, jmethodID method, ...);
    void CallStaticVoidMethodV(jclass clazz, jmethodID method, va_list args);
    jboolean CallStaticBooleanMethodV(jclass clazz, jmethodID method, va_list args);
    jint CallStaticIntMethodV(jclass clazz, jmethodID method, va_list args);
    jobject CallStaticObjectMethodV(jclass clazz, jmethodID method, va_list args);

    // Strings hold modified UTF-8 as the library hands it over; the characters handed out by
    // GetStringUTFChars are a copy that must go back through ReleaseStringUTFChars.
    jstring NewStringUTF(const char* bytes);
    jsize GetStringUTFLength(jstring str);
    const char* GetStringUTFChars(jstring str, jboolean* isCopy);
    void ReleaseStringUTFChars(jstring str, const char* chars);

    jsize GetArrayLength(jarray array);
    jbyteArray NewByteArray(jsize length);
    void GetByteArrayRegion(jbyteArray array, jsize start, jsize length, jbyte* buffer);
    void SetByteArrayRegion(jbyteArray array, jsize start, jsize length, const jbyte* buffer);
    jbyte* GetByteArrayElements(jbyteArray array, jboolean* isCopy);
    void ReleaseByteArrayElements(jbyteArray array, jbyte* elements, jint mode);
    jintArray NewIntArray(jsize length);
    void GetIntArrayRegion(jintArray array, jsize start, jsize length, jint* buffer);
    void SetIntArrayRegion(jintArray array, jsize start, jsize length, const jint* buffer);
    jfloatArray NewFloatArray(jsize length);
    void GetFloatArrayRegion(jfloatArray array, jsize start, jsize length, jfloat* buffer);
    void SetFloatArrayRegion(jfloatArray array, jsize start, jsize length, const jfloat* buffer);
    jobjectArray NewObjectArray(jsize length, jclass elementClass, jobject initial);
    jobject GetObjectArrayElement(jobjectArray array, jsize index);
    void SetObjectArrayElement(jobjectArray array, jsize index, jobject value);

    jint GetJavaVM(JavaVM** vm);

    fakejvm::ThreadState* impl_;
};

// The process's VM. Attachment is per thread: a thread gets its env by attaching (or by
// GetEnv once attached) and gives it up by detaching.
struct JavaVM {
    jint GetEnv(void** env, jint version);
    jint AttachCurrentThread(JNIEnv** env, void* args);
    jint DetachCurrentThread();

    fakejvm::VmState* impl_;
};
