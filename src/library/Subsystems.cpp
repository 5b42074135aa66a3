#include "library/Subsystems.h"

#include "bindings/BindingsRegistrations.h"
#include "effects/EffectsServices.h"
#include "host/MediaLua.h"
#include "host/player/PlayerHooks.h"
#include "storage/fileutils/UiFileUtils.h"
#include "ui/UiRegistrations.h"

void installSubsystems() {
    UiFileUtils::installEngineFileRoute();
    InstallPlayerHooks();
    host::InstallLuaModules();
    installBindingsRegistrations();
    installUiRegistrations();
    installEffectsServices();
}

namespace {

// The shared library's load: its constructors run before the Java side calls JNI_OnLoad.
__attribute__((constructor)) void installOnLoad() { installSubsystems(); }

}  // namespace
