// The zpak tool, run as a separate process: create from a folder, list, extract, remove,
// compact and merge, its usage text and exit codes, and extraction that stays in its folder.
#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <map>

#include "support/PackageFixtureReader.h"
#include "support/PackageFixtureWriter.h"
#include "support/ShellCommand.h"

using namespace pkgfix;

namespace {

// The path is fixed at compile time, so the tool must be built into that directory before these
// tests run.
const std::string kTool = std::string(ZV_BINARY_DIR) + "/tools/zpak";

// Runs the tool with ZV_LOG_ECHO=0; returns its exit code and what it printed.
int run(const std::string& args, std::string* out = nullptr) {
    // Error output is joined to standard output, so out also holds usage and refusal messages. The
    // shell splits args at spaces, so a path passed in must not contain any.
    return zvtest::runShell("ZV_LOG_ECHO=0 " + kTool + " " + args + " 2>&1", out);
}

// Leaves out entries with the deleted bit. Keying by name makes comparisons independent of the
// order in the archive, which compacting or adding may change.
std::map<std::string, Bytes> liveFiles(const std::string& path) {
    ParsedArchive a;
    std::string error;
    EXPECT_TRUE(parseArchiveFile(path, &a, &error)) << error;
    std::map<std::string, Bytes> files;
    for (const ParsedEntry& e : a.entries)
        if (!(e.flags & 1)) files[e.name] = e.data;
    return files;
}

}  // namespace

TEST(Zpak, UsageAndExitCodes) {
    std::string out;
    EXPECT_EQ(2, run("", &out));
    EXPECT_NE(std::string::npos, out.find("usage: zpak"));
    // Exit code 2 stands for a command line the tool cannot accept, such as an unknown command or
    // codec; 1 means that the command was understood but failed, as with a missing archive.
    EXPECT_EQ(2, run("frobnicate x.pak"));
    TempDir dir;
    EXPECT_EQ(1, run("list " + dir.file("missing.pak")));
    EXPECT_EQ(2, run("add " + dir.file("a.pak") + " --codec brotli x"));
}

TEST(Zpak, CreateListExtractRemoveCompact) {
    TempDir dir;
    std::string src = dir.file("src");
    std::filesystem::create_directories(src + "/scripts/ui");
    // 0x50000 is 327680 bytes, the number looked for in the listing below.
    Bytes main = fixtureContent(1, 500), big = fixtureContent(2, 0x50000), noise = fixtureContent(3, 3000, true);
    ASSERT_TRUE(writeFileBytes(src + "/scripts/main.lua", main));
    ASSERT_TRUE(writeFileBytes(src + "/scripts/ui/big.xml", big));
    ASSERT_TRUE(writeFileBytes(src + "/noise.bin", noise));
    std::string pak = dir.file("game.pak");
    // A folder argument is walked recursively, and names are stored relative to the -C folder,
    // giving scripts/ui/big.xml. noise.bin lies outside scripts and is left for the add that
    // follows.
    ASSERT_EQ(0, run("create " + pak + " -C " + src + " scripts"));
    ASSERT_EQ(0, run("add " + pak + " --codec zlib --stamp 7 -C " + src + " noise.bin"));
    std::map<std::string, Bytes> expected = {{"scripts/main.lua", main}, {"scripts/ui/big.xml", big}, {"noise.bin", noise}};
    EXPECT_EQ(expected, liveFiles(pak));

    std::string out;
    ASSERT_EQ(0, run("list " + pak, &out));
    // The match includes the stamp 7 and the padding between columns, so a change to the list
    // layout has to be made here too.
    EXPECT_NE(std::string::npos, out.find(" 0x0002          7 noise.bin"));
    EXPECT_NE(std::string::npos, out.find("    327680 "));  // unpacked size of big.xml

    std::string folder = dir.file("out");
    // The output folder does not exist yet; the tool has to create it and the subfolders.
    ASSERT_EQ(0, run("extract " + pak + " " + folder));
    for (const auto& f : expected) {
        Bytes got;
        ASSERT_TRUE(readFileBytes(folder + "/" + f.first, &got)) << f.first;
        EXPECT_EQ(f.second, got);
    }
    EXPECT_EQ(1, run("extract " + pak + " " + folder + " no/such/file"));

    ASSERT_EQ(0, run("remove " + pak + " scripts/main.lua"));
    // The entry is already gone, so a second removal is a failure, not a silent success.
    EXPECT_EQ(1, run("remove " + pak + " scripts/main.lua"));
    expected.erase("scripts/main.lua");
    EXPECT_EQ(expected, liveFiles(pak));
    ASSERT_EQ(0, run("compact " + pak));
    // Compacting may move data, but the live names and contents must stay the same.
    EXPECT_EQ(expected, liveFiles(pak));
}

TEST(Zpak, MergeSendsGlobalEntriesToTheGivenPackage) {
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file("ui.lua"), Bytes{'u'}));
    ASSERT_TRUE(writeFileBytes(dir.file("level.bin"), fixtureContent(4, 2000)));
    std::string patch = dir.file("patch.pak"), target = dir.file("ui.pak"), global = dir.file("3d.pak");
    ASSERT_EQ(0, run("create " + patch + " -C " + dir.path() + " ui.lua"));
    ASSERT_EQ(0, run("add " + patch + " --codec zlib --global -C " + dir.path() + " level.bin"));
    ASSERT_EQ(0, run("create " + target));
    ASSERT_EQ(0, run("create " + global));
    EXPECT_EQ(1, run("merge " + target + " " + patch));  // no global package given
    // ui.lua carries no global flag and could have gone into the target, yet the failed merge must
    // leave nothing behind.
    EXPECT_TRUE(liveFiles(target).empty());
    ASSERT_EQ(0, run("merge " + target + " " + patch + " --global-package " + global));
    // Whole maps are compared, so an entry copied into both packages would fail as well.
    EXPECT_EQ((std::map<std::string, Bytes>{{"ui.lua", Bytes{'u'}}}), liveFiles(target));
    EXPECT_EQ((std::map<std::string, Bytes>{{"level.bin", fixtureContent(4, 2000)}}), liveFiles(global));
}

TEST(Zpak, ExtractWritesNothingOutsideItsFolder) {
    TempDir dir;
    FixtureArchive a;
    // The names go into the archive exactly as written here. The valid one comes last, so it is
    // extracted only if the tool carries on after refusing the others.
    for (std::string name : {std::string("../escape.txt"), dir.file("abs.txt"), std::string("a/../../up.txt"),
                             std::string("ok/inside.txt")}) {
        FixtureEntry e;
        e.name = name;
        e.data = Bytes{'x'};
        a.entries.push_back(e);
    }
    std::string pak = dir.file("hostile.pak");
    ASSERT_TRUE(writeFileBytes(pak, buildArchive(a)));
    // One level deeper than the temporary folder, so that ../escape.txt would land in deep, where
    // the check below can find it.
    std::string folder = dir.file("deep/out");
    std::string out;
    // One refused name is enough for exit code 1, even though the valid entry is written.
    EXPECT_EQ(1, run("extract " + pak + " " + folder, &out));
    EXPECT_NE(std::string::npos, out.find("refusing"));
    EXPECT_TRUE(fileExists(folder + "/ok/inside.txt"));
    EXPECT_FALSE(fileExists(dir.file("deep/escape.txt")));
    EXPECT_FALSE(fileExists(dir.file("up.txt")));
    EXPECT_FALSE(fileExists(dir.file("abs.txt")));
}
