// The zpak tool, run as a separate process: a table of command lines with their exit codes,
// messages and resulting archives (each re-read by the tests' own parser), archives left as
// they were by failed commands, and create, list, extract, remove, compact and merge.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "support/PackageFixtureReader.h"
#include "support/PackageFixtureWriter.h"
#include "support/ShellCommand.h"

using namespace pkgfix;
namespace fs = std::filesystem;

namespace {

// Commands go through the shell by one of two runners: run() mixes the tool's errors into its
// output, while runIn() works inside a given folder and keeps the two apart. The table test builds
// a new Fixture for each row, runs the row's line in it and compares the archive with the bytes or
// entries the row names. The tests after it follow one archive through several commands, so there
// the order of the steps matters. Archives are judged through liveFiles() or parseArchiveFile(),
// never through the tool's own reading alone, so that an error shared by its writer and reader
// cannot hide.
const std::string kTool = std::string(ZV_BINARY_DIR) + "/tools/zpak";

// Runs the tool with ZV_LOG_ECHO=0; returns its exit code and what it printed.
int run(const std::string& args, std::string* out = nullptr) {
    return zvtest::runShell("ZV_LOG_ECHO=0 " + kTool + " " + args + " 2>&1", out);
}

// What a command run by runIn() left behind: the shell's exit status and the two output streams.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs a shell line in `dir` where each "zpak" word is the tool; standard output and
// errors come back apart.
Outcome runIn(const std::string& dir, std::string line) {
    // The search moves on past the inserted path. That path ends in "zpak" itself, so looking
    // again from the same place would find it once more and never finish.
    for (size_t at = 0; (at = line.find("zpak", at)) != std::string::npos; at += kTool.size())
        line.replace(at, 4, kTool);
    // The error file lies in a folder of its own: inside `dir` it could be packed by a "create" of
    // the whole folder.
    TempDir logs("zpak_err");
    Outcome o;
    // The parentheses group the whole line, so the redirection also collects errors of the later
    // commands in a chain such as "cp ... && cd src && zpak ...". A "cd" or "umask" inside them
    // ends with the group.
    o.status = zvtest::runShell("cd '" + dir + "' && ( ZV_LOG_ECHO=0 " + line + " ) 2>" + logs.file("err"), &o.out);
    o.err = testfiles::readFileText(logs.file("err"));
    return o;
}

// Reads an archive into name and data, leaving out entries with flag bit 0 set. The map keeps one
// entry for a name, the last one read, so a name stored twice is not noticed here; the table test
// checks for that itself.
std::map<std::string, Bytes> liveFiles(const std::string& path) {
    ParsedArchive a;
    std::string error;
    EXPECT_TRUE(parseArchiveFile(path, &a, &error)) << error;
    std::map<std::string, Bytes> files;
    for (const ParsedEntry& e : a.entries)
        if (!(e.flags & 1)) files[e.name] = e.data;
    return files;
}

Bytes bytesOfFile(const std::string& path) {
    Bytes b;
    EXPECT_TRUE(readFileBytes(path, &b)) << path;
    return b;
}

// The folder every row of the table starts from.
//   src/scripts/main.lua, src/scripts/ui/big.xml   compressible text
//   src/noise.bin                                  3000 random bytes
//   src/tiny.txt                                   6 bytes
//   cased/Main.lua, cased/main.lua                 names that differ only in case
//   afile                                          a file where a folder is expected
//   keep.pak                                       four entries of four codecs
struct Fixture {
    TempDir dir{"zpak"};
    Bytes keep;
    std::map<std::string, Bytes> content;  // by path below dir, or "keep:<entry name>"

