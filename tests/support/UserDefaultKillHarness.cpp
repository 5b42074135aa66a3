#include "UserDefaultKillHarness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <random>
#include <vector>

#include "KilledChild.h"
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
typedef std::map<int, Value> Settings;

std::string keyName(int k) { return "key" + std::to_string(k); }

// Slot size class of a text key: 2^(11 + k % 10), from 2 KiB to 1 MiB.
std::size_t textLength(int key, uint32_t r) {
    std::size_t slot = std::size_t(1) << (11 + key % 10);
    return slot / 2 + r % (slot / 2);  // always below the slot size
}

std::string textOf(uint32_t seed, std::size_t length) {
    std::string s(length, 'a');
    for (std::size_t i = 0; i < length; ++i) s[i] = static_cast<char>('a' + (seed + i * 7 + (i >> 9)) % 26);
    return s;
}

struct Op {
    enum Kind { Set, Flush } kind;
    int key = 0;
    Value value;
};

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

[[noreturn]] void childMain(uint32_t seed, int fd) {
    UserDefaultStore* store = UserDefaultStore::getInstance();
    std::mt19937 rng(seed);
    uint32_t flushes = 0;
    for (int i = 0; i < 1000000; ++i) {
        Op op = nextOp(rng);
        if (op.kind == Op::Flush) {
            ++flushes;
            killfix::sendFlushMark(fd, 'B', flushes);
            store->flush();
            killfix::sendFlushMark(fd, 'E', flushes);
        } else if (op.value.text) {
            store->setStringForKey(keyName(op.key).c_str(), op.value.s);
        } else {
            store->setIntegerForKey(keyName(op.key).c_str(), op.value.i);
        }
    }
    _exit(0);
}

// The settings as the store loads them from the file.
Settings loadSettings() {
    UserDefaultStore::destroyInstance();
    UserDefaultStore* store = UserDefaultStore::getInstance();
    Settings out;
    for (int k = 0; k < kKeys; ++k) {
        std::string name = keyName(k);
        Value v;
        if (k < kTextKeys) {
            v.text = true;
            v.s = store->getStringForKey(name.c_str(), "\x01");
            if (v.s == "\x01") continue;
        } else {
            v.i = store->getIntegerForKey(name.c_str(), 0x5EED);
            if (v.i == 0x5EED && store->getIntegerForKey(name.c_str(), 0x5EEE) == 0x5EEE) continue;
        }
        out[k] = v;
    }
    UserDefaultStore::destroyInstance();
    return out;
}

}  // namespace

KillStats runUserDefaultKillRounds(const std::string& writableDir, int rounds, uint32_t seed, int maxDelayMicros) {
    KillStats stats;
    e2d::FileUtils::getInstance()->setWritablePath(writableDir);
    UserDefaultStore::destroyInstance();
    std::remove((writableDir + "UserDefault.kv").c_str());
    std::mt19937 timing(seed);
    Settings base;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        uint32_t childSeed = seed * 7919u + uint32_t(round);
        killfix::FlushMarks marks;
        if (!killfix::runKilledChild([&](int fd) { childMain(childSeed, fd); },
                                     useconds_t(timing() % uint32_t(maxDelayMicros)), &marks))
            return stats;
        const uint32_t completed = marks.completed, begun = marks.begun;

        // Replay the child's operations to find the settings at those flushes.
        std::mt19937 rng(childSeed);
        Settings model = base;
        std::vector<Settings> atFlush = {base};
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
        stats.newStateAfterKill += inFlush && isNew && !isOld;
        base = actual;
    }
    return stats;
}

}  // namespace udfix
