// What the decoders ask of the graphics device: which compressed formats it takes, so
// ASTC data can stay compressed.
#include <atomic>

#include "platform/engine2d/textures/Image.h"

namespace e2d {

namespace {
std::atomic<Image::FormatSupportQuery> s_query{nullptr};
}  // namespace

void Image::setFormatSupportQuery(FormatSupportQuery query) { s_query.store(query); }

bool Image::isRuntimeFormatSupported(int runtimeFormat) {
    FormatSupportQuery query = s_query.load();
    return query && runtimeFormat != 0 && query(runtimeFormat);
}

bool Image::isAstcGraphics() { return isRuntimeFormatSupported(runtimeformat::kASTC_4x4); }

}  // namespace e2d
