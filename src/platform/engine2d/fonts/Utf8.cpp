/*
 * Decodes UTF-8 one code point at a time, strictly: a malformed sequence gives a replacement
 * character instead of stopping the text. Each successful step moves on by at least one byte, so a
 * loop over it ends.
 */
#include "platform/engine2d/fonts/Utf8.h"

namespace e2d {

bool utf8Next(const char* text, size_t length, size_t* pos, char32_t* codePoint) {
    size_t i = *pos;
    if (!text || i >= length) return false;
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80) {
        *codePoint = lead;
        *pos = i + 1;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
        // The smallest value that needs this length; anything below it is an overlong form and is
        // refused later.
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        extra = -1;
        value = 0;
        minimum = 0;
    }
    // The continuation bytes must all be there.
    bool ok = extra > 0 && i + static_cast<size_t>(extra) < length;
    if (ok) {
        for (int k = 1; k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            value = (value << 6) | (c & 0x3F);
        }
    }
    if (ok && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) ok = false;
    // Only the lead byte is skipped, so decoding resumes at the very next byte: C0 80 gives two
    // replacement characters.
    if (!ok) {
        *codePoint = kReplacementChar;
        *pos = i + 1;
        return true;
    }
    *codePoint = value;
    *pos = i + 1 + static_cast<size_t>(extra);
    return true;
}

std::u32string utf8ToUtf32(const std::string& text) {
    std::u32string out;
    // The byte count is an upper bound, as each code point uses at least one byte.
    out.reserve(text.size());
    size_t pos = 0;
    char32_t c;
    while (utf8Next(text.data(), text.size(), &pos, &c)) out.push_back(c);
    return out;
}

}  // namespace e2d
