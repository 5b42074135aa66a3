#include "ui/richlabel/UiRichTextChunk.h"

std::size_t UiRichTextChunkLength(const char* text, std::size_t fit) {
    if (fit <= kUiRichTextChunkMax) return fit;
    const std::size_t cut = kUiRichTextChunkMax;
    const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if ((byte(cut) & 0xC0) != 0x80) return cut;  // the cut falls before a character
    // Back to the first byte of the character the cut is in (at most three bytes back).
    std::size_t lead = cut;
    while (lead > cut - 3 && (byte(lead) & 0xC0) == 0x80) --lead;
    const unsigned char b = byte(lead);
    std::size_t length = 0;  // of the character that starts at `lead`; 0 when none does
    if (b >= 0xC0 && b <= 0xDF) length = 2;
    else if (b >= 0xE0 && b <= 0xEF) length = 3;
    else if (b >= 0xF0 && b <= 0xF7) length = 4;
    return length && lead + length > cut ? lead : cut;
}
