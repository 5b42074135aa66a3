#pragma once
// The 2D engine's director, reduced for now to what the per-frame services need: the
// scheduler and the engine clock. The engine time is set from outside once a frame (the 3D
// runtime's clock on the player road, the test's own steps in tests), so frame-by-frame
// behaviour is exact. Main thread only.

namespace e2d {

class Scheduler;

class Director {
public:
    static Director* getInstance();
    // Deletes the director and its scheduler (tests start each case afresh with it).
    static void destroyInstance();

    Scheduler* getScheduler() const { return m_scheduler; }

    // Engine time in seconds, and in milliseconds truncated to an unsigned integer.
    double getEngTime() const { return m_engTime; }
    unsigned getEngTimeI() const;
    void setEngTime(double seconds) { m_engTime = seconds; }

    // Start-up setting: the log level of "engine.ini" (0 until set). Above 0 the scripts'
    // print goes to the debug log too.
    int getLogLevel() const { return m_logLevel; }
    void setLogLevel(int level) { m_logLevel = level; }

    // One frame of the stand-in: the clock moves by `dt` seconds, the scheduler ticks with
    // `dt`, then the autorelease pool is cleared.
    void stepFrame(float dt);

private:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    Scheduler* m_scheduler;
    double m_engTime = 0.0;
    int m_logLevel = 0;
};

}  // namespace e2d
