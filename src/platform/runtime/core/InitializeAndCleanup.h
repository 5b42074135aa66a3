#pragma once
// The runtime's initialise-and-cleanup list: pairs of functions registered at load (from
// static initialisers) and run once each when the engine starts and when it shuts down.
// Clean-ups run in the reverse order of their initialisations. Main thread only.

namespace rt {

typedef void (*InitCleanupFn)();

void RegisterRuntimeInitializeAndCleanup(InitCleanupFn initialize, InitCleanupFn cleanup);
// Each initialisation not run yet; a second call runs only those registered since.
void ExecuteRuntimeInitializations();
// Every clean-up whose initialisation ran, newest first; the list can be initialised again.
void ExecuteRuntimeCleanups();

}  // namespace rt
