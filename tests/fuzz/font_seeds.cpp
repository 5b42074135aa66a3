// Seeds of the font target: a real TrueType file (Debian's DejaVu Sans, as the build links it
// into test-fonts/) behind a few mode bytes, its first kilobytes alone, and texts of well-formed
// and broken UTF-8.
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzSeeds.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
    return out;
}

std::vector<uint8_t> withMode(uint8_t mode, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out(1, mode);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

}  // namespace

ZV_FUZZ_SEEDS(font) {
#ifdef ZV_BINARY_DIR
    const std::vector<uint8_t> font = readFile(std::string(ZV_BINARY_DIR) + "/test-fonts/DejaVuSans.ttf");
    if (!font.empty()) {
        seeds.add("dejavu-16", withMode(15, font));
        seeds.add("dejavu-atlas-32", withMode(64 | 31, font));
        seeds.add("dejavu-head", withMode(19, std::vector<uint8_t>(font.begin(), font.begin() + 4096)));
    }
#endif
    seeds.add("text", std::string("\x14") + "Hello, \xe4\xb8\xad\xe6\x96\x87 \xc3\xa9");
    seeds.add("broken-text", std::string("\x14") + "a\xff\xc3\x80\xe4\xb8\xf0\x9f\x98");
}
