#pragma once
// The screenshot: RGBA8 pixels as the graphics device reads them back (bottom row first)
// written as an 8-bit RGB PNG, top row first. A screen has no transparency, so alpha is
// dropped.
#include <cstdint>
#include <string>
#include <vector>

bool writeScreenshotPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp,
                        std::string* error);
