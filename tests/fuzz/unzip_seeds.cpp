// Zips to extract, with names that try to leave the destination, from the outside writers.
#include "FuzzSeeds.h"
#include "support/ExternalZipWriters.h"
#include "support/VfsFixtures.h"

// Writes each zip to disk and reads it back as a seed; if either step fails, that seed is left
// out. "ok/../../escape.txt" climbs one level above the destination, still inside the folder the
// target searches.
ZV_FUZZ_SEEDS(unzip) {
    using namespace vfstest;
    // Both zips use this path, so the first is read before the second overwrites it.
    const std::string path = seeds.workDir + "seed.zip";
    Bytes b;
    if (zipfix::pythonZip(path, {{"ok/a.txt", "a", "ZIP_STORED"},
                                 {"ok/../../escape.txt", "e", "ZIP_STORED"},
                                 {"..\\win.txt", "w", "ZIP_DEFLATED"},
                                 {"/abs.txt", "abs", "ZIP_STORED"},
                                 {"d/", "", "ZIP_STORED"},
                                 {"d/deep/file", std::string(500, 'd'), "ZIP_DEFLATED"}}) &&
        testfiles::readFileBytes(path, &b))
        seeds.add("names", b);
    if (writeZipFile(path, {{"x/", {}, false}, {"x/y.bin", patternBytes(300, 5), true}}) &&
        testfiles::readFileBytes(path, &b))
        seeds.add("fixture-writer", b);
}