    // Each file is recorded in `content` as it is written, and the entries of keep.pak under
    // "keep:" names, so rows can name the data they expect by a key.
    Fixture() {
        put("src/scripts/main.lua", fixtureContent(1, 500));
        // 0x50000 is 327680 bytes, the size the list test looks for in the tool's output.
        put("src/scripts/ui/big.xml", fixtureContent(2, 0x50000));
        put("src/noise.bin", fixtureContent(3, 3000, true));
        put("src/tiny.txt", testfiles::bytesOf("short\n"));
        put("cased/Main.lua", testfiles::bytesOf("upper"));
        // Needs a file system that tells case apart; on another one this would overwrite Main.lua
        // and the row about the two names would have no clash to find.
        put("cased/main.lua", testfiles::bytesOf("lower"));
        put("afile", testfiles::bytesOf("x"));
        FixtureArchive a;
        const Kind kinds[] = {Kind::Plain, Kind::Zlib, Kind::Chunked, Kind::Lz4Block};
        const char* names[] = {"old/a.lua", "old/b.txt", "old/c.bin", "old/d.dat"};
        for (int i = 0; i < 4; ++i) {
            FixtureEntry e;
            e.name = names[i];
            // The four sizes are 300, 400, 500 and 600 bytes, so no two entries have equal data
            // and a mix-up between them is caught.
            e.data = fixtureContent(10 + i, 300 + 100 * i);
            e.kind = kinds[i];
            // The prefix keeps entry names of keep.pak from meeting paths below the folder in the
            // same map.
            content["keep:" + e.name] = e.data;
            a.entries.push_back(e);
        }
        // Kept in memory as well as on disk: rows that expect an unchanged archive compare the
        // file with these bytes.
        keep = buildArchive(a);
        EXPECT_TRUE(writeFileBytes(dir.file("keep.pak"), keep));
    }
    void put(const std::string& path, const Bytes& bytes) {
        content[path] = bytes;
        EXPECT_TRUE(writeFileBytes(dir.file(path), bytes));
    }
};

// What must hold for a row's archive after the command: Unchanged means byte for byte the
// fixture's keep.pak, Absent means no such file, and Entries means exactly the listed entries, in
// whatever order they are stored.
enum class Result { Unchanged, Absent, Entries };

// The data is named by a key and not held here, because the rows are built before the Fixture that
// supplies the bytes.
struct Expected {
    std::string name;
    std::string source;   // key into Fixture::content
    int codec;            // codec flag bits, -1: any
};

struct Row {
    const char* line;     // run in the fixture's folder; "@" is that folder's path
    int status;
    const char* err;      // in the error output; "" means the error output is empty
    // An empty string accepts whatever was printed, since searching for "" succeeds at position 0.
    // This differs from `err`, where "" demands silence.
    const char* out;      // in the standard output
    const char* archive;  // the archive the row looks at afterwards, below the folder
    Result result;
    std::vector<Expected> entries;
};

// The values are the flag bits as stored in an entry; plain is the absence of the others, so it
// needs its own value -1 beside it to mean "do not check".
const int kPlain = 0, kZlib = 0x2, kLz4 = 0x8, kChunked = 0x10, kAny = -1;

const std::vector<Expected> kKeepEntries = {{"old/a.lua", "keep:old/a.lua", kAny},
                                            {"old/b.txt", "keep:old/b.txt", kAny},
                                            {"old/c.bin", "keep:old/c.bin", kAny},
                                            {"old/d.dat", "keep:old/d.dat", kAny}};
// Expected entries are looked up by name, so the added ones may simply go to the end.
std::vector<Expected> keepPlus(std::vector<Expected> more) {
    std::vector<Expected> all = kKeepEntries;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}
// These four give the result of the automatic choice of codec: the two texts shrink and are stored
// chunked, while the random bytes and the 6-byte file stay plain.
const Expected kMain{"scripts/main.lua", "src/scripts/main.lua", kChunked};
const Expected kBig{"scripts/ui/big.xml", "src/scripts/ui/big.xml", kChunked};
const Expected kNoise{"noise.bin", "src/noise.bin", kPlain};
const Expected kTiny{"tiny.txt", "src/tiny.txt", kPlain};

// Gives the last part of each path only, folders included, which is what the search for leftover
// temporary files and backups looks at.
std::vector<std::string> filesBelow(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

// Entry data of a new archive follows the header without a gap: nothing was written twice.
void expectPackedTightly(const ParsedArchive& a, const std::string& what) {
    // Sorted by offset first, since the entry table need not list entries in the order of their
    // data. With a 64-byte header and packed sizes of 100 and 50, the data must start at 64 and
    // 164 and the entry table at 214. Bytes left over from an entry written twice would show as a
    // gap.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const ParsedEntry& e : a.entries) ranges.emplace_back(e.dataOffset, e.packedSize);
    std::sort(ranges.begin(), ranges.end());
    uint64_t end = 64;
    for (const auto& r : ranges) {
        EXPECT_EQ(end, r.first) << what;
        // Widened before adding, so that offset and size cannot wrap around at 32 bits.
        end = uint64_t(r.first) + r.second;
    }
    EXPECT_EQ(end, a.entryTableOffset) << what;
}

}  // namespace

TEST(Zpak, CommandLineTable) {
    // Paths are expected under their folded names: ".//scripts/./ui/../main.lua" becomes
    // scripts/main.lua. The row that works inside src packs the folder holding game.pak and its
    // .bak, and neither may end up in the result. In the /proc/self rows environ can be read and
    // mem cannot, so the failure comes after one file was already taken in.
    const std::vector<Row> rows = {
        // Names: relative to -C, "./", "//" and "." folded, ".." taken back; each file once.
        {"zpak create g.pak -C src scripts", 0, "", "", "g.pak", Result::Entries, {kMain, kBig}},
        {"zpak create g.pak -C src ./scripts", 0, "", "", "g.pak", Result::Entries, {kMain, kBig}},
        {"zpak create g.pak -C src .//scripts/./ui/../main.lua", 0, "", "", "g.pak", Result::Entries, {kMain}},
        {"zpak create g.pak -C src/ scripts//ui/", 0, "", "", "g.pak", Result::Entries, {kBig}},
        {"zpak create g.pak -C src scripts scripts/main.lua .//scripts", 0, "", "", "g.pak", Result::Entries,
         {kMain, kBig}},
        {"cp keep.pak src/game.pak && cp keep.pak src/game.pak.bak && cd src && zpak create game.pak scripts .", 0,
         "", "", "src/game.pak", Result::Entries, {kMain, kBig, kNoise, kTiny}},
        {"zpak create g.pak -C src ../afile", 1, "zpak: refusing ../afile: it leads out of src (-C)", "", "g.pak",
         Result::Absent, {}},
        {"zpak create keep.pak -C src scripts/../../afile", 1, "refusing scripts/../../afile: it leads out of src",
         "", "keep.pak", Result::Unchanged, {}},
        {"zpak create keep.pak ../x", 1, "refusing ../x: it leads out of the current folder", "", "keep.pak",
         Result::Unchanged, {}},
        {"zpak create keep.pak -C src @/src/tiny.txt", 1, "/src/tiny.txt: an absolute path", "", "keep.pak",
         Result::Unchanged, {}},
        {"zpak create keep.pak -C cased .", 1, "Main.lua and main.lua cannot both be added", "", "keep.pak",
         Result::Unchanged, {}},
        {"zpak create keep.pak -C src typo_dir", 1, "no such file or folder: src/typo_dir", "", "keep.pak",
         Result::Unchanged, {}},
        // An existing archive is replaced only by a complete new one.
        {"zpak create keep.pak -C src tiny.txt", 0, "", "", "keep.pak", Result::Entries, {kTiny}},
        {"zpak create keep.pak -C /proc/self environ mem", 1, "cannot read /proc/self/mem", "", "keep.pak",
         Result::Unchanged, {}},
        // Codecs: auto stores plain what would not shrink; a named codec is kept.
        {"zpak create g.pak -C src tiny.txt noise.bin scripts/main.lua", 0, "", "", "g.pak", Result::Entries,
         {kTiny, kNoise, kMain}},
        {"zpak create g.pak --codec auto -C src noise.bin scripts", 0, "", "", "g.pak", Result::Entries,
         {kNoise, kMain, kBig}},
        {"zpak create g.pak --codec lz4 -C src tiny.txt noise.bin", 0, "", "", "g.pak", Result::Entries,
         {{"tiny.txt", "src/tiny.txt", kLz4}, {"noise.bin", "src/noise.bin", kLz4}}},
        {"zpak create g.pak --codec=zlib -C src scripts/main.lua", 0, "", "", "g.pak", Result::Entries,
         {{"scripts/main.lua", "src/scripts/main.lua", kZlib}}},
        {"zpak create g.pak --codec plain -C src scripts/main.lua", 0, "", "", "g.pak", Result::Entries,
         {{"scripts/main.lua", "src/scripts/main.lua", kPlain}}},
        // add, remove and merge: all or nothing.
        {"zpak add keep.pak -C src tiny.txt", 0, "", "", "keep.pak", Result::Entries, keepPlus({kTiny})},
        {"zpak add keep.pak -C src tiny.txt missing.txt", 1, "no such file or folder: src/missing.txt", "",
         "keep.pak", Result::Unchanged, {}},
        {"zpak add keep.pak -C /proc/self environ mem", 1, "keep.pak is left as it was", "", "keep.pak",
         Result::Unchanged, {}},
        {"zpak add missing.pak -C src tiny.txt", 1, "cannot open missing.pak: No such file or directory", "",
         "missing.pak", Result::Absent, {}},
        {"zpak remove keep.pak ./old//a.lua", 0, "", "", "keep.pak", Result::Entries,
         {kKeepEntries[1], kKeepEntries[2], kKeepEntries[3]}},
        {"zpak remove keep.pak old/a.lua nothere", 1, "nothere is not in the archive", "", "keep.pak",
         Result::Unchanged, {}},
        {"zpak merge keep.pak nothere.pak", 1, "cannot open nothere.pak", "", "keep.pak", Result::Unchanged, {}},
        {"zpak compact keep.pak", 0, "", "", "keep.pak", Result::Entries, kKeepEntries},
        // Reading.
        {"zpak list keep.pak", 0, "", "old/a.lua\nold/b.txt\nold/c.bin\nold/d.dat\n", "keep.pak", Result::Unchanged,
         {}},
        {"zpak list --long keep.pak", 0, "", "  unpacked     packed codec    flags      stamp name\n", "keep.pak",
         Result::Unchanged, {}},
        {"zpak list keep.pak --long", 0, "", " zlib    0x0002          0 old/b.txt\n", "keep.pak", Result::Unchanged,
         {}},
        {"zpak extract keep.pak afile/out", 1, "cannot write afile/out/old/a.lua: Not a directory", "", "keep.pak",
         Result::Unchanged, {}},
        // Writing where no file can be.
        {"zpak create nodir/g.pak", 1, "cannot write nodir/g.pak: No such file or directory", "", "nodir/g.pak",
         Result::Absent, {}},
        {"zpak create afile/g.pak", 1, "cannot write afile/g.pak: Not a directory", "", "afile/g.pak",
         Result::Absent, {}},
        // Usage: help on standard output, bad values named, extra arguments refused.
        {"zpak --help", 0, "", "usage: zpak <command>", "keep.pak", Result::Unchanged, {}},
        {"zpak -h", 0, "", "usage: zpak <command>", "keep.pak", Result::Unchanged, {}},
        {"zpak create keep.pak -h", 0, "", "usage: zpak <command>", "keep.pak", Result::Unchanged, {}},
        {"zpak --version", 0, "", "zpak 1.", "keep.pak", Result::Unchanged, {}},
        {"zpak", 2, "usage: zpak <command>", "", "keep.pak", Result::Unchanged, {}},
        {"zpak frobnicate keep.pak", 2, "unknown command 'frobnicate'", "", "keep.pak", Result::Unchanged, {}},
        {"zpak add keep.pak --codec brotli -C src tiny.txt", 2, "bad value for --codec: 'brotli'", "", "keep.pak",
         Result::Unchanged, {}},
        {"zpak create keep.pak --stamp 12x", 2, "bad value for --stamp: '12x'", "", "keep.pak", Result::Unchanged,
         {}},
        {"zpak create keep.pak --stamp=-1", 2, "bad value for --stamp: '-1'", "", "keep.pak", Result::Unchanged, {}},
        {"zpak create keep.pak --chunk-size 100", 2, "bad value for --chunk-size: '100' (at least 4096)", "",
         "keep.pak", Result::Unchanged, {}},
        {"zpak create keep.pak --codec", 2, "--codec needs a value", "", "keep.pak", Result::Unchanged, {}},
        {"zpak create keep.pak --bogus", 2, "unknown option '--bogus'", "", "keep.pak", Result::Unchanged, {}},
        {"zpak list keep.pak --codec zlib", 2, "list does not take --codec", "", "keep.pak", Result::Unchanged, {}},
        {"zpak list keep.pak extra", 2, "too many arguments for list: 'extra'", "", "keep.pak", Result::Unchanged, {}},
        {"zpak compact keep.pak extra", 2, "too many arguments for compact: 'extra'", "", "keep.pak",
         Result::Unchanged, {}},
        {"zpak merge keep.pak a.pak b.pak", 2, "too many arguments for merge: 'b.pak'", "", "keep.pak",
         Result::Unchanged, {}},
        {"zpak add keep.pak", 2, "add needs at least one path", "", "keep.pak", Result::Unchanged, {}},
    };
    for (const Row& row : rows) {
        // A new folder for each row: many rows replace or extend keep.pak, and a shared one would
        // make later rows depend on earlier ones.
        Fixture fx;
        std::string line = row.line;
        // The search starts from the front each time, so the folder's path must not contain "@"
        // itself.
        for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, fx.dir.path());
        // Adds the command line to the message of a failing check, which otherwise would not tell
        // which row it belongs to.
        SCOPED_TRACE(line);
        Outcome o = runIn(fx.dir.path(), line);
        EXPECT_EQ(row.status, o.status) << o.err;
        if (*row.err) {
            EXPECT_NE(std::string::npos, o.err.find(row.err)) << o.err;
        } else {
            EXPECT_EQ("", o.err);
        }
        EXPECT_NE(std::string::npos, o.out.find(row.out)) << o.out;

        std::string archive = fx.dir.file(row.archive);
        if (row.result == Result::Absent) {
            EXPECT_FALSE(fileExists(archive));
        } else if (row.result == Result::Unchanged) {
            EXPECT_EQ(fx.keep, bytesOfFile(archive));
        } else {
            ParsedArchive a;
            std::string error;
            // Fatal, as there are no entries to check in an archive that cannot be read; it ends
            // the whole table, not just this row.
            ASSERT_TRUE(parseArchiveFile(archive, &a, &error)) << error;
            EXPECT_EQ(0u, a.writingMark);
            // The pointers lead into a.entries, which must not be changed while `got` is in use.
            std::map<std::string, const ParsedEntry*> got;
            for (const ParsedEntry& e : a.entries) {
                EXPECT_EQ(0u, e.flags & 1) << e.name;
                // emplace() refuses a name that is already in the map, which is how an entry
                // stored twice is found.
                EXPECT_TRUE(got.emplace(e.name, &e).second) << "twice: " << e.name;
            }
            // Equal counts together with the lookups below mean that the archive holds the
            // expected names and nothing more.
            EXPECT_EQ(row.entries.size(), got.size());
            for (const Expected& want : row.entries) {
                auto it = got.find(want.name);
                if (it == got.end()) {
                    ADD_FAILURE() << "no entry " << want.name;
                    // The remaining entries of the row are still checked, so one run reports every
                    // missing name.
                    continue;
                }
                const ParsedEntry& e = *it->second;
                // A source key that is not in `content` yields empty bytes, so a misspelt key
                // fails here unless the entry is empty too.
                EXPECT_EQ(fx.content[want.source], e.data) << want.name;
                if (want.codec != kAny) {
                    // 0x1A is 0x02 + 0x08 + 0x10, the zlib, lz4 and chunked bits together; the
                    // other flags are left out of the comparison. For plain the masked value must
                    // be 0.
                    EXPECT_EQ(uint32_t(want.codec), e.flags & 0x1A) << want.name;
                }
                // Sizes are compared only for plain and chunked entries. A codec named on the
                // command line is kept even where it does not help, as for noise.bin with lz4, so
                // nothing is claimed about the size there.
                if (want.codec == kPlain) {
                    EXPECT_EQ(e.unpackedSize, e.packedSize) << want.name;
                } else if (want.codec == kChunked) {
                    EXPECT_LT(e.packedSize, e.unpackedSize) << want.name;
                }
            }
            // Only a newly created archive is held to this; commands that work on an existing one
            // are not.
            if (line.find("create") != std::string::npos) expectPackedTightly(a, line);
        }
        // No temporary file or backup is left behind.
        for (const std::string& name : filesBelow(fx.dir.path())) {
            // Hidden names count as temporary files, so no fixture file may begin with a dot. The
            // .bak check also covers the row that puts a game.pak.bak beside the archive
            // beforehand: create must remove it.
            EXPECT_NE('.', name[0]) << name;
            EXPECT_EQ(std::string::npos, name.find(".bak")) << name;
        }
    }
}

