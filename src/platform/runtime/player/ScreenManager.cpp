/*
 * Keeps the surface size in one static object that cameras read when they have no target texture;
 * requests and the device side write the same fields.
 */
#include "platform/runtime/player/ScreenManager.h"

namespace rt {

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int preferredRefreshRate) {
    (void)preferredRefreshRate;  // the desktop surface has no refresh rate to choose
    // Counted before the size check: a 0 x 600 request raises the count but changes nothing else.
    ++m_requests;
    if (width < 1 || height < 1) return;
    m_width = width;
    m_height = height;
    m_fullscreen = fullscreen;
}

void ScreenManager::SetSize(int width, int height) {
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
}

void ScreenManager::Reset() { *this = ScreenManager(); }

ScreenManager& GetScreenManager() {
    static ScreenManager manager;
    return manager;
}

}  // namespace rt
