// What the decoders ask of the graphics device: which compressed formats it takes, so
// ASTC data can stay compressed. The answers are copied from the device on the main thread
// and read from any thread.
#include <atomic>

#include "platform/engine2d/textures/Image.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/TextureFormat.h"

namespace e2d {

namespace {
std::atomic<uint64_t> s_formats{0};
}  // namespace

void Image::takeDeviceFormats() {
    uint64_t bits = 0;
    for (int f = 1; f < 64; ++f) {
        if (rt::IsValidTextureFormat(f) && rt::GetGfxDevice().IsFormatSupported(static_cast<rt::TextureFormat>(f)))
            bits |= uint64_t(1) << f;
    }
    s_formats.store(bits);
}

void Image::setDeviceFormats(uint64_t formatBits) { s_formats.store(formatBits); }

uint64_t Image::getDeviceFormats() { return s_formats.load(); }

bool Image::isRuntimeFormatSupported(int runtimeFormat) {
    return runtimeFormat > 0 && runtimeFormat < 64 && (s_formats.load() >> runtimeFormat & 1) != 0;
}

bool Image::isAstcGraphics() { return isRuntimeFormatSupported(runtimeformat::kASTC_4x4); }

}  // namespace e2d
