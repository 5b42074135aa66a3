#pragma once
// The glyphs of one font at one size, rasterised on demand into pages of 512 x 512 alpha
// texels (2D textures of format A8) that the labels draw from. Each character gets a letter
// definition once: where its bitmap lies in which page, its offsets from the pen and its
// advance; a character the font has no glyph for gets an invalid definition (it draws nothing
// and takes no room). A page's texture is uploaded once per preparation, for the rows that
// changed. Main thread only.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine2d/base/Ref.h"

class UiTexture2D;

namespace e2d {

class FontFreeType;

struct FontLetterDefinition {
    float U = 0.0f, V = 0.0f;          // top-left texel of the bitmap in its page
    float width = 0.0f, height = 0.0f;  // bitmap size in texels
    float offsetX = 0.0f;               // pen to the bitmap's left edge
    float offsetY = 0.0f;               // baseline up to the bitmap's top edge
    int textureID = 0;                  // page
    float xAdvance = 0.0f;
    bool validDefinition = false;
};

class FontAtlas : public Ref {
public:
    static constexpr int kPageSize = 512;

    // Retains the font. `fontSize` is the size labels ask for (the font's pixel size may be
    // larger, see the label).
    FontAtlas(FontFreeType* font, float fontSize);
    ~FontAtlas() override;

    // Gives every character of `text` a definition; false when a page could not be made.
    bool prepareLetterDefinitions(const std::u32string& text);
    // The definition of a prepared character; false when it was never prepared.
    bool getLetterDefinitionForChar(char32_t c, FontLetterDefinition* out) const;
    const FontLetterDefinition* findLetterDefinition(char32_t c) const {
        if (c < kDirectChars) return m_direct[c];
        return findOtherDefinition(c);
    }

    int getPageCount() const { return static_cast<int>(m_pages.size()); }
    UiTexture2D* getTexture(int page) const;
    float getFontSize() const { return m_fontSize; }
    int getLineHeight() const;
    int getAscender() const;
    // The pen advance of `c` from the font (no rasterising); 0 without a glyph.
    int getAdvance(char32_t c) const;

private:
    // The definitions of the first characters are also reached without hashing: texts are
    // mostly of them and every layout looks each character up.
    static constexpr char32_t kDirectChars = 256;
    const FontLetterDefinition* findOtherDefinition(char32_t c) const;
    FontLetterDefinition& addDefinition(char32_t c);

    struct Page {
        UiTexture2D* texture = nullptr;
        std::vector<unsigned char> pixels;  // kPageSize x kPageSize, top row first
        int dirtyTop = kPageSize, dirtyBottom = 0;
    };
    bool addPage();
    void flushPages();

    FontFreeType* m_font;
    float m_fontSize;
    // Node-based: a definition stays where it is when others are added.
    std::unordered_map<char32_t, FontLetterDefinition> m_letters;
    const FontLetterDefinition* m_direct[kDirectChars] = {};
    std::vector<Page> m_pages;
    // The shelf being filled in the last page.
    int m_penX = 0, m_penY = 0, m_shelfHeight = 0;
};

// Font atlases by font file and size, shared by every label. A font file that cannot be had is
// remembered (with its one log line) so asking again costs nothing. Main thread only.
class FontAtlasCache {
public:
    // Autoreleased-free: the cache keeps a reference; retain what you keep. Null when the
    // font cannot be had.
    static FontAtlas* getFontAtlasTTF(const std::string& fontFile, float fontSize, float pixelSize);
    // Drops the cache's references (atlases in use live on) and the remembered failures.
    static void purgeCachedData();
    // Frees the atlases no label holds any more (the director's purge of cached data).
    static void removeUnusedFontAtlases();
    static size_t getCachedCount();
};

}  // namespace e2d
