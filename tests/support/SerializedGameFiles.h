#pragma once
// A small game's serialized files for tests of the runtime's reading: "mainData" (object 1
// is the resource manager's container, then two assets) and "sharedassets0.assets" (assets
// of several sizes, one straddling a chunk boundary), both over 0x20000 bytes so that a
// chunked entry has several chunks. They can be written into each place the 3D search table
// reads from and mounted there.
#include <map>
#include <string>
#include <vector>

#include "support/SerializedFileWriter.h"

namespace serfix {

enum class GamePlace { ChunkedEntry, OneBlockEntry, PlainEntry, PlainFile, AppPackage };
const char* gamePlaceName(GamePlace place);

struct GameFiles {
    std::map<std::string, std::vector<SerializedFixtureObject>> objects;  // by file name
    std::map<std::string, Bytes> files;
    std::vector<ContainerFixtureEntry> container;
};

GameFiles makeGameFiles();

// Writes the files under `dir` (ending with '/') as `place` stores them and mounts that in
// vfsTable3D: a package archive (read-only, or writable as the table's first front slot), a
// plain directory, or a keyed directory "assets/DataMini/" inside an application package.
bool mountGameFiles(const GameFiles& game, GamePlace place, const std::string& dir, bool writablePackage = false);

// Closes the packages mounted in vfsTable3D, empties it and unsets the application package.
void resetTable3D();

}  // namespace serfix
