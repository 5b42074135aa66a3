#pragma once
// Everything the player road leaves in the process, released and back to the state before the
// first start: the host, the director and its services, the Lua state, the UI layer's driver,
// the runtime's scene, clock, input, screen and player shell, the 3D search table, the
// application package, the crash agent's and the activity loader's records. On a device the
// process ends instead; the desktop player calls this after the game's end (so nothing is
// left for the leak checker), and tests and benchmarks between lives. The hooks installed by
// InstallPlayerHooks stay. Render thread, after the Java side's last call.
void ResetPlayerProcess();
