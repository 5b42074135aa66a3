// "UserDefault.kv" of outside bytes: the load, every getter, then texts and numbers set on
// keys the file may already hold, a flush and a reload. Whatever the file held, each key
// must read back what was last set on it, before and after the reload.
//
// Input: u8 text lengths seed, then the file's bytes.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/engine2d/files/FileUtils.h"
#include "storage/userdefault/UserDefaultStore.h"

namespace {

const char* const kKeys[] = {"k0", "k1", "k2", "k3", "volume", "name", "data"};

struct Expected {
    std::vector<std::string> texts;
    int number = 0;
};

void check(UserDefaultStore* store, const Expected& e) {
    for (std::size_t i = 0; i < e.texts.size(); ++i)
        ZV_FUZZ_CHECK(store->getStringForKey(kKeys[i], "-") == e.texts[i]);
    ZV_FUZZ_CHECK(store->getIntegerForKey("volume", -1) == e.number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    static bool ready = false;
    const std::string dir = zvfuzz::scratchFile("defaults/");
    if (!ready) {
        ::mkdir(dir.c_str(), 0755);
        e2d::FileUtils::getInstance()->setWritablePath(dir);
        ready = true;
    }
    zvfuzz::InputReader in(data, size);
    const uint8_t lengths = in.byte();
    if (!zvfuzz::writeFile(dir + "UserDefault.kv", in.rest())) return 0;

    UserDefaultStore* store = UserDefaultStore::getInstance();
    for (const char* key : kKeys) {
        store->getBoolForKey(key);
        store->getIntegerForKey(key);
        store->getFloatForKey(key);
        store->getDoubleForKey(key);
        store->getStringForKey(key);
        store->getDataForKey(key);
    }
    Expected e;
    for (std::size_t i = 0; i < 4; ++i) {
        // Lengths around the slot sizes, so that texts land in old slots and in new ones.
        std::size_t length = (std::size_t(lengths) >> i) % 40;
        e.texts.push_back(std::string(length, char('a' + i)));
        store->setStringForKey(kKeys[i], e.texts.back());
    }
    e.texts[1] = "second";
    store->setStringForKey(kKeys[1], e.texts[1]);
    e.number = lengths;
    store->setIntegerForKey("volume", e.number);
    const unsigned char blob[] = {0, 1, 2, 0xFF};
    store->setDataForKey("data", blob, sizeof blob);
    check(store, e);
    store->flush();
    UserDefaultStore::destroyInstance();
    check(UserDefaultStore::getInstance(), e);
    ZV_FUZZ_CHECK(UserDefaultStore::getInstance()->getDataForKey("data").getSize() == sizeof blob);
    UserDefaultStore::destroyInstance();
    zvfuzz::clearLogs();
    return 0;
}
