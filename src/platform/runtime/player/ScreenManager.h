#pragma once
// The runtime's screen manager: the size of the screen in pixels. The player sets it when the
// window surface arrives (and tests set it directly). Main thread only.

namespace rt {

class ScreenManager {
public:
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetSize(int width, int height);

private:
    int m_Width = 0;
    int m_Height = 0;
};

ScreenManager& GetScreenManager();

}  // namespace rt
