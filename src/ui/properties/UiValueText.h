#pragma once
// The value text forms of the property sets: how points, sizes, rectangles, colours, images
// and options are written as text and read back. Numbers and booleans use StrConv:
//   integer  StrConv::toString(int) "%d"        StrConv::parseInt(text, 0)
//   real     StrConv::toString(float) "%.1f"    StrConv::parseReal(text, 0.0)
//   boolean  "true" / "false"                   StrConv::parseBool(text, false): a text
//            beginning with "true", "yes" or 1 is true, any other false
//   point    PointToString "{%.1f, %.1f}"       e2d::PointFromString ((0, 0) when malformed)
//   size     SizeToString "{%.0f, %.0f}"        e2d::SizeFromString
//   rect     RectToString                       e2d::RectFromString
//   colours  eight upper-case hex digits, alpha first; read with the scan " %8X" from
//            0xFF000000 (no digits: opaque black), the RGB forms dropping the alpha
//   opacity  integer cut to its low 8 bits (300 is 44, -1 is 255)
//   image    "resource:frame" or "resource" (UiImageSplit, UiImageText)
//   option   one of a fixed list of texts, compared whole (UiOptionIndex, UiOptionText)
//
// Every text is written with a bounded formatter. The point, size, rectangle and colour
// texts share one 100-byte buffer (99 characters): each call overwrites the last, and a text
// longer than that (a rectangle of numbers past 21 digits) is cut there. Image texts are built
// in s_bufstring. Callers copy a returned text before the next call. Main thread only.
#include <cstdint>

#include "base/ZorvStackStringT.h"
#include "platform/engine2d/base/Types.h"

// The image getters' shared text, empty from load to exit.
extern ZorvStackStringT<char, 256> s_bufstring;

const char* PointToString(const e2d::Vec2& point);
const char* SizeToString(const e2d::Size& size);
const char* RectToString(const e2d::Rect& rect);

uint32_t GetIntFromColor3B(const e2d::Color3B& color);  // 0xFF in the alpha byte
uint32_t GetIntFromColor4B(const e2d::Color4B& color);
e2d::Color3B GetColor3BFromInt(uint32_t value);  // bits 24 to 31 ignored
e2d::Color4B GetColor4BFromInt(uint32_t value);
const char* UiColor3BToString(const e2d::Color3B& color);
const char* UiColor4BToString(const e2d::Color4B& color);
// A null text reads as the empty one.
e2d::Color3B UiColor3BFromString(const char* text);
e2d::Color4B UiColor4BFromString(const char* text);

// The integer text's low 8 bits, as the opacity keys set them.
uint8_t UiOpacityFromString(const char* text);

// Splits an image text at its first ':': true, with the text before it in `resource` and
// `*frame` pointing at the text after it (a second ':' stays in the frame); false, with the
// whole text in `resource` and `*frame` at "", when there is none. Null reads as "".
bool UiImageSplit(const char* text, ZorvStackStringT<char, 256>& resource, const char** frame);

// How an image getter joins a binding's resource name R and frame name F.
enum UiImageJoin {
    kUiJoinWhenFrame,  // "R:F" when F is not empty, else "R" (so ":F" can happen)
    kUiJoinWhenBoth,   // "R:F" when neither is empty, else "R"
};
// The image text, built in s_bufstring. Null names read as "".
const char* UiImageText(const char* resource, const char* frame, UiImageJoin join);

// Option lists are arrays of texts ending with a null entry.
// The position (from 0) of the first option equal to the whole text; -1 when none is.
int UiOptionIndex(const char* text, const char* const* options);
// The option at `index`; "" outside the list.
const char* UiOptionText(const char* const* options, int index);
