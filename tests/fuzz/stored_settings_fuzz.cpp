// The stored render and lightmap settings of outside bytes through their readers. Input: one
// byte choosing the reader (even: render settings, odd: lightmap settings), then the stored
// bytes. Whatever the bytes say, a read that fails leaves the settings as they were; one that
// succeeds took every byte, and what it writes back has the same length and reads again to the
// same bytes; the type tree and the reference remapping can be run either way.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/RenderSettings.h"

namespace {

template <class Settings>
void check(const std::vector<uint8_t>& bytes) {
    Settings settings;
    const std::vector<uint8_t> before = settings.WriteToBytes();
    if (settings.ReadFromBytes(bytes.data(), bytes.size())) {
        const std::vector<uint8_t> written = settings.WriteToBytes();
        ZV_FUZZ_CHECK(written.size() == bytes.size());
        Settings again;
        ZV_FUZZ_CHECK(again.ReadFromBytes(written.data(), written.size()));
        ZV_FUZZ_CHECK(again.WriteToBytes() == written);
    } else {
        ZV_FUZZ_CHECK(settings.WriteToBytes() == before);
    }
    ZV_FUZZ_CHECK(settings.GenerateTypeTree().name == "Base");
    settings.RemapPPtrs([](int id) { return id ^ 1; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    zvfuzz::InputReader in(data, size);
    const bool lightmaps = (in.byte() & 1) != 0;
    const std::vector<uint8_t> bytes = in.rest();
    if (lightmaps)
        check<rt::LightmapSettings>(bytes);
    else
        check<rt::RenderSettings>(bytes);
    zvfuzz::clearLogs();
    return 0;
}