// A new user's first mistake: the archive of four entries survives a create that fails,
// whether it fails before anything is written or halfway through.
TEST(Zpak, FailedCreateLeavesTheArchiveByteForByte) {
    Fixture fx;
    std::string pak = fx.dir.file("keep.pak");
    // Replaces the fixture's archive with one made by the tool, whose four entries are main.lua,
    // big.xml, noise.bin and tiny.txt.
    ASSERT_EQ(0, runIn(fx.dir.path(), "zpak create keep.pak -C src scripts noise.bin tiny.txt").status);
    Bytes before = bytesOfFile(pak);
    ASSERT_EQ(4u, liveFiles(pak).size());
    // The three lines fail at different points: a path that does not exist, a path refused after
    // two good ones, and a file that cannot be read after another was. They share one archive, as
    // each must leave it exactly as the next expects it.
    for (const char* line : {"zpak create keep.pak -C src typo_dir",
                             "zpak create keep.pak -C src scripts noise.bin ../afile",
                             "zpak create keep.pak -C /proc/self environ mem"}) {
        Outcome o = runIn(fx.dir.path(), line);
        EXPECT_EQ(1, o.status) << line;
        EXPECT_NE(std::string::npos, o.err.find("keep.pak is left as it was")) << o.err;
        EXPECT_EQ(before, bytesOfFile(pak)) << line;
    }
    EXPECT_EQ(4u, liveFiles(pak).size());
}

