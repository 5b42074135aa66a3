/*
 * Loads a font through FreeType and turns characters into advances and grey bitmaps in whole
 * pixels. Each font has its own FreeType library and face, while the bytes of a file are shared
 * between its sizes through a table of weak pointers. Loading sets the size and line metrics once;
 * later calls look up a glyph index and load that glyph into the face's single slot, so a result
 * must be copied out before the next load.
 */
#include "platform/engine2d/fonts/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <map>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/files/FileUtils.h"

namespace e2d {

struct FontFreeType::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace {

// 26.6 fixed point to whole pixels, rounded.
int toPixels(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

// The bytes of the font files some font still uses, by name.
std::map<std::string, std::weak_ptr<const Data>>& fileBytes() {
    static auto* m = new std::map<std::string, std::weak_ptr<const Data>>();
    return *m;
}

}  // namespace

FontFreeType* FontFreeType::create(const std::string& fontFile, float pixelSize) {
    // The lookup adds an empty entry for a new name. lock gives null for that and for bytes whose
    // last font is gone, and both lead to a fresh read.
    std::shared_ptr<const Data> bytes = fileBytes()[fontFile].lock();
    if (!bytes) {
        Data data = FileUtils::getInstance()->getDataFromFile(fontFile);
        if (data.isNull()) {
            log("FontFreeType: cannot read the font file \"%s\"", fontFile.c_str());
            fileBytes().erase(fontFile);
            return nullptr;
        }
        bytes = std::make_shared<const Data>(std::move(data));
        // Only a weak pointer is kept here, so the bytes are freed with the last font that holds
        // them.
        fileBytes()[fontFile] = bytes;
    }
    FontFreeType* font = new FontFreeType();
    if (!font->load(fontFile, bytes, pixelSize)) {
        font->release();
        return nullptr;
    }
    font->autorelease();
    return font;
}

FontFreeType* FontFreeType::createWithData(const std::string& name, Data data, float pixelSize) {
    FontFreeType* font = new FontFreeType();
    // These bytes are not entered in the shared table, so a file of the same name is still read on
    // its own.
    if (!font->load(name, std::make_shared<const Data>(std::move(data)), pixelSize)) {
        font->release();
        return nullptr;
    }
    font->autorelease();
    return font;
}

bool FontFreeType::load(const std::string& name, std::shared_ptr<const Data> data, float pixelSize) {
    m_name = name;
    m_pixelSize = pixelSize;
    // Written as a negated comparison so that NaN is refused too.
    if (!(pixelSize > 0.0f) || pixelSize > 4096.0f) {
        log("FontFreeType: size %g of \"%s\" is not usable", pixelSize, name.c_str());
        return false;
    }
    // FreeType does not copy a memory font, so the bytes must stay in place for as long as the
    // face exists; the member holds them.
    m_data = std::move(data);
    m_face = new Face();
    FT_Error error = FT_Init_FreeType(&m_face->library);
    if (error) {
        log("FontFreeType: FreeType does not start (error %d)", error);
        return false;
    }
    error = FT_New_Memory_Face(m_face->library, m_data->getBytes(), static_cast<FT_Long>(m_data->getSize()), 0,
                               &m_face->face);
    if (error) {
        log("FontFreeType: \"%s\" is no font FreeType can read (error %d)", name.c_str(), error);
        m_face->face = nullptr;
        return false;
    }
    // Unicode lookups; a face without a Unicode map keeps the one it has.
    FT_Select_Charmap(m_face->face, FT_ENCODING_UNICODE);
    // At 72 dpi one point is one pixel, so the size is passed as pixels in 26.6 form: 12.5 becomes
    // 800. The zero width means the same as the height.
    error = FT_Set_Char_Size(m_face->face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0f)), 72, 72);
    if (error) {
        log("FontFreeType: \"%s\" cannot be set to %g pixels (error %d)", name.c_str(), pixelSize, error);
        return false;
    }
    const FT_Size_Metrics& metrics = m_face->face->size->metrics;
    m_ascender = toPixels(metrics.ascender);
    m_descender = toPixels(metrics.descender);
    m_lineHeight = toPixels(metrics.height);
    // For a face that reports no line height: an ascender of 12 and a descender of -4 give 16.
    if (m_lineHeight <= 0) m_lineHeight = m_ascender - m_descender;
    return true;
}

FontFreeType::~FontFreeType() {
    if (m_face) {
        // The face goes before the library that owns it. m_data is destroyed only after this body,
        // so the font bytes outlast the face. Both checks also serve a load that stopped halfway.
        if (m_face->face) FT_Done_Face(m_face->face);
        if (m_face->library) FT_Done_FreeType(m_face->library);
        delete m_face;
    }
}

bool FontFreeType::hasGlyph(char32_t c) const {
    // FreeType gives index 0 for a character the face does not map.
    return m_face && m_face->face && FT_Get_Char_Index(m_face->face, c) != 0;
}

int FontFreeType::getAdvance(char32_t c) const {
    if (!hasGlyph(c)) return 0;
    const FT_UInt index = FT_Get_Char_Index(m_face->face, c);
    if (FT_Load_Glyph(m_face->face, index, FT_LOAD_DEFAULT) != 0) return 0;
    return toPixels(m_face->face->glyph->advance.x);
}

bool FontFreeType::renderGlyph(char32_t c, Glyph* out) const {
    if (!hasGlyph(c)) return false;
    const FT_UInt index = FT_Get_Char_Index(m_face->face, c);
    if (FT_Load_Glyph(m_face->face, index, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = m_face->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only one-byte grey pixels match the copy below. An empty bitmap passes whatever its mode, so
    // a space still delivers its advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0 && bitmap.rows > 0) return false;
    out->width = static_cast<int>(bitmap.width);
    out->rows = static_cast<int>(bitmap.rows);
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->advance = toPixels(slot->advance.x);
    out->coverage.assign(static_cast<size_t>(out->width) * out->rows, 0);
    for (int y = 0; y < out->rows; ++y) {
        // Rows are pitch bytes apart in FreeType's buffer, which can be more than the width, so
        // they are copied one by one into a tightly packed block.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::memcpy(out->coverage.data() + static_cast<size_t>(y) * out->width, row, static_cast<size_t>(out->width));
    }
    return true;
}

}  // namespace e2d
