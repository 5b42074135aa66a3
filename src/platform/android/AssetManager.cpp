/*
 * Gives the asset manager's calls on top of the package reader. A Java object is checked and
 * exchanged for the one shared manager, which only shows that the check was passed; the files
 * themselves come from apkOpen.
 */
#include "platform/android/AssetManager.h"

#include <climits>
#include <string>

#include "platform/android/ApkReader.h"
#include "platform/android/jni/FakeJavaVM.h"

const char* const kAssetManagerClass = "android/content/res/AssetManager";

// Every asset manager reads the one application package, so one native manager serves all.
struct AAssetManager {};

struct AAsset {
    // Owned by the asset: AAsset_close closes it before deleting the asset.
    ApkFile* file;
};

namespace {
AAssetManager s_manager;
}

AAssetManager* AAssetManager_fromJava(JNIEnv* env, jobject assetManager) {
    if (!env || !assetManager) return nullptr;
    fakejvm::FakeJavaVM* vm = fakejvm::FakeJavaVM::of(env);
    // The object's class is compared by name, so another kind of object gives null.
    if (!vm || vm->classNameOf(assetManager) != kAssetManagerClass) return nullptr;
    return &s_manager;
}

AAsset* AAssetManager_open(AAssetManager* manager, const char* filename, int /*mode*/) {
    if (!manager || !filename) return nullptr;
    ApkFile* file = apkOpen(filename);
    return file ? new AAsset{file} : nullptr;
}

int AAsset_read(AAsset* asset, void* buffer, std::size_t count) {
    if (!asset) return -1;
    // The result is an int, so one call reads at most INT_MAX bytes and the caller must ask again
    // for the rest.
    if (count > static_cast<std::size_t>(INT_MAX)) count = INT_MAX;
    return static_cast<int>(apkRead(asset->file, buffer, count));
}

int64_t AAsset_getLength64(AAsset* asset) { return asset ? apkSize(asset->file) : -1; }

void AAsset_close(AAsset* asset) {
    if (!asset) return;
    apkClose(asset->file);
    delete asset;
}
