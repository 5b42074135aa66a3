#pragma once
// One font file at one pixel size, through FreeType: which characters it has, their hinted
// advances, their grey coverage bitmaps and the line metrics. The file is read whole through
// the 2D file utilities (a name of the application package, or a disk path) and kept while a
// face of it lives: the fonts of one file at several sizes share its bytes. A file that cannot
// be read, or that FreeType refuses, gives no font and a log line. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine2d/base/Data.h"
#include "platform/engine2d/base/Ref.h"

namespace e2d {

class FontFreeType : public Ref {
public:
    // Autoreleased; null (logged) when the font cannot be had. `pixelSize` above 0.
    static FontFreeType* create(const std::string& fontFile, float pixelSize);
    // The same from bytes the caller hands over (kept by the font).
    static FontFreeType* createWithData(const std::string& name, Data data, float pixelSize);

    struct Glyph {
        int width = 0, rows = 0;  // bitmap size in pixels
        int left = 0, top = 0;    // from the pen to the bitmap's left column, from the baseline up to its top row
        int advance = 0;          // pixels the pen moves on
        std::vector<uint8_t> coverage;  // rows * width bytes, top row first
    };

    bool hasGlyph(char32_t c) const;
    // The pen advance of `c` in whole pixels; 0 when the font has no glyph for it.
    int getAdvance(char32_t c) const;
    // False when the font has no glyph for `c` or it cannot be rendered.
    bool renderGlyph(char32_t c, Glyph* out) const;

    const std::string& getFontName() const { return m_name; }
    float getPixelSize() const { return m_pixelSize; }
    int getLineHeight() const { return m_lineHeight; }
    int getAscender() const { return m_ascender; }

protected:
    FontFreeType() = default;
    ~FontFreeType() override;

private:
    bool load(const std::string& name, std::shared_ptr<const Data> data, float pixelSize);

    struct Face;
    Face* m_face = nullptr;
    std::shared_ptr<const Data> m_data;
    std::string m_name;
    float m_pixelSize = 0.0f;
    int m_lineHeight = 0;
    int m_ascender = 0;
    int m_descender = 0;
};

}  // namespace e2d
