#pragma once
// Stand-in of what the 3D runtime's Android player layer learns from the Java side through its
// Java bridges (the context, the package, the device, the system's language, the default
// display) and of its native sensor queue. On the device each query is a Java call; here the
// desktop player or a test sets the answers, and every query is counted, so a caller that
// must ask anew each time (or only once) can be checked.
//
// Any thread; the answers are copied under a lock.
#include <string>

namespace rt {

struct PlayerJavaInfo {
    bool contextIsActivity = true;       // false: the runtime's context is not an activity
    std::string filesDir;                // absolute, without a trailing '/'
    std::string externalStorageDir;      // absolute, without a trailing '/'
    std::string packageName;
    int versionCode = 0;
    std::string versionName;
    std::string deviceUniqueIdentifier;
    int physicalMemoryMB = 0;
    std::string systemLanguageCode;      // as the system reports it ("en", "pt_BR")
    float defaultDisplayDensity = 0.0f;  // dots per inch
    double timeSinceStartup = 0.0;       // seconds, the runtime's clock
    std::string cacheDir;                // absolute, without a trailing '/'
    std::string deviceModel;             // the maker and the model, as the system names them
    std::string deviceName;              // the name the user gave the device
};

void SetPlayerJavaInfo(const PlayerJavaInfo& info);
PlayerJavaInfo GetPlayerJavaInfo();
// Back to the defaults above, counts and sensors cleared.
void ResetPlayerJavaInfo();

// The runtime's bridge queries.
bool IsContextActivity();
std::string GetFilesDir();
std::string GetExternalStorageDir();
std::string GetPackageName();
int GetVersionCode();
std::string GetVersionName();
std::string GetDeviceUniqueIdentifier();
int GetPhysicalMemoryMB();
std::string GetSystemLanguageCode();
float GetDefaultDisplayDensity();
double GetTimeSinceStartup();
std::string GetCacheDir();
std::string GetDeviceModel();
std::string GetDeviceName();

// How often a query ran since the last reset, by its function name ("GetFilesDir" ...).
int JavaBridgeQueryCount(const char* query);

// The native sensor queue (only the accelerometer is used).
enum NativeSensor { kSensorAccelerometer = 1 };
void EnableNativeSensor(NativeSensor sensor, bool enabled);
bool IsNativeSensorEnabled(NativeSensor sensor);
// The event rate, in microseconds between events (0 until set).
void SetNativeSensorEventRate(NativeSensor sensor, int microseconds);
int GetNativeSensorEventRate(NativeSensor sensor);

}  // namespace rt
