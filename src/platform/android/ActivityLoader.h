#pragma once
// Stand-in of the activity loader library that starts the player on a device: the library
// tells it whether the first level has been loaded (the loader shows its splash until then).
// Here the flag is only kept, and every call counted, for tests and the desktop player.
// Any thread.

// Tells the loader whether the first level is loaded.
void ANativeActivity_setFirstLevelHasBeenLoaded(bool loaded);

namespace android {

bool firstLevelHasBeenLoaded();
// Calls of ANativeActivity_setFirstLevelHasBeenLoaded so far.
int firstLevelNoticeCount();
// Back to "not loaded", no calls (tests).
void resetActivityLoader();

}  // namespace android
