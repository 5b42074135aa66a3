/*
 * Tests a string that keeps short text in a buffer inside the object and moves longer text to the
 * heap. The tests look at where the text lives as well as what it says, through isInline, capacity
 * and the address from c_str. Most cases therefore come in a short and a long variant, and several
 * pass the string a part of its own buffer.
 */
#include "base/ZorvStackStringT.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

typedef ZorvStackStringT<char, 64> Name;

TEST(ZorvStackStringT, InlineUpToNMinusOneThenHeap) {
    // The terminator takes one of the 64 places, so 63 characters still fit inline. The capacity
    // leaves the terminator out, and a heap block is made exactly as large as the text: 64 for 64.
    struct Case {
        std::size_t length;
        bool isInline;
        std::size_t capacity;
    } cases[] = {{0, true, 63}, {1, true, 63}, {63, true, 63}, {64, false, 64}, {300, false, 300}};
    for (const Case& c : cases) {
        std::string text(c.length, 'n');
        Name s(text.c_str());
        EXPECT_EQ(s.length(), c.length);
        EXPECT_EQ(s.isInline(), c.isInline) << c.length;
        EXPECT_EQ(s.capacity(), c.capacity) << c.length;
        EXPECT_EQ(std::string(s.c_str()), text);
        EXPECT_EQ(s.c_str()[c.length], '\0');
    }
    ZorvStackStringT<char, 256> ui(std::string(255, 'u').c_str());
    EXPECT_TRUE(ui.isInline());
    ZorvStackStringT<char, 1024> attr(std::string(1024, 'a').c_str());
    EXPECT_FALSE(attr.isInline());
    EXPECT_EQ(attr.capacity(), 1024u);
}

TEST(ZorvStackStringT, AssignmentKeepsAHeapBlockThatSuffices) {
    Name s(std::string(64, 'x').c_str());
    ASSERT_FALSE(s.isInline());
    // The address is kept to show below that a shorter text reuses the block; the capacity then
    // stays 64 for a length of 10.
    const char* block = s.c_str();

    s = "ten chars!";
    EXPECT_EQ(s.c_str(), block);  // same heap block, no new allocation
    EXPECT_EQ(s.capacity(), 64u);
    EXPECT_EQ(s.length(), 10u);
    EXPECT_STREQ(s.c_str(), "ten chars!");

    // 100 characters exceed the capacity of 64, so a larger block is needed.
    s = std::string(100, 'y').c_str();
    EXPECT_EQ(s.capacity(), 100u);
    EXPECT_EQ(std::string(s.c_str()), std::string(100, 'y'));

    s = nullptr;  // a null text empties
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ(s.c_str(), "");

    Name fromNull(nullptr);
    EXPECT_TRUE(fromNull.empty());
    EXPECT_TRUE(fromNull.isInline());
}

TEST(ZorvStackStringT, CopiesAndMovesOwnTheirCharacters) {
    for (std::size_t len : {5u, 80u}) {  // inline and heap
        const std::string text(len, 'c');
        std::vector<Name> copies;
        {
            Name original(text.c_str());
            Name copied(original);
            Name moved(std::move(original));
            Name copyAssigned, moveAssigned;
            copyAssigned = copied;
            moveAssigned = std::move(copied);
            for (Name* n : {&copied, &moved, &copyAssigned, &moveAssigned}) {
                EXPECT_EQ(std::string(n->c_str()), text);
                // This holds after a move too: if the block was handed over, the source must have
                // let go of it.
                EXPECT_NE(n->c_str(), original.c_str());
                copies.push_back(*n);
            }
            // The moved-from string must still have a buffer of its own that can be written to.
            original.data()[0] = 'X';  // changes nothing anywhere else
            EXPECT_EQ(std::string(moved.c_str()), text);
        }
        // The originals are gone; the copies still read their own text (and free it once).
        for (const Name& n : copies) EXPECT_EQ(std::string(n.c_str()), text);
    }
}

TEST(ZorvStackStringT, AssignFromItsOwnBuffer) {
    for (std::size_t len : {20u, 90u}) {
        std::string text;
        for (std::size_t i = 0; i < len; ++i) text.push_back(static_cast<char>('a' + i % 26));
        Name s(text.c_str());
        s = s;
        EXPECT_EQ(std::string(s.c_str()), text);
        // Source and destination overlap here, so the characters must be moved safely and not lost
        // by clearing or freeing the buffer first.
        s = s.c_str() + 3;  // a tail of its own text
        EXPECT_EQ(std::string(s.c_str()), text.substr(3));
        // The text now starts at the original's index 3, so one further is index 4: for both
        // lengths the result is "efgh".
        s.assign(s.c_str() + 1, 4);
        EXPECT_EQ(std::string(s.c_str()), text.substr(4, 4));
    }
}

TEST(ZorvStackStringT, AppendGrowsOntoTheHeap) {
    ZorvStackStringT<char, 16> path("scripts/");
    // 8 + 7 = 15 characters just fill the inline buffer of 16; the next four make 19 and force the
    // move to the heap.
    path.append("ui.main");
    path += ".lua";
    EXPECT_STREQ(path.c_str(), "scripts/ui.main.lua");
    EXPECT_FALSE(path.isInline());
    EXPECT_EQ(path.capacity(), path.length());
    // Capacity equals length, so doubling to 38 needs a new block while the source still lies in
    // the old one, which must survive until the copy is done.
    path.append(path.c_str());  // its own text
    EXPECT_STREQ(path.c_str(), "scripts/ui.main.luascripts/ui.main.lua");
    path += '!';
    EXPECT_EQ(std::string(path.c_str()), "scripts/ui.main.luascripts/ui.main.lua!");

    ZorvStackStringT<char, 16> small("ab");
    // This one fits without growing, but the first character appended overwrites the source's
    // terminator, so the length has to be taken beforehand.
    small.append(small.c_str());
    EXPECT_STREQ(small.c_str(), "abab");
    EXPECT_TRUE(small.isInline());
}

TEST(ZorvStackStringT, OrdersBytewise) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "abd", -1}, {"ab", "abc", -1}, {"abc", "abc", 0}, {"", "a", -1},
        {"B", "a", -1},         // upper case sorts before lower case
        {"z", "\xC3\xA9", -1},  // bytes above 0x7F are greater, not negative
    };
    // Each pair is compared both ways round, so equal texts must come out as less in neither
    // direction.
    for (const Case& c : cases) {
        Name a(c.a), b(c.b);
        EXPECT_EQ(a < b, c.sign < 0) << c.a << " vs " << c.b;
        EXPECT_EQ(b < a, c.sign > 0) << c.a << " vs " << c.b;
        EXPECT_EQ(a == b, c.sign == 0) << c.a << " vs " << c.b;
        EXPECT_EQ(a == c.b, c.sign == 0);
    }
}

}  // namespace
