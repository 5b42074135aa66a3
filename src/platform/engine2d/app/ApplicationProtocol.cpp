/*
 * Holds a non-owning pointer to the registered application, null until one is set.
 */
#include "platform/engine2d/app/ApplicationProtocol.h"

namespace e2d {

namespace {
ApplicationProtocol* s_running = nullptr;
}

ApplicationProtocol* getRunningApplication() { return s_running; }
void setRunningApplication(ApplicationProtocol* application) { s_running = application; }

}  // namespace e2d
