#pragma once
// The tests' own look at a font file, straight through FreeType: advances and coverage
// bitmaps at a pixel size, and whether a character has a glyph. What the labels are checked
// against. The fonts are Debian's, linked into the build folder's "test-fonts/".
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

namespace testfont {

#ifdef ZV_BINARY_DIR
inline std::string fontPath(const char* file) { return std::string(ZV_BINARY_DIR) + "/test-fonts/" + file; }
#endif

struct Bitmap {
    int width = 0, rows = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> coverage;  // top row first
    int at(int x, int y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

class Probe {
public:
    Probe(const std::string& path, float pixelSize) {
        if (FT_Init_FreeType(&m_library) != 0) return;
        if (FT_New_Face(m_library, path.c_str(), 0, &m_face) != 0) {
            m_face = nullptr;
            return;
        }
        FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(pixelSize * 64.0f + 0.5f), 72, 72);
    }
    ~Probe() {
        if (m_face) FT_Done_Face(m_face);
        if (m_library) FT_Done_FreeType(m_library);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool ok() const { return m_face != nullptr; }
    bool has(char32_t c) const { return FT_Get_Char_Index(m_face, c) != 0; }
    int advance(char32_t c) const {
        if (!has(c) || FT_Load_Char(m_face, c, FT_LOAD_DEFAULT) != 0) return 0;
        return static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
    }
    Bitmap render(char32_t c) const {
        Bitmap b;
        if (FT_Load_Char(m_face, c, FT_LOAD_RENDER) != 0) return b;
        const FT_Bitmap& bm = m_face->glyph->bitmap;
        b.width = static_cast<int>(bm.width);
        b.rows = static_cast<int>(bm.rows);
        b.left = m_face->glyph->bitmap_left;
        b.top = m_face->glyph->bitmap_top;
        b.advance = static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
        for (int y = 0; y < b.rows; ++y)
            for (int x = 0; x < b.width; ++x) b.coverage.push_back(bm.buffer[y * bm.pitch + x]);
        return b;
    }
    int ascender() const { return static_cast<int>((m_face->size->metrics.ascender + 32) >> 6); }
    int lineHeight() const { return static_cast<int>((m_face->size->metrics.height + 32) >> 6); }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

}  // namespace testfont
