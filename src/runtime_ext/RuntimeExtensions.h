#pragma once
// Installs the system's part of the 3D runtime: its thirteen classes in the runtime's
// built-in class list, the Lua members of its component classes (the ZVNEngine module's
// set-up step), and the timed show's speed in SetSpeedInHierarchy. Call it before the class
// registry's first use and before the first Lua state is built (src/library does, on load);
// calling it again changes nothing. Main thread only.
void installRuntimeExtensions();
