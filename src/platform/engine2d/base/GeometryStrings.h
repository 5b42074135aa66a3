#pragma once
// The 2D engine's geometry texts, as layout files and tools write them: a point "{x, y}", a
// size "{w, h}" and a rectangle "{{x, y},{w, h}}".
//
// Each number is a decimal float: an optional sign, digits with an optional fraction (or a
// fraction alone), an optional exponent. Blanks (space, tab, line breaks) may stand around
// numbers, commas and braces, and after the closing brace. A text not of its form (a missing
// brace or comma, an extra part, a word where a number belongs, "inf", hexadecimal) or with a
// number beyond the float range gives zero: (0, 0), the zero size, the zero rectangle.
// Nothing is logged.
#include <string>

#include "platform/engine2d/base/Types.h"

namespace e2d {

Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

}  // namespace e2d
