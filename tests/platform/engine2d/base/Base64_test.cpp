// The 2D engine's Base64 coder: standard alphabet, padded, strict on input.
#include "platform/engine2d/base/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Decodes through the raw C-style interface and takes over the returned buffer, which must go back
// through std::free. A refused text and an empty one both give an empty string, so the verdict
// travels in ok, taken from the null check. The starting length of 99 makes a decoder that left it
// unset fail even for empty input.
std::string decodeText(const std::string& text, bool* ok) {
    std::size_t n = 99;
    unsigned char* out = e2d::base64Decode(text.data(), text.size(), &n);
    *ok = out != nullptr;
    std::string s = out ? std::string(reinterpret_cast<char*>(out), n) : std::string();
    std::free(out);
    return s;
}

TEST(Base64Test, StandardVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},  // the two last letters of the alphabet
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.second);
        EXPECT_EQ(v.second, e2d::base64Encode(reinterpret_cast<const unsigned char*>(v.first.data()), v.first.size()));
        bool ok = false;
        EXPECT_EQ(v.first, decodeText(v.second, &ok));
        EXPECT_TRUE(ok);
    }
}

TEST(Base64Test, EveryByteValueRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // The three lengths leave 2, 0 and 1 bytes over after division by 3, so the texts end in one,
    // no and two padding signs.
    for (std::size_t len : {std::size_t(254), std::size_t(255), std::size_t(256)}) {
        std::string part = all.substr(0, len);
        std::string text = e2d::base64Encode(reinterpret_cast<const unsigned char*>(part.data()), part.size());
        bool ok = false;
        EXPECT_EQ(part, decodeText(text, &ok));
        EXPECT_TRUE(ok);
    }
}

TEST(Base64Test, MalformedTextIsRefused) {
    for (const char* bad : {"Zg", "Zg=", "Zm9", "Z===", "Zg==Zg==", "Zm=v", "Zm9v\n", "Zm-_", "Zm9v Zg=="}) {
        SCOPED_TRACE(bad);
        // Starts as true so that the refusal has to be what clears it.
        bool ok = true;
        decodeText(bad, &ok);
        EXPECT_FALSE(ok);
    }
}

}  // namespace
