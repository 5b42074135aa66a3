#pragma once
// UTF-8 reading for the labels: one code point at a time, with the byte where it starts, so
// a caller can count bytes (a cut must fall between characters). A byte that does not start
// a well-formed sequence (a stray continuation byte, an overlong or cut-off sequence, a
// surrogate, a value above U+10FFFF) reads as U+FFFD and takes one byte.
#include <cstddef>
#include <string>

namespace e2d {

constexpr char32_t kReplacementChar = 0xFFFD;

// Reads the code point at `*pos` of `text` (`length` bytes) and moves `*pos` past it; false
// at the end.
bool utf8Next(const char* text, size_t length, size_t* pos, char32_t* codePoint);

std::u32string utf8ToUtf32(const std::string& text);

}  // namespace e2d
