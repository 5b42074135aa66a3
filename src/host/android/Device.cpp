#include "host/android/Device.h"

#include <cmath>

#include "platform/android/PlayerJavaBridges.h"

namespace e2d {
namespace {

int s_dpi = -1;  // -1: not read yet

}  // namespace

int Device::getDPI() {
    if (s_dpi == -1) {
        float density = rt::GetDefaultDisplayDensity();
        s_dpi = density >= 0.0f && density < 1e6f ? static_cast<int>(density) : 0;
    }
    return s_dpi;
}

void Device::resetDPI() { s_dpi = -1; }

void Device::setAccelerometerEnabled(bool enabled) { rt::EnableNativeSensor(rt::kSensorAccelerometer, enabled); }

void Device::setAccelerometerInterval(float interval) {
    // A negative, huge or NaN interval has no meaning as a rate: it leaves the rate alone.
    double usec = std::round(static_cast<double>(interval) * 1e6);
    if (!(usec >= 0.0) || usec > 2147483647.0) return;
    rt::SetNativeSensorEventRate(rt::kSensorAccelerometer, static_cast<int>(usec));
}

}  // namespace e2d
