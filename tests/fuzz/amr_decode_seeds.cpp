// AMR files made by the system's own encoder from PCM tones, and frames of every type.
#include <cmath>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "host/VoiceConversion.h"

ZV_FUZZ_SEEDS(amr_decode) {
    // Half a second of a falling tone at 8 kHz, 16-bit little-endian.
    std::vector<char> pcm(8000);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        int16_t v = int16_t(9000 * std::sin(double(i) * (0.3 - double(i) * 0.00005)));
        pcm[2 * i] = char(v & 0xFF);
        pcm[2 * i + 1] = char((v >> 8) & 0xFF);
    }
    std::vector<char> amr(pcm.size());
    int n = pcmToAmrEndode(pcm.data(), int(pcm.size()), amr.data());
    if (n > 0) seeds.add("tone", std::string(amr.data(), std::size_t(n)));
    // The magic, then one header byte of each frame type with zero payloads of its size.
    std::string frames = "#!AMR\n";
    for (int type = 0; type < 16; ++type) frames += std::string(1, char(type << 3 | 4)) + std::string(12, '\0');
    seeds.add("every-type", frames);
    seeds.add("magic-only", "#!AMR\n");
}
