// The script globals md5 and GetFileMd5, checked against Python's hashlib.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "script/libs/NativeLibs.h"
#include "support/LuaTestState.h"
#include "support/PythonPeerProcess.h"
#include "support/TestFiles.h"

namespace {

using zvtest::LuaTestState;

// Sends the same input to the Lua globals and to a Python process and compares the hex digests
// they return. SetUp registers the globals in the test's own Lua state before it starts the Python
// side, and the tests then query both. Input that holds no data is compared with this all-zero
// text instead of a digest from Python.
const std::string kZeros(32, '0');

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned loop variable keeps bytes from 0x80 up from turning into negative indexes: 0xC3
    // gives digits[12] and digits[3], so "C3".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class Md5LuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        luaopen_md5(lua.L());
        ASSERT_TRUE(reference.start(zvtest::scriptTestFile("md5_reference.py"), {}));
    }

    // md5(bytes) computed by the Lua global.
    std::string luaMd5(const std::string& bytes) {
        lua_State* L = lua.L();
        lua_getglobal(L, "md5");
        // The explicit length keeps zero bytes in the random input; a push as a C string would end
        // at the first one.
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_call(L, 1, 1);
        // The text is copied before the pop, since Lua may free the string once it is off the
        // stack.
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }

    LuaTestState lua;
    zvtest::PythonPeerProcess reference;
};

TEST_F(Md5LuaTest, RandomStringsMatchHashlib) {
    // The fixed seed makes a failure repeatable. MD5 padding adds at least 9 bytes, so 55 bytes
    // just fill one block (55 + 9 = 64) and 56 need a second; 119 and 120 straddle the next such
    // limit.
    std::mt19937 random(12);
    // Lengths around the 64-byte block and its 56-byte padding limit, and some long ones.
    for (size_t length : {1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 4096, 70001}) {
        for (int round = 0; round < 3; ++round) {
            std::string bytes(length, '\0');
            for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
            EXPECT_EQ(luaMd5(bytes), reference.call("hex " + hexOf(bytes))) << "length " << length;
        }
    }
}

TEST_F(Md5LuaTest, EmptyNumbersAndOtherValues) {
    EXPECT_EQ(luaMd5(""), kZeros);  // "no data", not the digest of the empty message
    EXPECT_EQ(lua.eval("md5(12)"), reference.call("hex " + hexOf("12")));
    EXPECT_EQ(lua.eval("md5(12)"), "C20AD4D76FE97759AA27A0C99BFF6710");
    EXPECT_EQ(lua.eval("md5('abc')"), "900150983CD24FB0D6963F7D28E17F72");
    for (const char* call : {"md5(nil)", "md5({})", "md5(true)", "md5()", "md5(print)"}) {
        // Taking the length in Lua shows that the result is an empty string; a nil result would
        // raise an error instead.
        EXPECT_EQ(lua.eval(std::string("#") + call), "0") << call;
    }
}

TEST_F(Md5LuaTest, FileDigests) {
    testfiles::TempDir dir("zv_md5lua");
    std::string path = dir / "data.bin";
    std::mt19937 random(7);
    std::string bytes(300000, '\0');  // several read blocks and a short last one
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    testfiles::writeFileText(path, bytes);
    lua_pushstring(lua.L(), path.c_str());
    lua_setglobal(lua.L(), "path");
    EXPECT_EQ(lua.eval("GetFileMd5(path)"), reference.call("file " + path));
    testfiles::writeFileText(path, "");
    EXPECT_EQ(lua.eval("GetFileMd5(path)"), kZeros);
    // A missing file gives the same zeros as an empty one, while an argument that is no path gives
    // an empty string.
    std::remove(path.c_str());
    EXPECT_EQ(lua.eval("GetFileMd5(path)"), kZeros);
    EXPECT_EQ(lua.eval("GetFileMd5({})"), "");
    EXPECT_EQ(lua.eval("GetFileMd5()"), "");
}

}  // namespace
