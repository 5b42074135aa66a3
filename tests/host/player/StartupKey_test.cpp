// The start-up key: the text after "vkey=" in the first 1024 bytes of "engine.ini", read raw
// from the application package.
#include <gtest/gtest.h>

#include <string>

#include "host/player/StartupKey.h"
#include "platform/android/ApkReader.h"
#include "support/VfsFixtures.h"

namespace {

// Runs the search on a buffer filled with 'X', so the ending NUL must come from findStartupKey
// itself, and the returned length must match it. The buffer is one byte longer than the capacity
// passed on.
std::string keyIn(const std::string& bytes, std::size_t capacity = kStartupKeyCapacity) {
    std::vector<char> key(capacity + 1, 'X');
    const std::size_t n = findStartupKey(bytes.data(), bytes.size(), key.data(), capacity);
    EXPECT_EQ(n, std::strlen(key.data()));
    return key.data();
}

TEST(StartupKey, TheTextAfterTheFirstMarkerUpToABlank) {
    struct Case {
        std::string bytes;
        std::string key;
    };
    // The strings with an explicit length hold NUL bytes, which a plain literal would be cut at. A
    // NUL ends a key but doesn't stop the search for the marker.
    const Case cases[] = {
        {"vkey=abc\n", "abc"},
        {"vkey=ab cd\n", "ab"},
        {"vkey=ab\rcd", "ab"},
        {std::string("vkey=ab\0cd", 10), "ab"},
        {"; comment\nvkey=k1\nvkey=k2\n", "k1"},
        {"[system]\nlog=1\n", ""},
        {"", ""},
        {"vkey=", ""},
        {"vkey= abc", ""},
        {std::string("\0\0vkey=behind-nul\n", 19), "behind-nul"},
        {"xvkey=glued", "glued"},  // the marker is found anywhere, as the raw reader searches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(c.key, keyIn(c.bytes));
    }
}

TEST(StartupKey, OnlyTheFirst1024BytesAreSearched) {
    // The marker fills bytes 1019 to 1023, so the text after it lies outside.
    const std::string atEnd = std::string(1024 - 5, ' ') + "vkey=";
    EXPECT_EQ("", keyIn(atEnd + "late")) << "the marker ends the read bytes: an empty key";
    // With 1017 blanks and a marker of 5 bytes, two bytes remain before the limit: "ab".
    EXPECT_EQ("ab", keyIn(std::string(1024 - 7, ' ') + "vkey=abcd")) << "the key is cut at the 1024th byte";
    EXPECT_EQ("", keyIn(std::string(1024 - 4, ' ') + "vkey=abc")) << "a marker across the end is not found";
    // One of the 5 bytes is kept for the NUL, which leaves 4 characters.
    EXPECT_EQ("abcd", keyIn("vkey=abcdefgh", 5)) << "a small buffer takes capacity - 1";
}

TEST(StartupKey, ReadFromTheApplicationPackage) {
    testfiles::TempDir tmp;
    const std::string zip = tmp / "app.apk";
    ASSERT_TRUE(vfstest::writeZipFile(zip, {{"assets/engine.ini", testfiles::bytesOf("vkey=from-zip\n[system]\n"), true}}));
    ASSERT_TRUE(apkSetPackagePath(zip.c_str()));
    char key[kStartupKeyCapacity];
    EXPECT_EQ(8u, readStartupKey("assets/engine.ini", key, sizeof key));
    EXPECT_STREQ("from-zip", key);
    // A missing file also empties the buffer, so the key from the earlier read doesn't linger.
    EXPECT_EQ(0u, readStartupKey("assets/none.ini", key, sizeof key));
    EXPECT_STREQ("", key);
    // The package path is shared by the process; clearing it keeps it out of other tests.
    apkSetPackagePath(nullptr);
}

TEST(StartupKey, WipingClearsEveryByte) {
    // The text is 15 characters and its NUL makes 16, so the buffer is full before the wipe.
    char buffer[16] = "secret-key-text";
    wipeSecret(buffer, sizeof buffer);
    for (char c : buffer) EXPECT_EQ(0, c);
}

}  // namespace
