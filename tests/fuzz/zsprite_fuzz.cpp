// The zsprite sheet on arbitrary bytes, the whole way a downloaded sheet goes: the file's
// checks, its images through the texture decoder (or taken at once when compressed), and the
// build of textures, frames, animations and hit records, then the lookups users make; every
// image range the reader gives lies in the file. The first byte picks the modes: bit 0 a
// device with ASTC, bit 1 a single image instead of a sheet.
#include <sched.h>

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/Image.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "ui2d/texture/TexDecoder.h"
#include "ui2d/zsprite/UiResZsprite.h"
#include "ui2d/zsprite/ZspriteFile.h"

namespace {

rt::RecordingGfxDevice& device() {
    static rt::RecordingGfxDevice d(nullptr);
    return d;
}

TexDecoder* decoder() {
    static TexDecoder* d = [] {
        android::setLogEcho(false);
        rt::SetGfxDevice(&device());
        TexDecoder* made = TexDecoder::sharedTexDecoder();
        made->Start();
        return made;
    }();
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TexDecoder* d = decoder();
    if (size < 1) return 0;
    const uint8_t modes = data[0];
    ++data;
    --size;
    // ETC1 taken by the device, and ASTC too in the first mode.
    e2d::Image::setDeviceFormats((uint64_t(1) << 34) | ((modes & 1) ? uint64_t(0x3F) << 54 : 0));
    {
        // Every image range the reader gives its users lies in the file, empty ones too.
        zsprite::Sheet parsed;
        if (zsprite::parseSheet(data, size, &parsed, nullptr) == zsprite::ParseStatus::Ok) {
            for (const zsprite::ImageEntry& e : parsed.images) {
                ZV_FUZZ_CHECK(e.image.offset <= size && e.image.size <= size - e.image.offset);
                ZV_FUZZ_CHECK(!e.hasAlpha || (e.alpha.offset <= size && e.alpha.size <= size - e.alpha.offset));
            }
        }
    }
    UiResZsprite sheet((modes & 2) ? "fuzz.png" : "fuzz.zsprite", nullptr);
    sheet.SetAsEmbeded(data, size);
    sheet.Present();
    while (sheet.GetLoadState() == kResStatePresenting) {
        d->update(0.0f);
        sched_yield();
    }
    sheet.getFrame("");
    sheet.getFrame("default");
    sheet.getFrame("walk");
    if (AnimationPod* a = sheet.GetFirstAnimation()) (void)a->cycle();
    sheet.GetFirstTexture2D();
    sheet.Unload();
    device().ClearCalls();  // the recording device's log would grow run after run
    return 0;
}
