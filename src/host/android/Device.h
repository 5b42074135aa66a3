#pragma once
// The 2D engine's device queries on the 3D runtime's Android player: the screen's DPI from
// the runtime's default display, the accelerometer through the runtime's native sensor queue.
namespace e2d {

class Device {
public:
    // The default display's density, truncated; read once and then kept.
    static int getDPI();
    static void setAccelerometerEnabled(bool enabled);
    // Seconds between accelerometer events; the sensor queue takes microseconds.
    static void setAccelerometerInterval(float interval);
    // Forgets the kept DPI (tests).
    static void resetDPI();
};

}  // namespace e2d
