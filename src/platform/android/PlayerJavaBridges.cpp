/*
 * Answers the runtime's questions to the Java side from a structure set beforehand, and counts the
 * questions. The getters go through one template that counts and reads under the state's lock; the
 * sensor calls keep their settings in the same state. Until SetPlayerJavaInfo is called, the
 * answers are the defaults of PlayerJavaInfo.
 */
#include "platform/android/PlayerJavaBridges.h"

#include <map>
#include <mutex>

namespace rt {
namespace {

struct BridgeState {
    std::mutex mutex;
    PlayerJavaInfo info;
    std::map<std::string, int> counts;
    bool accelerometer = false;
    int accelerometerRate = 0;
};

BridgeState& state() {
    static BridgeState* s = new BridgeState();  // reachable from threads that outlive main
    return *s;
}

// Takes the field as a member pointer, so one body serves fields of different types.
// GetVersionCode, for example, adds one to the count "GetVersionCode" and returns a copy of
// info.versionCode, made while the lock is still held.
template <class T>
T query(const char* name, T PlayerJavaInfo::*field) {
    BridgeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.counts[name];
    return s.info.*field;
}

}  // namespace

// Replaces the answers as a whole and leaves the counts alone; to change one field, get the
// structure, edit it and set it again.
void SetPlayerJavaInfo(const PlayerJavaInfo& info) {
    BridgeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.info = info;
}

// Reads the structure directly, so it does not count as a question.
PlayerJavaInfo GetPlayerJavaInfo() {
    BridgeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.info;
}

// Clears the counts and the sensor settings along with the answers.
void ResetPlayerJavaInfo() {
    BridgeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.info = PlayerJavaInfo();
    s.counts.clear();
    s.accelerometer = false;
    s.accelerometerRate = 0;
}

// The text is the key under which JavaBridgeQueryCount finds the calls, so it must stay equal to
// the name callers ask for.
bool IsContextActivity() { return query("IsContextActivity", &PlayerJavaInfo::contextIsActivity); }
std::string GetFilesDir() { return query("GetFilesDir", &PlayerJavaInfo::filesDir); }
std::string GetExternalStorageDir() { return query("GetExternalStorageDir", &PlayerJavaInfo::externalStorageDir); }
std::string GetPackageName() { return query("GetPackageName", &PlayerJavaInfo::packageName); }
int GetVersionCode() { return query("GetVersionCode", &PlayerJavaInfo::versionCode); }
std::string GetVersionName() {
    return query("GetVersionName", &PlayerJavaInfo::versionName);
}
std::string GetDeviceUniqueIdentifier() {
    return query("GetDeviceUniqueIdentifier", &PlayerJavaInfo::deviceUniqueIdentifier);
}
int GetPhysicalMemoryMB() { return query("GetPhysicalMemoryMB", &PlayerJavaInfo::physicalMemoryMB); }
std::string GetSystemLanguageCode() { return query("GetSystemLanguageCode", &PlayerJavaInfo::systemLanguageCode); }
float GetDefaultDisplayDensity() { return query("GetDefaultDisplayDensity", &PlayerJavaInfo::defaultDisplayDensity); }
double GetTimeSinceStartup() { return query("GetTimeSinceStartup", &PlayerJavaInfo::timeSinceStartup); }
std::string GetCacheDir() { return query("GetCacheDir", &PlayerJavaInfo::cacheDir); }
std::string GetDeviceModel() { return query("GetDeviceModel", &PlayerJavaInfo::deviceModel); }
std::string GetDeviceName() { return query("GetDeviceName", &PlayerJavaInfo::deviceName); }

int JavaBridgeQueryCount(const char* name) {
    BridgeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Looks up without inserting, so asking about a name that was never queried gives 0 and adds
    // no entry. Null is looked up as "".
    auto it = s.counts.find(name ? name : "");
    return it == s.counts.end() ? 0 : it->second;
}

void EnableNativeSensor(NativeSensor sensor, bool enabled) {
    BridgeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Other sensors are ignored here, and they read back as disabled with rate 0.
    if (sensor == kSensorAccelerometer) s.accelerometer = enabled;
}

bool IsNativeSensorEnabled(NativeSensor sensor) {
    BridgeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return sensor == kSensorAccelerometer && s.accelerometer;
}

void SetNativeSensorEventRate(NativeSensor sensor, int microseconds) {
    BridgeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The rate is kept apart from the enabled flag: setting it does not switch the sensor on, and
    // switching the sensor off does not clear it.
    if (sensor == kSensorAccelerometer) s.accelerometerRate = microseconds;
}

int GetNativeSensorEventRate(NativeSensor sensor) {
    BridgeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return sensor == kSensorAccelerometer ? s.accelerometerRate : 0;
}

}  // namespace rt
