// The chunked reader's primitives: the header check, block reads that copy all or nothing,
// strings with and without a caller's buffer, clamped skips, and chunk headers at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/entity/Serializer.h"
#include "support/MeshFileWriter.h"

namespace {

using meshfile::Bytes;

// A buffer over bytes the test keeps.
struct Stream {
    // Copies the bytes first and points the buffer at that copy, so a temporary can be passed in.
    // The pointer refers to this object's own vector, so a copied Stream would still point into
    // the original.
    explicit Stream(const Bytes& b) : bytes(b) {
        buffer.data = bytes.data();
        buffer.size = bytes.size();
        buffer.notOwned = true;
    }
    // The pointer is cleared before the members are destroyed, so the buffer never goes away
    // holding an address inside the vector, which has its own owner.
    ~Stream() { buffer.data = nullptr; }
    Bytes bytes;
    ByteBuffer buffer;
};

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A header is a 2-byte id, the version text and a newline: 2 + 18 + 1 = 21 bytes for the right
// one. The position is checked on failure too, because it shows how far the reader went before
// giving up: 2 bytes for a wrong id, the whole line for a wrong version.
TEST(Serializer, TheHeaderNeedsTheIdAndTheExactVersionLine) {
    struct Case {
        const char* what;
        Bytes file;
        bool ok;
        uint64_t posAfter;
    };
    const std::string v = "[Serializer_v1.00]";
    Bytes wrongId = meshfile::fileHeader(v);
    wrongId[0] = 0x01;
    Bytes longer = meshfile::fileHeader(v + "x");
    Bytes shorter = meshfile::fileHeader("[Serializer_v1.0]");
    Bytes byteOff = meshfile::fileHeader("[Serializer_v1.01]");
    Bytes noNewline = meshfile::fileHeader(v);
    // Drops the newline, so the version line is ended by the end of the data and the position
    // stops at 20.
    noNewline.pop_back();
    const Case cases[] = {
        {"right", meshfile::fileHeader(v), true, 2 + v.size() + 1},
        {"wrong id: only the id is read", wrongId, false, 2},
        {"longer", longer, false, longer.size()},
        {"shorter", shorter, false, shorter.size()},
        {"a byte off", byteOff, false, byteOff.size()},
        {"no newline at the end: read to the end, compared as it is", noNewline, true, noNewline.size()},
        {"empty", Bytes(), false, 0},
    };
    for (const Case& c : cases) {
        Stream s(c.file);
        Serializer reader;
        EXPECT_EQ(c.ok, reader.readFileHeader(&s.buffer)) << c.what;
        EXPECT_EQ(c.posAfter, s.buffer.pos) << c.what;
    }
}

// A read that does not fit changes neither the target nor the position. Callers get no error from
// it, so they have to preset their variables or compare positions to notice.
TEST(Serializer, BlockReadsCopyOnlyWhenTheWholeBlockIsThere) {
    Bytes b;
    for (uint32_t v : {7u, 8u, 9u}) meshfile::putU32(b, v);
    Stream s(b);
    Serializer reader;
    s.buffer.pos = 4;  // 8 bytes left
    uint32_t ints[3] = {1, 2, 3};
    // Asks for 12 bytes with 8 left. The values 1, 2, 3 must survive; asking for two afterwards
    // succeeds from the same place and gives 8 and 9.
    reader.readInts(&s.buffer, ints, 3);
    EXPECT_EQ(4u, s.buffer.pos);
    EXPECT_EQ(1u, ints[0]);
    EXPECT_EQ(3u, ints[2]);
    reader.readInts(&s.buffer, ints, 2);
    EXPECT_EQ(12u, s.buffer.pos);
    EXPECT_EQ(8u, ints[0]);
    EXPECT_EQ(9u, ints[1]);
    EXPECT_EQ(3u, ints[2]);

    Stream t(Bytes{0x34, 0x12, 0x00, 0x05, 0xFF});
    uint16_t shorts[2] = {0, 0};
    // The array has room for two shorts, so copying even the 5 bytes that are there would write
    // past its end. The refusal has to come before the first byte is written.
    reader.readShorts(&t.buffer, shorts, 3);  // 6 bytes asked, 5 there
    EXPECT_EQ(0u, t.buffer.pos);
    reader.readShorts(&t.buffer, shorts, 1);
    // The bytes 0x34, 0x12 give 0x1234, so the low byte comes first in the file.
    EXPECT_EQ(0x1234, shorts[0]);
    // Starts as all true, so the false in the first entry proves that the 0x00 byte was really
    // read.
    bool flags[3] = {true, true, true};
    reader.readBools(&t.buffer, flags, 3);
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);
    EXPECT_TRUE(flags[2]);  // 0xFF is true
    EXPECT_TRUE(reader.eof(&t.buffer));
    float f = 2.5f;
    reader.readFloats(&t.buffer, &f, 1);
    EXPECT_EQ(2.5f, f);

