#pragma once
// How much of a rich label's text run one laid-out label takes: the layout copies a line's
// chunk into a 1024-byte buffer, so a chunk holds at most 1023 bytes, and a cut there must
// not split a UTF-8 character (the label would show a broken glyph at the end of one line
// and another at the start of the next).
#include <cstddef>

static constexpr std::size_t kUiRichTextChunkMax = 1023;

// The bytes of `text` that one chunk takes when `fit` of them fit on the line: `fit` up to
// 1023; above that 1023, less the first bytes of a UTF-8 character that the cut would split
// (so 1020 to 1023). Bytes that are not well-formed UTF-8 are cut where they fall.
std::size_t UiRichTextChunkLength(const char* text, std::size_t fit);
