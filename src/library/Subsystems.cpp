#include "library/Subsystems.h"

#include "bindings/BindingsRegistrations.h"
#include "host/MediaLua.h"
#include "storage/fileutils/UiFileUtils.h"
#include "ui/UiRegistrations.h"

void installSubsystems() {
    UiFileUtils::installEngineFileRoute();
    host::InstallLuaModules();
    installBindingsRegistrations();
    installUiRegistrations();
}

namespace {

// The shared library's load: its constructors run before the Java side calls JNI_OnLoad.
__attribute__((constructor)) void installOnLoad() { installSubsystems(); }

}  // namespace
