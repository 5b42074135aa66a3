#pragma once
// The 2D engine's Base64 coder: the standard alphabet (A-Z a-z 0-9 + /) with '=' padding.
#include <cstddef>
#include <string>

namespace e2d {

std::string base64Encode(const unsigned char* bytes, std::size_t length);

// Decodes a padded text into a new heap block (released with free; one spare byte is
// allocated so an empty result is still a block). Null when the text is not valid Base64:
// a length that is not a multiple of 4, a character outside the alphabet, or padding
// anywhere but at the end.
unsigned char* base64Decode(const char* text, std::size_t length, std::size_t* decodedLength);

}  // namespace e2d
