#include "storage/userdefault/UserDefaultStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/engine2d/base/Base64.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/files/FileUtils.h"
#include "base/FileNameHash.h"
#include "base/LittleEndian.h"

namespace {

const char kFileName[] = "UserDefault.kv";
// A flush writes the new file under this name beside the old one before renaming it over.
const char kTempSuffix[] = ".new";
const std::size_t kEntrySize = 12;
// The block's length is a signed 32-bit field on disk.
const uint64_t kMaxDataBlock = 0x7FFFFFFF;

UserDefaultStore* s_instance = nullptr;
std::string s_path;

void putU32(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 24));
}

bool hasKey(const char* key) { return key && *key; }

// Makes a rename in the file's folder durable.
void syncDirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

uint64_t nextPowerOfTwo(uint64_t n) {
    uint64_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

uint32_t floatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float bitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

UserDefaultStore* UserDefaultStore::getInstance() {
    if (!s_instance) {
        s_path = e2d::FileUtils::getInstance()->getWritablePath() + kFileName;
        s_instance = new UserDefaultStore();
        s_instance->load();
    }
    return s_instance;
}

void UserDefaultStore::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
    s_path.clear();
}

std::string UserDefaultStore::getXMLFilePath() {
    if (s_path.empty()) return e2d::FileUtils::getInstance()->getWritablePath() + kFileName;
    return s_path;
}

UserDefaultStore::UserDefaultStore() {
    m_entries.reserve(128);
    m_data.reserve(1024);
}

UserDefaultStore::~UserDefaultStore() {
    if (m_file) std::fclose(m_file);
}

void UserDefaultStore::load() {
    m_file = std::fopen(s_path.c_str(), "r+b");
    if (!m_file && errno == ENOENT) {
        std::FILE* created = std::fopen(s_path.c_str(), "wb");
        if (created) std::fclose(created);
        m_file = std::fopen(s_path.c_str(), "r+b");
    }
    if (!m_file) {
        e2d::log("UserDefaultStore: cannot open %s (%s); the settings stay in memory only", s_path.c_str(),
                 std::strerror(errno));
        return;
    }
    m_dirty = false;
    if (!readAll()) {
        // A foreign or damaged file: starting empty loses its settings, reading it on would
        // hand out values from wherever its counts point. It is replaced at the next flush.
        m_entries.clear();
        m_data.clear();
        m_dirty = true;
        e2d::log("UserDefaultStore: %s is damaged; starting with no settings", s_path.c_str());
    }
}

// Reads the file, trusting no count: the entries and the data block must lie inside it.
bool UserDefaultStore::readAll() {
    if (std::fseek(m_file, 0, SEEK_END) != 0) return false;
    long end = std::ftell(m_file);
    if (end < 0 || std::fseek(m_file, 0, SEEK_SET) != 0) return false;
    uint64_t fileLength = static_cast<uint64_t>(end);
    if (fileLength == 0) return true;  // new file

    unsigned char word[4];
    if (fileLength < 8 || std::fread(word, 1, 4, m_file) != 4) return false;
    int32_t count = static_cast<int32_t>(loadLE32(word));
    if (count < 0 || 8 + kEntrySize * uint64_t(count) > fileLength) return false;
    if (count > 0) {
        std::vector<unsigned char> raw(kEntrySize * std::size_t(count));
        if (std::fread(raw.data(), 1, raw.size(), m_file) != raw.size()) return false;
        m_entries.resize(std::size_t(count));
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const unsigned char* p = raw.data() + i * kEntrySize;
            m_entries[i] = Entry{loadLE32(p), loadLE32(p + 4), loadLE32(p + 8)};
        }
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
    }
    if (std::fread(word, 1, 4, m_file) != 4) return false;
    int32_t length = static_cast<int32_t>(loadLE32(word));
    if (length < 0 || 8 + kEntrySize * uint64_t(count) + uint64_t(length) > fileLength) return false;
    if (length > 0) {
        m_data.resize(std::size_t(length));
        if (std::fread(m_data.data(), 1, m_data.size(), m_file) != m_data.size()) return false;
    }
    return slotsFitTheBlock();
}

