/*
 * Kills a child process while it edits a package, then checks that the file holds a state some
 * flush could have left. The child draws random operations from a seed and reports the beginning
 * and end of each flush. The parent replays the same draws on a map, keeping the file set as of
 * each flush, and compares the package with the last completed flush or the one in progress. Each
 * round starts from the set that survived the last. Both sides must draw and apply operations in
 * the same order, or the replay drifts from what the child did.
 */
#include "PackageKillHarness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <random>
#include <vector>

#include "KilledChild.h"
#include "PackageFixtureReader.h"
#include "PackageFixtureWriter.h"
#include "PackageHandle.h"
#include "storage/package/PackageCodec.h"
#include "storage/package/PackageFormat.h"

namespace pkgfix {

namespace {

typedef std::map<std::string, Bytes> FileSet;

// The name matters to Add and Remove, the data and codec to Add alone.
struct Op {
    enum Kind { Add, Remove, Flush, Compact } kind;
    std::string name;
    Bytes data;
    zp::EntryCodec codec = zp::EntryCodec::Plain;
};

// The next operation; child and parent draw the same sequence from the same seed and set.
Op nextOp(std::mt19937& rng, const FileSet& files) {
    Op op;
    // Out of 20 values, 0 to 10 add, 11 to 14 remove, 15 to 18 flush and 19 compacts. With no
    // files to remove, 11 to 14 add instead.
    uint32_t r = rng() % 20;
    if (r < 11 || (r < 15 && files.empty())) {
        op.kind = Op::Add;
        // Just 24 names exist, so adds often replace a file that is already there.
        op.name = "dir/file" + std::to_string(rng() % 24) + ".bin";
        uint32_t shape = rng() % 20;
        // One value in 20 gives an empty file and one gives 0x20001 to 0x28000 bytes, which is
        // more than one chunk of 0x20000; the rest are 1 to 3000 bytes.
        size_t size = shape == 0 ? 0 : shape == 1 ? 0x20001 + rng() % 0x8000 : 1 + rng() % 3000;
        uint32_t seed = rng();
        op.data = fixtureContent(seed, size, seed % 2 == 0);
        op.codec = zp::EntryCodec(rng() % 4);
    } else if (r < 15) {
        op.kind = Op::Remove;
        auto it = files.begin();
        // The map is sorted by name, so the same index picks the same file in parent and child.
        std::advance(it, long(rng() % files.size()));
        op.name = it->first;
    } else if (r < 19) {
        op.kind = Op::Flush;
    } else {
        op.kind = Op::Compact;
    }
    return op;
}

void applyOp(const Op& op, FileSet* files) {
    if (op.kind == Op::Add) (*files)[op.name] = op.data;
    if (op.kind == Op::Remove) files->erase(op.name);
}

// Each failure has its own exit code, from 3 for opening to 8 for compaction. _exit ends the
// process at once, without running exit handlers or static destructors.
[[noreturn]] void childMain(const std::string& path, uint32_t seed, FileSet files, int fd) {
    zp::IPackage* p = zp::openPackage(path.c_str(), 0);
    if (!p) _exit(3);
    zp::Package* pk = static_cast<zp::Package*>(p);
    std::mt19937 rng(seed);
    uint32_t flushes = 0;
    for (int i = 0; i < 100000; ++i) {
        Op op = nextOp(rng, files);
        switch (op.kind) {
            case Op::Add: {
                Bytes stored;
                uint32_t flags = 0;
                if (!zp::encodeEntryData(op.data.data(), uint32_t(op.data.size()), op.codec, &stored, &flags)) _exit(4);
                if (!pk->addPackedFile(op.name.c_str(), 0, stored.data(), uint32_t(op.data.size()), flags,
                                       uint32_t(stored.size()), 0, false))
                    _exit(5);
                break;
            }
            case Op::Remove:
                if (!p->removeFile(op.name.c_str())) _exit(6);
                break;
            case Op::Flush:
                ++flushes;
                // Sent before the flush, so a kill inside it leaves more flushes begun than
                // completed.
                killfix::sendFlushMark(fd, 'B', flushes);
                p->flush();
                if (p->isDirty()) _exit(7);
                // Sent only once the package reports itself clean. An earlier mark would make the
                // parent demand a state that might not be written yet.
                killfix::sendFlushMark(fd, 'E', flushes);
                break;
            case Op::Compact:
                // Compaction needs a clean package; it never changes the file set.
                if (!p->isDirty() && !p->compact(nullptr, nullptr)) _exit(8);
                break;
        }
        // Applied after the operation and before the next draw, matching the order of the parent's
        // replay.
        applyOp(op, &files);
    }
    _exit(0);
}

bool readSet(const std::string& path, FileSet* out) {
    PackagePtr p = openPkg(path, zp::kOpenReadOnly);
    if (!p) return false;
    out->clear();
    char name[1024];
    uint32_t flags = 0;
    for (uint32_t i = 0; i < p->getFileCount(); ++i) {
        if (!p->getFileInfoAt(i, name, sizeof name, nullptr, nullptr, &flags, nullptr)) return false;
        if (flags & zp::kEntryDeleted) continue;
        Bytes data;
        uint32_t packed = 0;
        p->getFileInfo(name, nullptr, &packed, nullptr, nullptr);
        // An entry with no packed bytes is taken as empty without a read, so a failed read here
        // means real data could not be decoded.
        if (packed && !readEntry(p.get(), name, &data)) return false;
        (*out)[name] = data;
    }
    return true;
}

}  // namespace

KillStats runPackageKillRounds(const std::string& path, int rounds, uint32_t seed, int maxDelayMicros) {
    KillStats stats;
    {
        PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
        EXPECT_TRUE(p);
        if (!p) return stats;
    }
    // Kill delays have a generator of their own, so they take no draws from the operation
    // sequence. The maximum delay must be above 0, as it is used as a divisor.
    std::mt19937 timing(seed);
    FileSet base;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        uint32_t childSeed = seed * 7919u + uint32_t(round);
        // What the child got through: the last completed flush and one that had begun.
        killfix::FlushMarks marks;
        if (!killfix::runKilledChild([&](int fd) { childMain(path, childSeed, base, fd); },
                                     useconds_t(timing() % uint32_t(maxDelayMicros)), &marks))
            return stats;
        const uint32_t completed = marks.completed, begun = marks.begun;

        // Replay the child's operations to find the file sets at those flushes.
        std::mt19937 rng(childSeed);
        FileSet model = base;
        // Index k is the file set after k flushes, and index 0 is the set the round began with.
        std::vector<FileSet> atFlush = {base};
        // Replays just far enough to include the last flush begun. With 2 completed and 3 begun
        // this gives four sets, and the archive must match set 2 or set 3.
        while (atFlush.size() <= begun) {
            Op op = nextOp(rng, model);
            applyOp(op, &model);
            if (op.kind == Op::Flush) atFlush.push_back(model);
        }
        // Looked up before readSet opens the package, so it describes what the kill left behind.
        // It takes both a backup file and the low bit of the header word at 48.
        bool marked = fileExists(path + ".bak");
        if (marked) {
            Bytes header;
            readFileBytes(path, &header);
            marked = header.size() >= 64 && (getLE32(header, 48) & 1);
        }
        FileSet actual;
        if (!readSet(path, &actual)) {
            ADD_FAILURE() << "archive does not open after the kill";
            return stats;
        }
        bool inFlush = begun > completed;
        bool isOld = actual == atFlush[completed];
        // The newer set is accepted only if its flush had begun and its end was not reported.
        bool isNew = inFlush && actual == atFlush[begun];
        if (!isOld && !isNew) {
            ADD_FAILURE() << "archive holds neither the last flushed set (" << completed << ") nor the one in progress ("
                          << begun << "): " << actual.size() << " files";
            return stats;
        }
        // A consistent header must also satisfy the independent reader.
        if (!marked) {
            ParsedArchive parsed;
            std::string error;
            if (!parseArchiveFile(path, &parsed, &error)) {
                ADD_FAILURE() << "independent reader: " << error;
                return stats;
            }
            FileSet seen;
            // Deleted entries are still listed by the parser, so they are left out to match
            // readSet.
            for (const ParsedEntry& e : parsed.entries)
                if (!(e.flags & zp::kEntryDeleted)) seen[e.name] = e.data;
            EXPECT_TRUE(seen == actual);
        }
        // Reached only when the round had no early return, so a total below the requested number
        // shows that the run stopped.
        ++stats.rounds;
        stats.flushesCompleted += int(completed);
        stats.killedInFlush += inFlush;
        // If the flush in progress changed nothing, both sets are equal and the outcome cannot be
        // told apart, so it is not counted as new.
        stats.newStateAfterKill += inFlush && isNew && !isOld;
        stats.recoveredFromBackup += marked;
        // The next child opens this same file, so its model must start from what is really there,
        // not from what the replay reached.
        base = actual;
    }
    return stats;
}

}  // namespace pkgfix
