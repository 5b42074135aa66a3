#pragma once
// The screenshot: RGBA8 pixels as the graphics device reads them back (bottom row first)
// written as an 8-bit RGB PNG, top row first. A screen has no transparency, so alpha is
// dropped.
#include <cstdint>
#include <string>
#include <vector>

bool writeScreenshotPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp,
                        std::string* error);

// A screenshot the game asked for (the runtime's screenshot request): the frame read back
// from the installed graphics device at the screen's size, each pixel repeated `superSize`
// times across and down when that is above 1 (at most kMaxSuperSize), written as above.
// False with the reason in `error` (a device without pixels, no screen yet, a file that
// cannot be made).
constexpr int kMaxSuperSize = 4;
bool captureFrameScreenshot(const std::string& path, int superSize, std::string* error);
