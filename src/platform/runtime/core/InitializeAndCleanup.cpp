/*
 * Runs registered function pairs forwards at start and backwards at shutdown, with a flag in each
 * pair that stops either half from running twice in a row.
 */
#include "platform/runtime/core/InitializeAndCleanup.h"

#include <vector>

namespace rt {

namespace {
struct Pair {
    InitCleanupFn initialize;
    InitCleanupFn cleanup;
    bool initialized;
};
// Function-local so that registrations from other files' static initialisers find it made.
std::vector<Pair>& pairs() {
    static std::vector<Pair> list;
    return list;
}
}  // namespace

void RegisterRuntimeInitializeAndCleanup(InitCleanupFn initialize, InitCleanupFn cleanup) {
    pairs().push_back({initialize, cleanup, false});
}

void ExecuteRuntimeInitializations() {
    for (Pair& p : pairs()) {
        if (p.initialized) continue;
        p.initialized = true;
        if (p.initialize) p.initialize();
    }
}

void ExecuteRuntimeCleanups() {
    std::vector<Pair>& list = pairs();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->initialized) continue;
        // Cleared before the clean-up is called, so a nested pass skips this pair, and a later
        // start initialises it again.
        it->initialized = false;
        if (it->cleanup) it->cleanup();
    }
}

}  // namespace rt
