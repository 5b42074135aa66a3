/*
 * Converts geometry, colours, opacity, image references and option names between node values and
 * layout text. The geometry and colour writers share one static buffer and image texts use
 * another, so a returned pointer keeps its text only until the next conversion into the same
 * buffer. Colours pass through a packed 32-bit integer with alpha in the top byte, then red, green
 * and blue.
 */
#include "ui/properties/UiValueText.h"

#include <cstdio>
#include <cstring>

#include "ui2d/StrConv.h"

ZorvStackStringT<char, 256> s_bufstring;

namespace {

// The shared value text buffer: zeroed, then written, by each conversion.
char s_valueText[100];

// Handing out the buffer wipes the previous result, so two conversions used in one expression
// would both show the later text.
char* valueBuffer() {
    std::memset(s_valueText, 0, sizeof s_valueText);
    return s_valueText;
}

// Opaque black stays when the text is null or holds no hex number. "80FF0000" gives alpha 128 with
// full red; the shorter "FF0000" leaves the alpha byte 0.
uint32_t scanColor(const char* text) {
    unsigned int value = 0xFF000000u;
    if (text) std::sscanf(text, " %8X", &value);
    return value;
}

}  // namespace

const char* PointToString(const e2d::Vec2& point) {
    char* out = valueBuffer();
    std::snprintf(out, sizeof s_valueText, "{%.1f, %.1f}", static_cast<double>(point.x), static_cast<double>(point.y));
    return out;
}

const char* SizeToString(const e2d::Size& size) {
    char* out = valueBuffer();
    // Fractions are rounded: 99.6 by 40.2 becomes "{100, 40}".
    std::snprintf(out, sizeof s_valueText, "{%.0f, %.0f}", static_cast<double>(size.width),
                  static_cast<double>(size.height));
    return out;
}

const char* RectToString(const e2d::Rect& rect) {
    char* out = valueBuffer();
    std::snprintf(out, sizeof s_valueText, "{{%.0f, %.0f},{%.0f, %.0f}}", static_cast<double>(rect.origin.x),
                  static_cast<double>(rect.origin.y), static_cast<double>(rect.size.width),
                  static_cast<double>(rect.size.height));
    return out;
}

uint32_t GetIntFromColor3B(const e2d::Color3B& color) {
    return 0xFF000000u | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | uint32_t(color.b);
}

uint32_t GetIntFromColor4B(const e2d::Color4B& color) {
    return (uint32_t(color.a) << 24) | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | uint32_t(color.b);
}

e2d::Color3B GetColor3BFromInt(uint32_t value) {
    return e2d::Color3B(uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value));
}

e2d::Color4B GetColor4BFromInt(uint32_t value) {
    return e2d::Color4B(uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value), uint8_t(value >> 24));
}

const char* UiColor3BToString(const e2d::Color3B& color) {
    char* out = valueBuffer();
    std::snprintf(out, sizeof s_valueText, "%.8X", static_cast<unsigned>(GetIntFromColor3B(color)));
    return out;
}

const char* UiColor4BToString(const e2d::Color4B& color) {
    char* out = valueBuffer();
    std::snprintf(out, sizeof s_valueText, "%.8X", static_cast<unsigned>(GetIntFromColor4B(color)));
    return out;
}

e2d::Color3B UiColor3BFromString(const char* text) { return GetColor3BFromInt(scanColor(text)); }

e2d::Color4B UiColor4BFromString(const char* text) { return GetColor4BFromInt(scanColor(text)); }

uint8_t UiOpacityFromString(const char* text) {
    // Values wrap instead of clamping: 300 gives 44 and -1 gives 255.
    return static_cast<uint8_t>(static_cast<unsigned>(StrConv::parseInt(text, 0)) & 0xFFu);
}

// Splits at the first colon, so later colons stay in the frame. The frame points into the given
// text, which must outlive it.
bool UiImageSplit(const char* text, ZorvStackStringT<char, 256>& resource, const char** frame) {
    if (!text) text = "";
    const char* colon = std::strchr(text, ':');
    if (!colon) {
        resource = text;
        *frame = "";
        return false;
    }
    resource.assign(text, static_cast<std::size_t>(colon - text));
    *frame = colon + 1;
    return true;
}

const char* UiImageText(const char* resource, const char* frame, UiImageJoin join) {
    if (!resource) resource = "";
    if (!frame) frame = "";
    // No frame means no colon. With an empty resource and frame "b", kUiJoinWhenFrame gives ":b",
    // while another mode gives an empty text.
    const bool joined = *frame && (join == kUiJoinWhenFrame || *resource);
    s_bufstring = resource;
    if (joined) {
        s_bufstring += ":";
        s_bufstring += frame;
    }
    return s_bufstring.c_str();
}

int UiOptionIndex(const char* text, const char* const* options) {
    if (!text || !options) return -1;
    for (int i = 0; options[i]; ++i)
        if (std::strcmp(text, options[i]) == 0) return i;
    return -1;
}

// Walks the list because its length is unknown: an index past the null end gives an empty text,
// not an out-of-bounds read.
const char* UiOptionText(const char* const* options, int index) {
    if (!options || index < 0) return "";
    for (int i = 0; options[i]; ++i)
        if (i == index) return options[i];
    return "";
}
