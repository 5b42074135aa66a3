#pragma once
// Plays the player frame by frame on the virtual clock with the UI-layer driver in the frame
// message's place, the way the host's frame message (code 3) calls it. The 2D renderer is a
// RecordingRenderer, or the system's UiRenderer when asked for; the host's set-up is played by a stand-in (director, GL view "game" at
// the render size, design resolution 1024 x 640 with policy 5). Construction starts from a
// fresh runtime (clock, input, screen, scene, layers) and a fresh UI layer; destruction
// tears everything down again.
#include "support/RecordingRenderer.h"

namespace zvtest {

class UiFrameHarness {
public:
    enum RendererChoice { kRecordingRenderer, kUiRenderer };
    explicit UiFrameHarness(RendererChoice renderer = kRecordingRenderer);
    ~UiFrameHarness();
    UiFrameHarness(const UiFrameHarness&) = delete;
    UiFrameHarness& operator=(const UiFrameHarness&) = delete;

    // The GL context exists, the window is ready and the surface is width x height.
    void makeReady(int width, int height);
    // One player frame of `dt` seconds.
    void step(float dt = 1.0f / 30.0f);
    void steps(int frames, float dt = 1.0f / 30.0f);
    // Frames stepped so far.
    int frames() const { return m_frames; }
    // How often the stand-in set-up ran.
    static int setupCount();
    // The director's renderer when it is the recording one (null before the set-up).
    static RecordingRenderer* renderer();

private:
    int m_frames = 0;
};

}  // namespace zvtest
