// AMR voice files of outside bytes decoded to PCM and to WAV: the decoded size the file
// announces is what decoding writes, and never more than the buffer made for it.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "host/VoiceConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    if (size > 1 << 20) return 0;
    const char* amr = reinterpret_cast<const char*>(data);
    const int length = int(size);
    const int decoded = AmrDecodedSize(amr, length);
    ZV_FUZZ_CHECK(decoded >= 0 && decoded % kPcmFrameBytes == 0);
    std::vector<char> pcm(std::size_t(decoded) + 1);
    ZV_FUZZ_CHECK(AmrToPcmDecode(amr, length, pcm.data()) == decoded);
    // A buffer smaller than announced gets whole frames only, within it.
    const int capacity = decoded / 2;
    ZV_FUZZ_CHECK(AmrToPcmDecode(amr, length, pcm.data(), capacity) <= capacity);
    std::vector<char> wav(std::size_t(kWavHeaderSize) + std::size_t(decoded));
    ZV_FUZZ_CHECK(AmrToWav(amr, length, wav.data()) == kWavHeaderSize + decoded);
    ZV_FUZZ_CHECK(std::memcmp(wav.data(), "RIFF", 4) == 0);
    return 0;
}
