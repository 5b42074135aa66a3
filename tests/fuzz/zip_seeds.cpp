// Zips from the VFS fixtures' zip writer (stored and deflated entries, folders) and from
// the outside writers (the zip command's and Python's), with odd names.
#include "FuzzSeeds.h"
#include "support/ExternalZipWriters.h"
#include "support/VfsFixtures.h"

ZV_FUZZ_SEEDS(zip) {
    using namespace vfstest;
    const std::string path = seeds.workDir + "seed.zip";
    Bytes b;
    if (writeZipFile(path, {{"assets/", {}, false},
                            {"assets/DataMini/mainData", patternBytes(600, 1), true},
                            {"assets/stored.txt", bytesOf("stored bytes"), false},
                            {"empty", {}, true}}) &&
        testfiles::readFileBytes(path, &b))
        seeds.add("fixture-writer", b);
    if (zipfix::pythonZip(path, {{"../up.txt", "up", "ZIP_STORED"},
                                 {"dir\\back.txt", std::string(300, 'b'), "ZIP_DEFLATED"},
                                 {"/abs.txt", "abs", "ZIP_STORED"}}) &&
        testfiles::readFileBytes(path, &b))
        seeds.add("python-odd-names", b);
    const std::string dir = seeds.workDir + "tree";
    if (writeFileBytes(dir + "/a/b.txt", bytesOf(std::string(2000, 'q'))) &&
        writeFileBytes(dir + "/c.txt", bytesOf("c")) && zipfix::zipCommand(dir, path + "2", {"a", "c.txt"}, false) &&
        testfiles::readFileBytes(path + "2", &b))
        seeds.add("zip-command", b);
}
