/*
 * Forks a child that applies a seeded stream of settings and flushes, kills it after a random
 * delay and checks the file against a replay of that stream. The child sends a 'B' mark through a
 * pipe before a flush and an 'E' mark after it, which tells the parent the last flush begun and
 * the last completed. Parent and child draw operations from the same generator and seed, so the
 * settings themselves never cross the pipe. What the file holds becomes the base of the next
 * round.
 */
#include "UserDefaultKillHarness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <vector>

#include "platform/engine2d/files/FileUtils.h"
#include "storage/userdefault/UserDefaultStore.h"

namespace udfix {

namespace {

// Keys 0 to 9 hold texts, 10 to 13 numbers; a key never changes kind, and each text key
// keeps to one power-of-two size class, so rewrites reuse their slot and the file stays a
// few MiB however long the test runs.
constexpr int kTextKeys = 10;
constexpr int kKeys = 14;

struct Value {
    bool text = false;
    std::string s;
    int i = 0;
    bool operator==(const Value& o) const { return text == o.text && s == o.s && i == o.i; }
};
// A key that was never set has no entry, so comparing two maps also finds lost or extra keys.
typedef std::map<int, Value> Settings;

std::string keyName(int k) { return "key" + std::to_string(k); }

// Slot size class of a text key: 2^(11 + k % 10), from 2 KiB to 1 MiB.
std::size_t textLength(int key, uint32_t r) {
    // Key 0 has a slot of 2048 and lengths 1024 to 2047; key 3 has 16384 and lengths 8192 to
    // 16383.
    std::size_t slot = std::size_t(1) << (11 + key % 10);
    return slot / 2 + r % (slot / 2);  // always below the slot size
}

std::string textOf(uint32_t seed, std::size_t length) {
    std::string s(length, 'a');
    // The i >> 9 term shifts the 26-letter cycle by one every 512 bytes, so blocks of the text
    // differ.
    for (std::size_t i = 0; i < length; ++i) s[i] = static_cast<char>('a' + (seed + i * 7 + (i >> 9)) % 26);
    return s;
}

struct Op {
    enum Kind { Set, Flush } kind;
    int key = 0;
    Value value;
};

// The replay depends on the number and order of draws here: one for a flush, three for a number,
// four for a text. A change applies to child and parent alike only while both go through this
// function.
Op nextOp(std::mt19937& rng) {
    Op op;
    if (rng() % 4 == 0) {
        op.kind = Op::Flush;
        return op;
    }
    op.kind = Op::Set;
    op.key = int(rng() % kKeys);
    uint32_t r = rng();
    if (op.key < kTextKeys) {
        op.value.text = true;
        op.value.s = textOf(rng(), textLength(op.key, r));
    } else {
        op.value.i = int(r);
    }
    return op;
}

void sendMark(int fd, char what, uint32_t flushIndex) {
    unsigned char m[5] = {static_cast<unsigned char>(what)};
    // Lowest byte first: flush 258 is sent as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) m[1 + i] = static_cast<unsigned char>(flushIndex >> (8 * i));
    ssize_t n = write(fd, m, sizeof m);
    (void)n;
}

[[noreturn]] void childMain(uint32_t seed, int fd) {
    UserDefaultStore* store = UserDefaultStore::getInstance();
    std::mt19937 rng(seed);
    uint32_t flushes = 0;
    for (int i = 0; i < 1000000; ++i) {
        Op op = nextOp(rng);
        if (op.kind == Op::Flush) {
            ++flushes;
            // Sent before the flush starts, so a kill at any point up to the 'E' mark counts as in
            // progress and either state is accepted.
            sendMark(fd, 'B', flushes);
            store->flush();
            sendMark(fd, 'E', flushes);
        } else if (op.value.text) {
            store->setStringForKey(keyName(op.key).c_str(), op.value.s);
        } else {
            store->setIntegerForKey(keyName(op.key).c_str(), op.value.i);
        }
    }
    // Leaves without exit handlers or static destructors, which belong to the parent's test
    // process.
    _exit(0);
}

// The settings as the store loads them from the file.
Settings loadSettings() {
    // Drops the live instance so that the values come from the file and not from memory.
    UserDefaultStore::destroyInstance();
    UserDefaultStore* store = UserDefaultStore::getInstance();
    Settings out;
    for (int k = 0; k < kKeys; ++k) {
        std::string name = keyName(k);
        Value v;
        if (k < kTextKeys) {
            v.text = true;
            // Generated texts hold only the letters a to z, so this default can only mean that the
            // key is absent.
            v.s = store->getStringForKey(name.c_str(), "\x01");
            if (v.s == "\x01") continue;
        } else {
            v.i = store->getIntegerForKey(name.c_str(), 0x5EED);
            // A stored number may equal the first default. Only an absent key returns both
            // defaults; a stored 0x5EED comes back as 0x5EED twice and is kept.
            if (v.i == 0x5EED && store->getIntegerForKey(name.c_str(), 0x5EEE) == 0x5EEE) continue;
        }
        out[k] = v;
    }
    // Leaves no open store for the next fork to inherit; the child opens its own.
    UserDefaultStore::destroyInstance();
    return out;
}

}  // namespace

KillStats runUserDefaultKillRounds(const std::string& writableDir, int rounds, uint32_t seed, int maxDelayMicros) {
    KillStats stats;
    e2d::FileUtils::getInstance()->setWritablePath(writableDir);
    UserDefaultStore::destroyInstance();
    // The first round's base is empty, so the file must not exist yet.
    std::remove((writableDir + "UserDefault.kv").c_str());
    std::mt19937 timing(seed);
    Settings base;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        uint32_t childSeed = seed * 7919u + uint32_t(round);
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            return stats;
        }
        // Pending stdio output would otherwise be copied into the child.
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            childMain(childSeed, fds[1]);
        }
        // The read loop below ends at end of file, which comes only once every write end is
        // closed, the parent's included.
        close(fds[1]);
        // maxDelayMicros must be above zero; 5000 gives delays of 0 to 4999 microseconds.
        usleep(useconds_t(timing() % uint32_t(maxDelayMicros)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) {
            ADD_FAILURE() << "child stopped by itself with code " << WEXITSTATUS(status);
            return stats;
        }
        // Flushes count from 1, so 0 stands for the base the round started from.
        uint32_t completed = 0, begun = 0;
        unsigned char m[5];
        while (read(fds[0], m, 5) == 5) {
            uint32_t k = uint32_t(m[1]) | uint32_t(m[2]) << 8 | uint32_t(m[3]) << 16 | uint32_t(m[4]) << 24;
            (m[0] == 'E' ? completed : begun) = k;
        }
        close(fds[0]);

        // Replay the child's operations to find the settings at those flushes.
        std::mt19937 rng(childSeed);
        Settings model = base;
        std::vector<Settings> atFlush = {base};
        // Entry k holds the settings at flush k. With 3 completed and 4 begun the replay stops at
        // entry 4, leaving out later sets that were never flushed.
        while (atFlush.size() <= begun) {
            Op op = nextOp(rng);
            if (op.kind == Op::Flush)
                atFlush.push_back(model);
            else
                model[op.key] = op.value;
        }
        Settings actual = loadSettings();
        bool inFlush = begun > completed;
        bool isOld = actual == atFlush[completed];
        bool isNew = inFlush && actual == atFlush[begun];
        if (!isOld && !isNew) {
            ADD_FAILURE() << "the file holds neither the last flushed settings (" << completed
                          << ") nor the ones in progress (" << begun << "): " << actual.size() << " keys";
            return stats;
        }
        ++stats.rounds;
        stats.flushesCompleted += int(completed);
        stats.killedInFlush += inFlush;
        // Two flushes with no change between them leave equal settings, which cannot show that the
        // new state was reached, so those are not counted.
        stats.newStateAfterKill += inFlush && isNew && !isOld;
        base = actual;
    }
    return stats;
}

}  // namespace udfix
