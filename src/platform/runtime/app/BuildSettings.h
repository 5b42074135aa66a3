#pragma once
// The 3D runtime's build settings: the game's levels, by index, each with its scene name.
// Level i is stored in the file "level<i>" with its assets in "sharedassets<i>.assets". The
// settings come from the game's main data (GlobalManagers.h); without any, the game has one
// level, "Main". Main thread only.
//
// Stored form (the object's bytes, little-endian): u32 level count, then per level u32 name
// length and the name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

struct BuildSettings {
    std::vector<std::string> levels;

    // False (and `out` untouched) when the bytes are damaged.
    static bool Read(const uint8_t* data, std::size_t size, BuildSettings* out);
    std::vector<uint8_t> Write() const;
};

const BuildSettings& GetBuildSettings();
void SetBuildSettings(const BuildSettings& settings);
// Back to the single level "Main" (tests).
void ResetBuildSettings();

struct LevelInfo {
    std::string path;       // "level<i>"
    std::string assetPath;  // "sharedassets<i>.assets"
    int index = -1;
    std::string name;
};

// The player's level lookup: with a name, the first level of that scene name (exactly);
// without one (empty), the level of that index. False when there is none.
bool FindLevel(const std::string& name, int index, LevelInfo* out);

}  // namespace rt
