// A rich label's line chunk: at most 1023 bytes, never ending inside a UTF-8 character, and
// never empty when something fits (so the layout always moves on).
#include "ui/richlabel/UiRichTextChunk.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UiRichTextChunk, CutsAt1023BytesBeforeTheCharacterThatWouldSplit) {
    struct Case {
        std::string text;
        std::size_t fit, chunk;
    } cases[] = {
        {std::string(2000, 'a'), 5, 5},                               // what fits, when below the cap
        {std::string(2000, 'a'), 1023, 1023},
        {std::string(2000, 'a'), 1500, 1023},
        {std::string(1022, 'a') + "\xC3\xA9" + "b", 1025, 1022},       // two-byte character across the cut
        {std::string(1021, 'a') + "\xE2\x82\xAC" + "b", 1025, 1021},   // three bytes, cut after the first
        {std::string(1022, 'a') + "\xE2\x82\xAC" + "b", 1026, 1022},   // three bytes, cut after none
        {std::string(1020, 'a') + "\xF0\x9F\x98\x80" + "b", 1025, 1020},  // four bytes
        {std::string(1021, 'a') + "\xC3\xA9" + "b", 1024, 1023},       // the character ends at the cut
        {std::string(1019, 'a') + "\xF0\x9F\x98\x80" + "b", 1024, 1023},
        {std::string(1500, '\x80'), 1500, 1023},                       // no characters at all: cut anyway
        {std::string(1022, 'a') + "\x80\x80" + "b", 1025, 1023},       // stray continuation bytes
        {std::string(1021, 'a') + "\xC3\x80\x80" + "b", 1025, 1023},   // a character, then a stray byte
        {std::string(1023, 'a') + "\xC3\xA9", 1025, 1023},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiRichTextChunkLength(c.text.c_str(), c.fit), c.chunk) << c.text.size() << " fit " << c.fit;
}

}  // namespace
