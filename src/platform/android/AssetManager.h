#pragma once
// Stand-in of the Android asset manager's native side: the Java side hands the library its
// asset manager object, and the library reads the application package's files through it.
// Here the files are the entries of the application-package zip (ApkReader.h), named as
// given ("a.ini" is the entry "a.ini").
#include <cstddef>
#include <cstdint>

#include "platform/android/jni/Jni.h"

struct AAssetManager;
struct AAsset;

enum {
    AASSET_MODE_UNKNOWN = 0,
    AASSET_MODE_RANDOM = 1,
    AASSET_MODE_STREAMING = 2,
    AASSET_MODE_BUFFER = 3,
};

// The class of the Java asset manager objects.
extern const char* const kAssetManagerClass;  // "android/content/res/AssetManager"

// The native manager of a Java asset manager object; null for null or another kind of object.
AAssetManager* AAssetManager_fromJava(JNIEnv* env, jobject assetManager);
// Null when the manager is null or the package has no such file.
AAsset* AAssetManager_open(AAssetManager* manager, const char* filename, int mode);
// Bytes read (0 at the end), negative on an error.
int AAsset_read(AAsset* asset, void* buffer, std::size_t count);
int64_t AAsset_getLength64(AAsset* asset);
void AAsset_close(AAsset* asset);
