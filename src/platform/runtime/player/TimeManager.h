#pragma once
// The 3D runtime's clock, a virtual one: it moves only when the player loop (or a test) steps
// it, by exactly the step it is given, so frame-by-frame behaviour is the same on every run.
// Main thread only.

namespace rt {

class TimeManager {
public:
    // Seconds since the start of the game, as of the current frame.
    double GetCurTime() const { return m_curTime; }
    // The last step, in seconds.
    float GetDeltaTime() const { return m_deltaTime; }
    // The integer frame value: frames stepped since the start.
    int GetFrameCount() const { return m_frameCount; }

    // One frame: the clock moves by `dt` seconds (a negative step counts as 0).
    void Step(float dt);
    // Back to the start (tests).
    void Reset();

private:
    double m_curTime = 0.0;
    float m_deltaTime = 0.0f;
    int m_frameCount = 0;
};

TimeManager& GetTimeManager();

}  // namespace rt
