#pragma once
// The 3D runtime's screen: the render surface's size in pixels, the resolution requests the
// game makes and the Android window's ready flag. On the desktop the surface takes a
// requested resolution at once; a test may set the surface to something else afterwards to
// play a device that settles late. Main thread only.

namespace rt {

class ScreenManager {
public:
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // The surface takes (width, height); sizes below 1 are refused.
    void RequestResolution(int width, int height, bool fullscreen, int preferredRefreshRate);
    int GetRequestCount() const { return m_requests; }
    bool IsFullscreen() const { return m_fullscreen; }

    // The Android window is there and sized.
    bool IsReady() const { return m_ready; }
    void SetReady(bool ready) { m_ready = ready; }

    // The device's side: the surface is this size (the window arrived, or it changed by itself).
    void SetSize(int width, int height);
    // Back to the start: no surface, not ready (tests).
    void Reset();

private:
    int m_width = 0;
    int m_height = 0;
    bool m_fullscreen = false;
    bool m_ready = false;
    int m_requests = 0;
};

ScreenManager& GetScreenManager();

}  // namespace rt