// Every text slot lies inside the block and no two share a byte: new texts go at the
// block's end and known ones are written in place, so a slot outside the block or over
// another would end with one key's text written over another's.
bool UserDefaultStore::slotsFitTheBlock() const {
    std::vector<std::pair<uint64_t, uint64_t>> slots;
    for (const Entry& e : m_entries)
        if (e.word0 != 0) slots.emplace_back(e.word1, uint64_t(e.word1) + e.word0);
    std::sort(slots.begin(), slots.end());
    uint64_t previousEnd = 0;
    for (const auto& slot : slots) {
        if (slot.second > m_data.size() || slot.first < previousEnd) return false;
        previousEnd = slot.second;
    }
    return true;
}

const UserDefaultStore::Entry* UserDefaultStore::find(uint32_t hash) const {
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), hash,
                               [](const Entry& e, uint32_t h) { return e.hash < h; });
    return it != m_entries.end() && it->hash == hash ? &*it : nullptr;
}

bool UserDefaultStore::getBoolForKey(const char* key, bool defaultValue) const {
    const Entry* e = find(hashFileName(key));
    return e ? (e->word1 & 0xFF) != 0 : defaultValue;
}

int UserDefaultStore::getIntegerForKey(const char* key, int defaultValue) const {
    const Entry* e = find(hashFileName(key));
    return e ? static_cast<int32_t>(e->word1) : defaultValue;
}

float UserDefaultStore::getFloatForKey(const char* key, float defaultValue) const {
    const Entry* e = find(hashFileName(key));
    return e ? bitsFloat(e->word1) : defaultValue;
}

double UserDefaultStore::getDoubleForKey(const char* key, double defaultValue) const {
    const Entry* e = find(hashFileName(key));
    return e ? static_cast<double>(bitsFloat(e->word1)) : static_cast<double>(static_cast<float>(defaultValue));
}

std::string UserDefaultStore::getStringForKey(const char* key, const std::string& defaultValue) const {
    const Entry* e = find(hashFileName(key));
    if (!e || e->word0 == 0) return defaultValue;
    // The slot must lie inside the block, and the text ends at its NUL or the slot's end.
    uint64_t offset = e->word1, size = e->word0;
    if (offset + size > m_data.size()) return defaultValue;
    const char* text = reinterpret_cast<const char*>(m_data.data() + offset);
    return std::string(text, strnlen(text, std::size_t(size)));
}

e2d::Data UserDefaultStore::getDataForKey(const char* key, const e2d::Data& defaultValue) const {
    std::string text = getStringForKey(key);
    if (text.empty()) return defaultValue;
    std::size_t length = 0;
    unsigned char* bytes = e2d::base64Decode(text.data(), text.size(), &length);
    if (!bytes) {
        e2d::log("UserDefaultStore: the data of key %s is not Base64", key ? key : "");
        return defaultValue;
    }
    e2d::Data data;
    data.fastSet(bytes, length, length + 1);
    return data;
}

void UserDefaultStore::setScalar(const char* key, uint32_t value) {
    if (!hasKey(key)) return;
    uint32_t hash = hashFileName(key);
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), hash,
                               [](const Entry& e, uint32_t h) { return e.hash < h; });
    if (it != m_entries.end() && it->hash == hash) {
        // Word 0 goes to 0 too: left as a former text's slot size, a later text would be
        // written over whatever slot the number happens to point at.
        it->word0 = 0;
        it->word1 = value;
    } else {
        m_entries.insert(it, Entry{hash, 0, value});
    }
    m_dirty = true;
}

void UserDefaultStore::setBoolForKey(const char* key, bool value) { setScalar(key, value ? 1u : 0u); }

void UserDefaultStore::setIntegerForKey(const char* key, int value) { setScalar(key, static_cast<uint32_t>(value)); }

void UserDefaultStore::setFloatForKey(const char* key, float value) { setDoubleForKey(key, value); }

void UserDefaultStore::setDoubleForKey(const char* key, double value) {
    setScalar(key, floatBits(static_cast<float>(value)));
}

bool UserDefaultStore::appendSlot(const char* text, std::size_t length, uint32_t slotSize, uint32_t* offset) {
    if (m_data.size() + uint64_t(slotSize) > kMaxDataBlock) {
        e2d::log("UserDefaultStore: no room for a text of %zu bytes", length);
        return false;
    }
    *offset = static_cast<uint32_t>(m_data.size());
    m_data.resize(m_data.size() + slotSize, 0);
    if (length) std::memcpy(m_data.data() + *offset, text, length);
    return true;
}

