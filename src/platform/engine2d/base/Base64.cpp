/*
 * Converts bytes to padded Base64 text and back, treating three bytes as a 24-bit group of four
 * 6-bit values. valueOf reverses kAlphabet, and its -1 makes the decoder reject the whole text.
 */
#include "platform/engine2d/base/Base64.h"

#include <cstdlib>

namespace e2d {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string base64Encode(const unsigned char* bytes, std::size_t length) {
    std::string out;
    if (!bytes) return out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (length - i == 1) {
        // One byte left fills two characters: "M" becomes "TQ==".
        unsigned v = bytes[i] << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (length - i == 2) {
        unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Returns a malloc buffer for the caller to free, or null on bad input or failed allocation. Empty
// text gives a non-null buffer and length 0.
unsigned char* base64Decode(const char* text, std::size_t length, std::size_t* decodedLength) {
    if (decodedLength) *decodedLength = 0;
    if ((!text && length) || length % 4 != 0) return nullptr;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    std::size_t padding = 0;
    if (length >= 4) {
        if (in[length - 1] == '=') padding = in[length - 2] == '=' ? 2 : 1;
    }
    // Eight characters with one '=' give 8 / 4 * 3 - 1 = 5 bytes.
    std::size_t outLength = length / 4 * 3 - padding;
    unsigned char* out = static_cast<unsigned char*>(std::malloc(outLength + 1));
    if (!out) return nullptr;
    std::size_t o = 0;
    for (std::size_t i = 0; i < length; i += 4) {
        bool last = i + 4 == length;
        int v[4];
        for (int k = 0; k < 4; ++k) {
            // A '=' anywhere else reaches valueOf and is rejected.
            bool pad = last && k >= 4 - static_cast<int>(padding);
            v[k] = pad ? 0 : valueOf(in[i + k]);
            if (v[k] < 0) {
                std::free(out);
                return nullptr;
            }
        }
        unsigned bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out[o++] = static_cast<unsigned char>(bits >> 16);
        // For "TQ==" outLength is 1, so the two bytes that come from padding are dropped.
        if (o < outLength) out[o++] = static_cast<unsigned char>(bits >> 8);
        if (o < outLength) out[o++] = static_cast<unsigned char>(bits);
    }
    // The extra byte allocated above holds a terminating zero that decodedLength does not count.
    out[outLength] = 0;
    if (decodedLength) *decodedLength = outLength;
    return out;
}

}  // namespace e2d
