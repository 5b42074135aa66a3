#pragma once
// The player-layer helpers the 2D engine's Android layer uses in place of its own Java
// activity: paths, version and the like, answered by the 3D runtime's Java bridges.
#include <string>

// The application's files directory followed by "/"; empty (and asked again at the next call)
// while the runtime's context is not an activity.
std::string GetWritablePath();
// The external storage directory followed by "/Android/data/", the package name and "/";
// empty while the runtime knows no external storage directory.
std::string GetCachesDir();
// Asked anew at every call.
int GetPackageVersionCode();
// The package's version name: filled from the Java side on first success, then kept.
const char* GetPackageVersionName();
// Forgets what GetPackageVersionName keeps (tests).
void ResetPlayerLayerHelpers();