void UserDefaultStore::setStringForKey(const char* key, const char* text, std::size_t length) {
    if (!hasKey(key)) return;
    if (!text) length = 0;
    if (uint64_t(length) >= kMaxDataBlock) {
        e2d::log("UserDefaultStore: no room for a text of %zu bytes", length);
        return;
    }
    uint32_t hash = hashFileName(key);
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), hash,
                               [](const Entry& e, uint32_t h) { return e.hash < h; });
    uint32_t offset = 0;
    if (it == m_entries.end() || it->hash != hash) {
        uint32_t slot = static_cast<uint32_t>(std::max<uint64_t>(16, nextPowerOfTwo(uint64_t(length) + 1)));
        if (!appendSlot(text, length, slot, &offset)) return;
        m_entries.insert(it, Entry{hash, slot, offset});
    } else if (length < it->word0 && uint64_t(it->word1) + it->word0 <= m_data.size()) {
        // The old slot holds it: the text and its NUL go in, the rest of the slot stays.
        unsigned char* slot = m_data.data() + it->word1;
        if (length) std::memcpy(slot, text, length);
        slot[length] = 0;
    } else {
        uint32_t slot = static_cast<uint32_t>(nextPowerOfTwo(uint64_t(length) + 1));
        if (!appendSlot(text, length, slot, &offset)) return;
        it->word0 = slot;
        it->word1 = offset;
    }
    m_dirty = true;
}

void UserDefaultStore::setStringForKey(const char* key, const std::string& value) {
    setStringForKey(key, value.data(), value.size());
}

void UserDefaultStore::setDataForKey(const char* key, const unsigned char* bytes, std::size_t length) {
    if (!hasKey(key)) return;
    std::string text = e2d::base64Encode(bytes, bytes ? length : 0);
    setStringForKey(key, text);
}

void UserDefaultStore::setDataForKey(const char* key, const e2d::Data& value) {
    setDataForKey(key, value.getBytes(), value.getSize());
}

// The new file is written beside the old one, made durable and renamed over it, so a crash
// at any moment leaves the old settings or the new ones, never a torn file.
void UserDefaultStore::flush() {
    if (!m_file || !m_dirty) return;
    std::vector<unsigned char> out;
    out.reserve(8 + kEntrySize * m_entries.size() + m_data.size());
    putU32(out, static_cast<uint32_t>(m_entries.size()));
    for (const Entry& e : m_entries) {
        putU32(out, e.hash);
        putU32(out, e.word0);
        putU32(out, e.word1);
    }
    putU32(out, static_cast<uint32_t>(m_data.size()));
    out.insert(out.end(), m_data.begin(), m_data.end());
    if (!keepOldTail(&out)) {
        e2d::log("UserDefaultStore: cannot read %s (%s)", s_path.c_str(), std::strerror(errno));
        return;
    }

    const std::string temp = s_path + kTempSuffix;
    std::FILE* next = std::fopen(temp.c_str(), "w+b");
    bool ok = next && std::fwrite(out.data(), 1, out.size(), next) == out.size() && std::fflush(next) == 0 &&
              fsync(fileno(next)) == 0 && std::rename(temp.c_str(), s_path.c_str()) == 0;
    if (!ok) {
        // Stays dirty, so the next flush tries again; the old file is untouched.
        e2d::log("UserDefaultStore: cannot write %s (%s)", s_path.c_str(), std::strerror(errno));
        if (next) std::fclose(next);
        std::remove(temp.c_str());
        return;
    }
    syncDirectoryOf(s_path);
    std::fclose(m_file);
    m_file = next;
    m_dirty = false;
}

// The file was never cut by a flush: bytes of the old file past the new content stay.
bool UserDefaultStore::keepOldTail(std::vector<unsigned char>* out) {
    if (std::fseek(m_file, 0, SEEK_END) != 0) return false;
    long end = std::ftell(m_file);
    if (end < 0) return false;
    if (uint64_t(end) <= out->size()) return true;
    std::size_t at = out->size();
    out->resize(std::size_t(end));
    return std::fseek(m_file, long(at), SEEK_SET) == 0 &&
           std::fread(out->data() + at, 1, out->size() - at, m_file) == out->size() - at;
}
