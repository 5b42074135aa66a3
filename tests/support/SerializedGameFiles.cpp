/*
 * Makes a fixed set of serialized files in memory, then stores and mounts them in the form a test
 * asks for. makeGameFiles keeps the source objects beside the built files, so a test can compare
 * what the runtime reads with what went in. mountGameFiles reports success only when both the
 * writing and the mounting worked, and resetTable3D undoes the mount between cases.
 */
#include "support/SerializedGameFiles.h"

#include "platform/android/ApkReader.h"
#include "storage/vfs/Vfs.h"
#include "support/VfsFixtures.h"

namespace serfix {
namespace {

const char* const kAppKey = "vkey text";

}  // namespace

const char* gamePlaceName(GamePlace place) {
    switch (place) {
        case GamePlace::ChunkedEntry:
            return "chunked entry";
        case GamePlace::OneBlockEntry:
            return "one-block entry";
        case GamePlace::PlainEntry:
            return "plain entry";
        case GamePlace::PlainFile:
            return "plain file";
        case GamePlace::AppPackage:
            return "application package";
    }
    return "?";
}

GameFiles makeGameFiles() {
    GameFiles g;
    // Each id here must match an object of the named file. The ids in sharedassets0.assets are 1,
    // 2, 5 and 9, so an id can't be mistaken for a position in the table.
    g.container = {{"textures/hero", "sharedassets0.assets", 2},
                   {"Sounds/Click", "sharedassets0.assets", 5},
                   {"ui/panel", "mainData", 3},
                   {"levels/far", "sharedassets0.assets", 9}};
    // Object 1 packs g.container, so the container must be filled before this line.
    g.objects["mainData"] = {fixtureObject(1, 11, buildContainerBytes(g.container)),
                             fixtureObject(2, 21, vfstest::patternBytes(200000, 2)),
                             fixtureObject(3, 22, vfstest::patternBytes(100, 3))};
    // The first three objects end at byte 202708 (100 of header and table, then 1000, 196608 and
    // 5000). Object 9 is placed further on, 100 bytes before 0x60000, a multiple of 0x20000, so
    // its other 69900 bytes lie past that boundary.
    g.objects["sharedassets0.assets"] = {fixtureObject(1, 31, vfstest::patternBytes(1000, 11)),
                                         fixtureObject(2, 32, vfstest::patternBytes(0x30000, 12)),
                                         fixtureObject(5, 33, vfstest::patternBytes(5000, 15)),
                                         fixtureObject(9, 34, vfstest::patternBytes(70000, 19), 0x60000 - 100)};
    for (const auto& kv : g.objects) g.files[kv.first] = buildSerializedFile(kv.second);
    return g;
}

bool mountGameFiles(const GameFiles& game, GamePlace place, const std::string& dir, bool writablePackage) {
    switch (place) {
        case GamePlace::ChunkedEntry:
        case GamePlace::OneBlockEntry:
        case GamePlace::PlainEntry: {
            const int codec = place == GamePlace::ChunkedEntry    ? vfstest::kCodecLz4Chunked
                              : place == GamePlace::OneBlockEntry ? vfstest::kCodecLz4Block
                                                                  : vfstest::kCodecPlain;
            // The three archive places differ only in the codec given to every file.
            std::vector<vfstest::VfsPackageFile> files;
            for (const auto& kv : game.files) files.push_back({kv.first, kv.second, codec});
            const std::string pak = dir + "game.pak";
            return vfstest::writeVfsPackage(pak, files) &&
                   vfsMount(&vfsTable3D, pak.c_str(), !writablePackage, "", false, false) == 1;
        }
        case GamePlace::PlainFile: {
            const std::string data = dir + "Data/";
            for (const auto& kv : game.files)
                if (!vfstest::writeFileBytes(data + kv.first, kv.second)) return false;
            return vfsMount(&vfsTable3D, data.c_str(), true, "", false, false) == 1;
        }
        case GamePlace::AppPackage: {
            // Entry names and contents are both transformed with kAppKey, and the mount below must
            // be given the same key to find and read them.
            std::vector<vfstest::ZipFixtureEntry> entries;
            for (const auto& kv : game.files)
                entries.push_back({"assets/DataMini/" + vfstest::keyedRelativePath(kv.first, kAppKey),
                                   vfstest::scrambleBytes(kv.second, kAppKey), true});
            const std::string apk = dir + "game.apk";
            // The order matters: the archive must exist and be set as the application package
            // before a directory inside it is mounted.
            return vfstest::writeZipFile(apk, entries) && apkSetPackagePath(apk.c_str()) &&
                   vfsMount(&vfsTable3D, "assets/DataMini/", true, kAppKey, true, true) == 1;
        }
    }
    return false;
}

void resetTable3D() {
    // Packages are closed while the table still lists them, before vfsInit empties it.
    vfstest::closeMountedPackages(&vfsTable3D);
    vfsInit(&vfsTable3D);
    apkSetPackagePath(nullptr);
}

}  // namespace serfix
