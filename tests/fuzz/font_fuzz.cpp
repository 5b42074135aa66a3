// The labels' font reading on arbitrary bytes: a font file through FreeType (its glyphs'
// presence, advances and bitmaps, and a font atlas packing them into its pages), and the
// same bytes as a label's UTF-8 text. The first byte picks the pixel size and the modes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Data.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/fonts/FontAtlas.h"
#include "platform/engine2d/fonts/FontFreeType.h"
#include "platform/engine2d/fonts/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (android::setLogEcho(false), true);
    (void)quiet;
    if (size < 1) return 0;
    const uint8_t modes = data[0];
    ++data;
    --size;

    // As text: every byte sequence decodes, one character per well-formed sequence or byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::u32string chars = e2d::utf8ToUtf32(text);
    if (chars.size() > size) __builtin_trap();

    // As a font file, at a size from 1 to 64 pixels.
    e2d::Data bytes;
    bytes.copy(data, size);
    const float pixelSize = static_cast<float>(1 + (modes & 63));
    e2d::FontFreeType* font = e2d::FontFreeType::createWithData("fuzz", bytes, pixelSize);
    if (font) {
        font->retain();
        const char32_t probes[] = {U'A', U'g', U' ', U'\u00e9', U'\u4e2d', 0xFFFD, 0x10FFFF, 0};
        e2d::FontFreeType::Glyph glyph;
        for (char32_t c : probes) {
            font->hasGlyph(c);
            font->getAdvance(c);
            if (font->renderGlyph(c, &glyph) &&
                glyph.coverage.size() != static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.rows))
                __builtin_trap();
        }
        if (modes & 64) {
            e2d::FontAtlas* atlas = new e2d::FontAtlas(font, pixelSize);
            atlas->prepareLetterDefinitions(U"Ag \u00e9\u4e2d" + chars.substr(0, 64));
            atlas->release();
        }
        font->release();
    }
    e2d::AutoreleasePool::getInstance()->clear();
    return 0;
}