    // A vector or quaternion is written only when every float is there.
    Bytes three;
    for (float v : {1.0f, 2.0f, 3.0f}) meshfile::putF32(three, v);
    Stream u(three);
    // A quaternion needs 16 bytes and 12 are there. Because the position stays at 0, the vector
    // read after it still finds all three floats.
    e2d::Quaternion q(9, 9, 9, 9);
    reader.readObject(&u.buffer, q);
    EXPECT_EQ(9.0f, q.x);
    EXPECT_EQ(0u, u.buffer.pos);
    e2d::Vec3 v(0, 0, 0);
    reader.readObject(&u.buffer, v);
    EXPECT_EQ(e2d::Vec3(1, 2, 3), v);
}

// An empty line and the end of the data both give an empty string. The position or eof has to tell
// them apart.
TEST(Serializer, StringsEndAtANewlineOrTheEnd) {
    Serializer reader;
    Stream s(text("abc\n\nxyz"));
    EXPECT_EQ("abc", reader.readString(&s.buffer));
    EXPECT_EQ(4u, s.buffer.pos);
    EXPECT_EQ("", reader.readString(&s.buffer));
    EXPECT_EQ("xyz", reader.readString(&s.buffer));
    EXPECT_EQ(8u, s.buffer.pos);
    EXPECT_EQ("", reader.readString(&s.buffer));

    // The caller's 128-byte buffer keeps 127 bytes of a 200-byte line; all 201 are consumed.
    std::string line(200, 'q');
    // Varying letters, so a copy starting at the wrong place fails as well as one of the wrong
    // length.
    for (int i = 0; i < 200; ++i) line[i] = static_cast<char>('a' + i % 26);
    Stream t(text(line + "\nnext\n"));
    char buf[128];
    // Filled with non-zero bytes, so the text can end only where the reader writes the terminator.
    std::memset(buf, 'Z', sizeof(buf));
    EXPECT_EQ(buf, reader.readString(buf, &t.buffer));
    EXPECT_EQ(line.substr(0, 127), std::string(buf));
    // The 73 characters that did not fit are consumed with the newline. Left in place, they would
    // be returned as the next line instead of "next".
    EXPECT_EQ(201u, t.buffer.pos);
    reader.readString(buf, &t.buffer);
    EXPECT_STREQ("next", buf);
    reader.readString(buf, &t.buffer);  // at the end: an empty text
    EXPECT_STREQ("", buf);
}

TEST(Serializer, SkipsAreClampedAndChunkSkipsNeverGoBack) {
    Serializer reader;
    Stream s(Bytes(20, 0));
    s.buffer.pos = 3;
    // A step back from 3 that would pass the start stops at 0; on an unsigned position it would
    // otherwise wrap to a huge value.
    reader.skip(&s.buffer, -STREAM_OVERHEAD_SIZE);
    EXPECT_EQ(0u, s.buffer.pos);
    s.buffer.pos = 10;
    reader.skip(&s.buffer, 100);
    EXPECT_EQ(20u, s.buffer.pos);

    // Chunk lengths: 6 skips nothing, below 6 is no chunk, a huge one goes to the end.
    struct Case {
        // Each case is a 6-byte header with 14 bytes behind it, 20 in all. Length 10 leaves a
        // 4-byte body and ends at 10. 0x80000010 would be negative as a signed 32-bit number and
        // move backwards, so it has to be treated as unsigned and stopped at 20.
        uint32_t length;
        bool ok;
        uint64_t pos;
    };
    const Case cases[] = {{6, true, 6}, {10, true, 10}, {5, false, 6}, {0, false, 6}, {0x80000010u, true, 20},
                          {0xFFFFFFFFu, true, 20}};
    for (const Case& c : cases) {
        Bytes b = meshfile::chunkWithLength(0x5000, c.length, Bytes(14, 0));
        Stream t(b);
        EXPECT_EQ(0x5000, reader.readChunk(&t.buffer));
        EXPECT_EQ(c.length, reader.getCurrentChunkLength());
        // Works on the length left by the last readChunk, so the two calls belong together in this
        // order. On failure the position stays at 6, just behind the header.
        EXPECT_EQ(c.ok, reader.skipChunkBody(&t.buffer)) << c.length;
        EXPECT_EQ(c.pos, t.buffer.pos) << c.length;
    }
}

// Five bytes cannot hold the 6-byte header. The id 0x3000 is complete in them but must not be
// returned, and the rest is used up so that a loop testing eof comes to an end.
TEST(Serializer, AChunkHeaderCutShortEndsTheData) {
    Serializer reader;
    Stream s(Bytes{0x00, 0x30, 0x10, 0x00, 0x00});
    EXPECT_EQ(0, reader.readChunk(&s.buffer));
    EXPECT_EQ(0u, reader.getCurrentChunkLength());
    EXPECT_TRUE(reader.eof(&s.buffer));
    Stream t(meshfile::chunk(0x4100, Bytes(3, 1)));
    EXPECT_EQ(0x4100, reader.readChunk(&t.buffer));
    // The length counts the header too: 6 + 3 = 9. The position stops at 6, where the body begins.
    EXPECT_EQ(9u, reader.getCurrentChunkLength());
    EXPECT_EQ(6u, t.buffer.pos);
}

TEST(Serializer, TheVersionTexts) {
    EXPECT_EQ("[Serializer_v1.00]", Serializer().getVersion());
}

}  // namespace
