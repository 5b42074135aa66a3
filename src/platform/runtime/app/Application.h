#pragma once
// The 3D runtime's application facts: its paths, its screenshots and the device it runs on.
//   data path              the application package's path
//   persistent data path   the application's files directory (the Java side's)
//   temporary cache path   the application's cache directory (the Java side's)
//   streaming-assets path  the data path followed by "!/assets", the package's asset folder
// Main thread only.
#include <string>

namespace rt {

std::string GetAppDataPath();
std::string GetPersistentDataPath();
std::string GetTemporaryCachePath();
std::string GetStreamingAssetsPath();

// A screenshot of the frame being made: taken once the frame's cameras have rendered, into
// `path` (a relative path lies in the persistent data path) with the size factor
// (0 or 1: the screen's size; n: n times it). Several requests in one frame all get that frame.
void CaptureScreenshot(const std::string& path, int superSize);
// What writes a screenshot: the player installs one that reads the frame back; without
// one a request is only traced ("runtime: screenshot <path> x<superSize>"). False (logged by
// the writer) when it could not be written.
typedef bool (*ScreenshotWriter)(const std::string& path, int superSize);
void SetScreenshotWriter(ScreenshotWriter writer);
// The player loop, after rendering: the requests of the frame go to the writer.
void TakePendingScreenshots();
int GetPendingScreenshotCount();

// The device's processors (its memory, name and model come from the Java side:
// platform/android/PlayerJavaBridges.h).
int GetProcessorCount();

// Back to the start: no requests, no writer (tests).
void ResetApplication();

}  // namespace rt
