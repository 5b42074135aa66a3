/*
 * Publishes the latest constructed Application through a single pointer for getInstance.
 */
#include "platform/engine2d/app/Application.h"

#include "platform/engine2d/base/DebugLog.h"

namespace e2d {

namespace {
Application* s_application = nullptr;
}

Application::Application() {
    E2D_ASSERT(s_application == nullptr, "Application:Attempted to allocate a second instance of a singleton.");
    s_application = this;
}

Application::~Application() {
    // If a second object has replaced this one, its registration survives.
    if (s_application == this) s_application = nullptr;
}

Application* Application::getInstance() { return s_application; }

}  // namespace e2d
