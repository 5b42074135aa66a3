/*
 * Checks that string keys hash like file names, ignoring ASCII case, while the map still tells
 * keys apart by their exact text.
 */
#include "base/StrKeyHash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StrKeyHash, IsTheFileNameHashOfTheText) {
    StrKeyHash h;
    EXPECT_EQ(h(ZorvStackStringT<char, 64>("abc")), 0xD839C6EAu);
    EXPECT_EQ(h(ZorvStackStringT<char, 256>("")), 0x7FED7FEDu);
    // 300 characters do not fit the 64-character buffer, so this covers text held on the heap.
    const std::string longName(300, 'q');
    EXPECT_EQ(h(ZorvStackStringT<char, 64>(longName.c_str())), hashFileName(longName.c_str()));
}

TEST(StrKeyHash, MapKeysHashCaseFoldedButCompareExactly) {
    // "Button" and "button" share a hash; they must still be two keys.
    StrKeyHashMap<int> map;
    map["Button"] = 1;
    map["button"] = 2;
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("Button"), 1);
    EXPECT_EQ(map.at("button"), 2);
    // This spelling has the same hash as both keys but equals neither.
    EXPECT_EQ(map.count("BUTTON"), 0u);
    for (int i = 0; i < 500; ++i) map[std::to_string(i).c_str()] = i;
    EXPECT_EQ(map.at("499"), 499);
}

}  // namespace
