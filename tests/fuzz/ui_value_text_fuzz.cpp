// Value texts of outside bytes (layout attribute values) through the property system's text
// forms: the geometry parsers, the colour, opacity, option and image readers; what they read
// is written back within its buffer, and a point, size or rectangle written and read again
// writes the same text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "platform/engine2d/base/GeometryStrings.h"
#include "ui/properties/UiValueText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const char* text = raw.c_str();  // the text up to a first NUL, as a property sees it

    const e2d::Vec2 point = e2d::PointFromString(raw);
    std::string written = PointToString(point);
    ZV_FUZZ_CHECK(written.size() < 100);
    ZV_FUZZ_CHECK(written == PointToString(e2d::PointFromString(written)));

    const e2d::Size size2 = e2d::SizeFromString(raw);
    written = SizeToString(size2);
    ZV_FUZZ_CHECK(written.size() < 100);
    ZV_FUZZ_CHECK(written == SizeToString(e2d::SizeFromString(written)));

    const e2d::Rect rect = e2d::RectFromString(raw);
    written = RectToString(rect);
    ZV_FUZZ_CHECK(written.size() < 100);
    if (written.size() < 99) ZV_FUZZ_CHECK(written == RectToString(e2d::RectFromString(written)));

    const e2d::Color4B rgba = UiColor4BFromString(text);
    ZV_FUZZ_CHECK(GetIntFromColor4B(rgba) == GetIntFromColor4B(UiColor4BFromString(UiColor4BToString(rgba))));
    const e2d::Color3B rgb = UiColor3BFromString(text);
    ZV_FUZZ_CHECK(std::strlen(UiColor3BToString(rgb)) == 8);
    (void)UiOpacityFromString(text);

    const char* const options[] = {"kUiTextAlignmentLeft", "kUiTextAlignmentCenter", "kUiTextAlignmentRight", nullptr};
    const int option = UiOptionIndex(text, options);
    ZV_FUZZ_CHECK(option == -1 || std::strcmp(UiOptionText(options, option), text) == 0);

    ZorvStackStringT<char, 256> resource;
    const char* frame = nullptr;
    const bool split = UiImageSplit(text, resource, &frame);
    const std::string joined = UiImageText(resource.c_str(), frame, kUiJoinWhenFrame);
    ZV_FUZZ_CHECK(!split || !*frame || joined == text);
    zvfuzz::clearLogs();
    return 0;
}
