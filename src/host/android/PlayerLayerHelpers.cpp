/*
 * Builds the storage paths and answers version queries from the runtime's Java bridges, keeping
 * only the version name between calls.
 */
#include "host/android/PlayerLayerHelpers.h"

#include <mutex>

#include "platform/android/PlayerJavaBridges.h"

namespace {

std::mutex s_mutex;
std::string s_versionName;

}  // namespace

std::string GetWritablePath() {
    if (!rt::IsContextActivity()) return std::string();
    std::string dir = rt::GetFilesDir();
    return dir.empty() ? std::string() : dir + "/";
}

std::string GetCachesDir() {
    std::string dir = rt::GetExternalStorageDir();
    if (dir.empty()) return std::string();
    return dir + "/Android/data/" + rt::GetPackageName() + "/";
}

int GetPackageVersionCode() { return rt::GetVersionCode(); }

const char* GetPackageVersionName() {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_versionName.empty()) s_versionName = rt::GetVersionName();
    // The pointer is used after the lock is gone; once the name is non-empty, only
    // ResetPlayerLayerHelpers changes the string.
    return s_versionName.c_str();
}

void ResetPlayerLayerHelpers() {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_versionName.clear();
}
