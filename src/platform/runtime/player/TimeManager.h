#pragma once
// The 3D runtime's clock, a virtual one: it moves only when the player loop (or a test) steps
// it, by exactly the step it is given times the time scale, so frame-by-frame behaviour is
// the same on every run. Main thread only.
//
//   deltaTime        the last step times the time scale
//   smoothDeltaTime  deltaTime smoothed over the frames: s += 0.2 * (deltaTime - s), with
//                    the first step's deltaTime as its start
//   curTime          the sum of the deltaTimes
//   fixedDeltaTime   the fixed step (0.02 s at the start)
//   fixedTime        the time of the last fixed step: the fixed-timestep loop of a frame runs
//                    one fixed step for each whole fixedDeltaTime by which curTime has passed it;
//                    a long frame catches up at most kMaxFixedCatchUp seconds, the rest is dropped
//   frameCount       the frames stepped

namespace rt {

class TimeManager {
public:
    static constexpr float kDefaultFixedDeltaTime = 0.02f;
    static constexpr float kMaxTimeScale = 100.0f;
    static constexpr double kMaxFixedCatchUp = 1.0 / 3.0;

    // Seconds since the start of the game, as of the current frame.
    double GetCurTime() const { return m_curTime; }
    float GetDeltaTime() const { return m_deltaTime; }
    float GetSmoothDeltaTime() const { return m_smoothDeltaTime; }
    // The integer frame value: frames stepped since the start.
    int GetFrameCount() const { return m_frameCount; }
    float GetFixedDeltaTime() const { return m_fixedDeltaTime; }
    // Steps of 0 or less, or not finite, are refused (logged).
    void SetFixedDeltaTime(float seconds);
    double GetFixedTime() const { return m_fixedTime; }
    float GetTimeScale() const { return m_timeScale; }
    // 0 to 100; anything else (not-a-number included) is refused (logged).
    void SetTimeScale(float scale);

    // One frame: the clock moves by `dt` seconds times the time scale (a negative or
    // not-finite step counts as 0).
    void Step(float dt);
    // The fixed-timestep loop: true (and fixedTime moved on by one fixed step) while a fixed
    // step is due at the current time.
    bool NextFixedStep();
    // Back to the start (tests).
    void Reset();

private:
    double m_curTime = 0.0;
    double m_fixedTime = 0.0;
    float m_deltaTime = 0.0f;
    float m_smoothDeltaTime = 0.0f;
    float m_fixedDeltaTime = kDefaultFixedDeltaTime;
    float m_timeScale = 1.0f;
    int m_frameCount = 0;
};

TimeManager& GetTimeManager();

}  // namespace rt