// The archive is replaced by a rename, which must neither cut a symbolic link to it nor
// change its permissions.
TEST(Zpak, ReplacingKeepsTheLinkAndTheMode) {
    Fixture fx;
    std::string pak = fx.dir.file("keep.pak"), link = fx.dir.file("link.pak");
    ASSERT_EQ(0, ::chmod(pak.c_str(), 0640));
    // The target is relative, so it is resolved from the link's own folder.
    ASSERT_EQ(0, ::symlink("keep.pak", link.c_str()));
    ASSERT_EQ(0, runIn(fx.dir.path(), "zpak add link.pak -C src tiny.txt").status);
    // A rename onto the link's own path would have put a regular file in its place and left
    // keep.pak without the new entry; the count of 5 in keep.pak, four old entries and tiny.txt,
    // shows that the target was replaced.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(5u, liveFiles(pak).size());
    struct stat st;
    ASSERT_EQ(0, ::stat(pak.c_str(), &st));
    // The mask 07777 strips the file type from st_mode and leaves the permission bits.
    EXPECT_EQ(0640u, st.st_mode & 07777);

    // New files ask for 0666, and a umask of 027 takes away group write and all rights of others,
    // which leaves 0640. No paths are given, so the new archive is empty.
    ASSERT_EQ(0, runIn(fx.dir.path(), "umask 027 && zpak create new.pak").status);
    ASSERT_EQ(0, ::stat(fx.dir.file("new.pak").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);  // what the umask allows, not the temporary file's 0600
}

// An archive whose last flush was cut short is restored from its backup when a command
// opens it, and the command's result no longer needs the backup. A pair the backup does not
// belong to (the archive lacks the backup's tables) is refused and left as it was.
TEST(Zpak, AddsToAnArchiveInterruptedWhileWritingItsTables) {
    Fixture fx;
    FixtureArchive a;
    FixtureEntry e;
    e.name = "old/a.lua";
    e.data = fixtureContent(20, 700);
    a.entries.push_back(e);
    FixtureLayout layout;
    // `layout` receives the places and stored sizes of both tables, from which the backup is cut
    // below.
    const Bytes archive = buildArchive(a, &layout);
    // The backup holds the header and both tables.
    Bytes backup(archive.begin(), archive.begin() + 64);
    // The order in the backup is header, entry table, name block. It is copied from `archive`
    // before the mark is set, so its header describes the finished state.
    backup.insert(backup.end(), archive.begin() + long(layout.entryTableOffset),
                  archive.begin() + long(layout.entryTableOffset + layout.entryTableStoredSize));
    backup.insert(backup.end(), archive.begin() + long(layout.nameBlockOffset),
                  archive.begin() + long(layout.nameBlockOffset + layout.nameBlockStoredSize));
    // A flush never writes over the tables it backed up: the new ones were being written
    // after them when it stopped.
    Bytes interrupted = archive;
    // The 32-bit value at offset 48 of the header marks a flush in progress. The old tables are
    // still whole here, and the 300 bytes added next play the part of the new ones, cut short.
    putLE32(&interrupted, 48, 1);
    interrupted.insert(interrupted.end(), 300, 0xEE);
    std::string pak = fx.dir.file("torn.pak");
    ASSERT_TRUE(writeFileBytes(pak, interrupted));
    ASSERT_TRUE(writeFileBytes(pak + ".bak", backup));

    Outcome o = runIn(fx.dir.path(), "zpak add torn.pak -C src tiny.txt");
    EXPECT_EQ(0, o.status) << o.err;
    // The command succeeds and still reports the interruption, so a restored archive does not go
    // unnoticed.
    EXPECT_NE(std::string::npos, o.err.find("torn.pak was interrupted while writing its tables")) << o.err;
    // Comparing the whole map shows both that the old entry survived the restore and that the new
    // one was added.
    EXPECT_EQ((std::map<std::string, Bytes>{{"old/a.lua", e.data}, {"tiny.txt", fx.content["src/tiny.txt"]}}),
              liveFiles(pak));
    EXPECT_FALSE(fileExists(pak + ".bak"));

    Bytes damaged = archive;
    putLE32(&damaged, 48, 1);
    // Overwrites everything from the entry table to the end, so the tables held in the backup no
    // longer match what the archive has in their place.
    std::fill(damaged.begin() + long(layout.entryTableOffset), damaged.end(), 0xEE);
    ASSERT_TRUE(writeFileBytes(pak, damaged));
    ASSERT_TRUE(writeFileBytes(pak + ".bak", backup));
    o = runIn(fx.dir.path(), "zpak add torn.pak -C src tiny.txt");
    EXPECT_EQ(1, o.status) << o.err;
    EXPECT_NE(std::string::npos, o.err.find("does not belong to torn.pak")) << o.err;
    Bytes after;
    ASSERT_TRUE(readFileBytes(pak, &after));
    EXPECT_TRUE(after == damaged);
    // The backup must stay as well: a refused command may not use up the only copy of the tables.
    EXPECT_TRUE(fileExists(pak + ".bak"));
}

TEST(Zpak, CreateListExtractRemoveCompact) {
    TempDir dir;
    std::string src = dir.file("src");
    std::filesystem::create_directories(src + "/scripts/ui");
    // Same arguments as in Fixture, so the contents are the same: compressible text for the first
    // two and random bytes for the third.
    Bytes main = fixtureContent(1, 500), big = fixtureContent(2, 0x50000), noise = fixtureContent(3, 3000, true);
    ASSERT_TRUE(writeFileBytes(src + "/scripts/main.lua", main));
    ASSERT_TRUE(writeFileBytes(src + "/scripts/ui/big.xml", big));
    ASSERT_TRUE(writeFileBytes(src + "/noise.bin", noise));
    std::string pak = dir.file("game.pak");
    ASSERT_EQ(0, run("create " + pak + " -C " + src + " scripts"));
    // The codec and stamp are given so that the long listing has known values to show: flags
    // 0x0002 for zlib and stamp 7.
    ASSERT_EQ(0, run("add " + pak + " --codec zlib --stamp 7 -C " + src + " noise.bin"));
    std::map<std::string, Bytes> expected = {{"scripts/main.lua", main}, {"scripts/ui/big.xml", big}, {"noise.bin", noise}};
    EXPECT_EQ(expected, liveFiles(pak));

    std::string out;
    ASSERT_EQ(0, run("list --long " + pak, &out));
    EXPECT_NE(std::string::npos, out.find(" 0x0002          7 noise.bin"));
    EXPECT_NE(std::string::npos, out.find("    327680 "));  // unpacked size of big.xml

    std::string folder = dir.file("out");
    ASSERT_EQ(0, run("extract " + pak + " " + folder));
    for (const auto& f : expected) {
        Bytes got;
        ASSERT_TRUE(readFileBytes(folder + "/" + f.first, &got)) << f.first;
        EXPECT_EQ(f.second, got);
    }
    // A name that is not in the archive makes extract fail with 1.
    EXPECT_EQ(1, run("extract " + pak + " " + folder + " no/such/file"));
    std::string one = dir.file("one");
    // Names to extract are folded like paths to add, so "./scripts//main.lua" finds
    // scripts/main.lua.
    ASSERT_EQ(0, run("extract " + pak + " " + one + " ./scripts//main.lua"));
    EXPECT_EQ(main, bytesOfFile(one + "/scripts/main.lua"));

    ASSERT_EQ(0, run("remove " + pak + " scripts/main.lua"));
    // The entry is gone after the first removal, so the same command now fails instead of doing
    // nothing quietly.
    EXPECT_EQ(1, run("remove " + pak + " scripts/main.lua"));
    expected.erase("scripts/main.lua");
    EXPECT_EQ(expected, liveFiles(pak));
    // Compacting may move data but must not change what the archive holds, hence the same expected
    // map before and after.
    ASSERT_EQ(0, run("compact " + pak));
    EXPECT_EQ(expected, liveFiles(pak));
}

TEST(Zpak, MergeSendsGlobalEntriesToTheGivenPackage) {
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file("ui.lua"), Bytes{'u'}));
    ASSERT_TRUE(writeFileBytes(dir.file("level.bin"), fixtureContent(4, 2000)));
    std::string patch = dir.file("patch.pak"), target = dir.file("ui.pak"), global = dir.file("3d.pak");
    ASSERT_EQ(0, run("create " + patch + " -C " + dir.path() + " ui.lua"));
    // --global marks level.bin for the global package, while ui.lua from the command before
    // carries no such mark.
    ASSERT_EQ(0, run("add " + patch + " --codec zlib --global -C " + dir.path() + " level.bin"));
    ASSERT_EQ(0, run("create " + target));
    ASSERT_EQ(0, run("create " + global));
    Bytes emptyTarget = bytesOfFile(target);
    // ui.lua alone could have been merged, but without a place for level.bin the whole merge fails
    // and the target keeps its bytes.
    EXPECT_EQ(1, run("merge " + target + " " + patch));  // no global package given
    EXPECT_EQ(emptyTarget, bytesOfFile(target));
    // The target cannot serve as its own global package.
    EXPECT_EQ(1, run("merge " + target + " " + patch + " --global-package " + target));
    ASSERT_EQ(0, run("merge " + target + " " + patch + " --global-package " + global));
    // Both maps are compared whole, so each entry must have reached its own package and not the
    // other one as well.
    EXPECT_EQ((std::map<std::string, Bytes>{{"ui.lua", Bytes{'u'}}}), liveFiles(target));
    EXPECT_EQ((std::map<std::string, Bytes>{{"level.bin", fixtureContent(4, 2000)}}), liveFiles(global));
}

