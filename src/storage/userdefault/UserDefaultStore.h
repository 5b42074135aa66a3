#pragma once
// The 2D layer's user defaults, kept in one binary file, "UserDefault.kv", in the writable
// folder. Keys are not stored: each is reduced to its hashFileName, so keys that differ only
// in letter case are one key. Scalars live in the entry table; texts (and data blobs, as
// their Base64 text) live in slots of a separate data block.
//
// File layout, little-endian, from offset 0:
//   i32 N, N x {u32 key hash, u32 word0, u32 word1}, i32 L, L bytes of data block.
// word0 is 0 for a boolean, integer or float (word1 holds the value; floats as single
// precision bits); for a text it is the slot size and word1 the slot's offset in the block.
// The file is never cut; bytes after the data block are ignored (and kept by a flush).
//
// Main thread only. Changes reach the file only through flush.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine2d/base/Data.h"

class UserDefaultStore {
public:
    static UserDefaultStore* getInstance();
    // Closes the file and drops the store without flushing.
    static void destroyInstance();

    // The writable path followed by "UserDefault.kv".
    static std::string getXMLFilePath();
    static bool isXMLFileExist() { return true; }

    bool getBoolForKey(const char* key, bool defaultValue = false) const;
    int getIntegerForKey(const char* key, int defaultValue = 0) const;
    float getFloatForKey(const char* key, float defaultValue = 0) const;
    // Stored as single precision, so the result carries only that.
    double getDoubleForKey(const char* key, double defaultValue = 0) const;
    std::string getStringForKey(const char* key, const std::string& defaultValue = std::string()) const;
    e2d::Data getDataForKey(const char* key, const e2d::Data& defaultValue = e2d::Data()) const;

    // Setters ignore a null or empty key.
    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const char* text, std::size_t length);
    void setStringForKey(const char* key, const std::string& value);
    void setDataForKey(const char* key, const unsigned char* bytes, std::size_t length);
    void setDataForKey(const char* key, const e2d::Data& value);

    // Writes the whole store when the file is open and something changed since the last
    // flush (or the file loaded as damaged): into a new file beside it, synced, then renamed
    // over it, so the file holds the old settings or the new ones whenever a crash comes.
    void flush();

private:
    struct Entry {
        uint32_t hash;
        uint32_t word0;
        uint32_t word1;
    };

    UserDefaultStore();
    ~UserDefaultStore();
    UserDefaultStore(const UserDefaultStore&) = delete;
    UserDefaultStore& operator=(const UserDefaultStore&) = delete;

    void load();
    bool readAll();
    bool slotsFitTheBlock() const;
    bool keepOldTail(std::vector<unsigned char>* out);
    const Entry* find(uint32_t hash) const;
    void setScalar(const char* key, uint32_t value);
    // Appends a zeroed slot holding the text; false (logged) when the block would outgrow
    // what its length field can say.
    bool appendSlot(const char* text, std::size_t length, uint32_t slotSize, uint32_t* offset);

    std::vector<Entry> m_entries;
    std::vector<unsigned char> m_data;
    std::FILE* m_file = nullptr;
    bool m_dirty = false;
};
