#pragma once
// The Android log tag of the system's own lines, the runtime's console among them.
constexpr char kZorvaneLogTag[] = "Zorvane";