TEST(Zpak, ExtractWritesNothingOutsideItsFolder) {
    TempDir dir;
    FixtureArchive a;
    // Three names that would lead out of the folder, by a leading "..", by an absolute path and by
    // climbing back out of a subfolder, and one good name at the end. The absolute path points
    // into the test's own temporary folder, so a file written there can be looked for.
    for (std::string name : {std::string("../escape.txt"), dir.file("abs.txt"), std::string("a/../../up.txt"),
                             std::string("ok/inside.txt")}) {
        FixtureEntry e;
        e.name = name;
        e.data = Bytes{'x'};
        a.entries.push_back(e);
    }
    std::string pak = dir.file("hostile.pak");
    ASSERT_TRUE(writeFileBytes(pak, buildArchive(a)));
    std::string folder = dir.file("deep/out");
    std::string out;
    // Refusing some entries makes the exit code 1 even though the good one is written.
    EXPECT_EQ(1, run("extract " + pak + " " + folder, &out));
    EXPECT_NE(std::string::npos, out.find("refusing"));
    // The good entry is listed after the refused ones, so finding it shows that a refusal does not
    // end the extraction.
    EXPECT_TRUE(fileExists(folder + "/ok/inside.txt"));
    // Seen from deep/out, "../escape.txt" would land in deep, which is why the output folder is
    // nested one level down.
    EXPECT_FALSE(fileExists(dir.file("deep/escape.txt")));
    EXPECT_FALSE(fileExists(dir.file("up.txt")));
    EXPECT_FALSE(fileExists(dir.file("abs.txt")));
}
