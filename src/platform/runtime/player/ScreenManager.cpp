#include "platform/runtime/player/ScreenManager.h"

namespace rt {

void ScreenManager::SetSize(int width, int height) {
    m_Width = width < 0 ? 0 : width;
    m_Height = height < 0 ? 0 : height;
}

ScreenManager& GetScreenManager() {
    static auto* s = new ScreenManager();  // outlives static teardown
    return *s;
}

}  // namespace rt
