/*
 * Keeps the loader's flag and its call count in two atomics, so they can be set and read without a
 * lock.
 */
#include "platform/android/ActivityLoader.h"

#include <atomic>

namespace {
std::atomic<bool> s_loaded{false};
std::atomic<int> s_notices{0};
}  // namespace

void ANativeActivity_setFirstLevelHasBeenLoaded(bool loaded) {
    s_loaded = loaded;
    ++s_notices;
}

namespace android {

bool firstLevelHasBeenLoaded() { return s_loaded; }
int firstLevelNoticeCount() { return s_notices; }

void resetActivityLoader() {
    s_loaded = false;
    s_notices = 0;
}

}  // namespace android
