#pragma once
// The reload of the runtime's main data: three of the runtime's global managers (the
// resource manager, the script mapper and the build settings) are replaced by those stored
// in the serialized file at `path`, read through the 3D search table; the key text is
// accepted and not used.
//
// The managers are read first and the current ones replaced only once the new ones were
// read: a file that cannot be read, or whose managers are damaged, leaves the current ones
// in place (logged). Reading is safe on a loading thread (the persistent manager's lock);
// installing is main-thread only, like every use of the managers.
#include "platform/runtime/app/GlobalManagers.h"

// Both halves at once, on the main thread; false when the managers could not be read.
bool ReloadMainData(const char* path, const char* key);

// The managers of the file (its stream is unloaded again); false (logged) when they cannot be read.
bool ReadMainData(const char* path, rt::GlobalManagersData* out);
// Puts them in place: the resource manager and the script mapper, then, under the runtime's
// object lock, the build settings.
void InstallMainData(const rt::GlobalManagersData& data);
