#include "library/Subsystems.h"

#include "bindings/BindingsRegistrations.h"
#include "effects/EffectsServices.h"
#include "host/MediaLua.h"
#include "host/player/PlayerHooks.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "storage/fileutils/UiFileUtils.h"
#include "ui/UiRegistrations.h"

void installSubsystems() {
    UiFileUtils::installEngineFileRoute();
    InstallPlayerHooks();
    host::InstallLuaModules();
    installBindingsRegistrations();
    installRuntimeExtensions();
    installUiRegistrations();
    installEffectsServices();
}

#ifndef ZV_NO_INSTALL_ON_LOAD
namespace {

// The shared library's load: its constructors run before the Java side calls JNI_OnLoad.
// Programs that link the shared object in place of the static libraries (ZV_LINK_SHARED) install
// the subsystems themselves where they need them, as they do when linked statically.
__attribute__((constructor)) void installOnLoad() { installSubsystems(); }

}  // namespace
#endif
