#pragma once
// Installs the system's part of the 3D runtime: its thirteen classes in the runtime's
// built-in class list, the physics module in its module list, the Lua members of its
// component and physics classes (the ZVNEngine module's set-up step), the timed show's speed
// in SetSpeedInHierarchy and the render features (render/RenderFeatures.h). Call it before the class
// registry's first use and before the first Lua state is built (src/library does, on load);
// calling it again changes nothing. Main thread only.
void installRuntimeExtensions();
