/*
 * Keeps the current level list, converts it to and from bytes, and finds levels by name or index.
 * SetBuildSettings replaces the contents in place, so a reference from GetBuildSettings shows the
 * new list afterwards. FindLevel reads the same list and derives file names from the position, so
 * reordering levels changes the files they stand for.
 */
#include "platform/runtime/app/BuildSettings.h"

namespace rt {

namespace {

BuildSettings defaultSettings() {
    BuildSettings s;
    s.levels.push_back("Main");
    return s;
}

BuildSettings& current() {
    static BuildSettings* s = new BuildSettings(defaultSettings());
    return *s;
}

bool readU32(const uint8_t*& p, std::size_t& left, uint32_t* v) {
    if (left < 4) return false;
    *v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    left -= 4;
    return true;
}

void writeU32(std::vector<uint8_t>& out, uint32_t v) {
    // Low byte first: 258 is written as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool BuildSettings::Read(const uint8_t* data, std::size_t size, BuildSettings* out) {
    const uint8_t* p = data;
    // Null data counts as zero bytes, so reading the count fails.
    std::size_t left = data ? size : 0;
    uint32_t count = 0;
    // Each level takes at least its 4-byte length, so a larger count is damage.
    if (!readU32(p, left, &count) || count > left / 4) return false;
    BuildSettings settings;
    // The check above bounds this: with 12 bytes left at most 3 levels pass, so a damaged count
    // cannot force a huge reservation.
    settings.levels.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = 0;
        if (!readU32(p, left, &n) || n > left) return false;
        settings.levels.emplace_back(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
    }
    // Assigned only once every level has parsed, which keeps the caller's settings intact on
    // failure. Bytes after the last level are ignored.
    if (out) *out = std::move(settings);
    return true;
}

std::vector<uint8_t> BuildSettings::Write() const {
    std::vector<uint8_t> out;
    writeU32(out, static_cast<uint32_t>(levels.size()));
    for (const std::string& name : levels) {
        writeU32(out, static_cast<uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    return out;
}

const BuildSettings& GetBuildSettings() { return current(); }
void SetBuildSettings(const BuildSettings& settings) { current() = settings; }
void ResetBuildSettings() { current() = defaultSettings(); }

bool FindLevel(const std::string& name, int index, LevelInfo* out) {
    const std::vector<std::string>& levels = current().levels;
    if (!name.empty()) {
        // A name overrides the index passed in; -1 makes an unmatched name fail the range check
        // below.
        index = -1;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (levels[i] != name) continue;
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0 || index >= static_cast<int>(levels.size())) return false;
    if (out) {
        out->index = index;
        out->name = levels[static_cast<size_t>(index)];
        // Index 2 gives level2 and sharedassets2.assets.
        out->path = "level" + std::to_string(index);
        out->assetPath = "sharedassets" + std::to_string(index) + ".assets";
    }
    return true;
}

}  // namespace rt
