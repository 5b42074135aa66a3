/*
 * Packs glyph bitmaps into shared texture pages and keeps the finished atlases in a process-wide
 * cache. Preparing a text renders each character not seen before, copies its coverage into the
 * last page's pixel buffer and records where it lies; the changed rows go to the textures in one
 * pass at the end. Layout and drawing then only look definitions up, so a text must be prepared
 * before its letters are read. The cache holds one reference per atlas and hands out the same
 * object for the same file and sizes.
 */
#include "platform/engine2d/fonts/FontAtlas.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/fonts/FontFreeType.h"
#include "platform/engine2d/textures/UiTexture2D.h"

namespace e2d {

namespace {
// Empty texels between bitmaps: sampling at a bitmap's edge never reads its neighbour.
const int kPadding = 2;
}  // namespace

FontAtlas::FontAtlas(FontFreeType* font, float fontSize) : m_font(font), m_fontSize(fontSize) {
    if (m_font) m_font->retain();
}

FontAtlas::~FontAtlas() {
    // Pages hold their texture as a plain pointer with one reference, which is given back here
    // because Page has no destructor.
    for (Page& p : m_pages)
        if (p.texture) p.texture->release();
    if (m_font) m_font->release();
}

UiTexture2D* FontAtlas::getTexture(int page) const {
    if (page < 0 || page >= getPageCount()) return nullptr;
    return m_pages[static_cast<size_t>(page)].texture;
}

int FontAtlas::getLineHeight() const { return m_font ? m_font->getLineHeight() : 0; }
int FontAtlas::getAscender() const { return m_font ? m_font->getAscender() : 0; }
int FontAtlas::getAdvance(char32_t c) const { return m_font ? m_font->getAdvance(c) : 0; }

bool FontAtlas::addPage() {
    Page page;
    page.pixels.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
    page.texture = new UiTexture2D();
    if (!page.texture->initWithData(page.pixels.data(), static_cast<ssize_t>(page.pixels.size()),
                                    UiTexture2D::PixelFormat::A8, kPageSize, kPageSize,
                                    Size(static_cast<float>(kPageSize), static_cast<float>(kPageSize)))) {
        page.texture->release();
        log("FontAtlas: no page texture for \"%s\"", m_font ? m_font->getFontName().c_str() : "");
        return false;
    }
    m_pages.push_back(std::move(page));
    // A new page starts with an empty shelf at its top left. The earlier pages are not filled any
    // further, whatever room they have left.
    m_penX = m_penY = m_shelfHeight = 0;
    return true;
}

void FontAtlas::flushPages() {
    for (Page& p : m_pages) {
        // The dirty rows are a half-open range; top at or below bottom means nothing changed since
        // the last upload.
        if (p.dirtyTop >= p.dirtyBottom) continue;
        // Whole rows are sent, even for one narrow glyph, because the pixel buffer is laid out in
        // rows of kPageSize bytes and the upload takes them as one block.
        p.texture->updateWithData(p.pixels.data() + static_cast<size_t>(p.dirtyTop) * kPageSize, 0, p.dirtyTop,
                                  kPageSize, p.dirtyBottom - p.dirtyTop);
        p.dirtyTop = kPageSize;
        p.dirtyBottom = 0;
    }
}

bool FontAtlas::prepareLetterDefinitions(const std::u32string& text) {
    if (!m_font) return false;
    bool ok = true;
    FontFreeType::Glyph glyph;
    for (char32_t c : text) {
        if (findLetterDefinition(c)) continue;
        // The definition is stored before rendering, so a character that cannot be drawn keeps an
        // invalid one and is not rendered again on the next call.
        FontLetterDefinition& def = addDefinition(c);
        if (c == U'\n' || !m_font->renderGlyph(c, &glyph)) continue;  // invalid: draws nothing
        def.xAdvance = static_cast<float>(glyph.advance);
        def.offsetX = static_cast<float>(glyph.left);
        def.offsetY = static_cast<float>(glyph.top);
        def.width = static_cast<float>(glyph.width);
        def.height = static_cast<float>(glyph.rows);
        // Checked before any shelf or page is touched: a bitmap that does not fit an empty page
        // with its padding would not fit a new one either.
        if (glyph.width + kPadding > kPageSize || glyph.rows + kPadding > kPageSize) {
            log("FontAtlas: the glyph of U+%04X is larger than a page", static_cast<unsigned>(c));
            continue;
        }
        if (glyph.width == 0 || glyph.rows == 0) {  // a blank: room, no texels
            def.validDefinition = true;
            def.textureID = m_pages.empty() ? 0 : getPageCount() - 1;
            continue;
        }
        // Glyphs fill a shelf from left to right. With a width of 20 and padding of 2, a pen at
        // 490 still fits (490 + 22 = 512), while a pen at 491 starts the next shelf, below the
        // tallest glyph of this one.
        if (m_pages.empty() || m_penX + glyph.width + kPadding > kPageSize) {
            if (!m_pages.empty()) {  // next shelf
                m_penX = 0;
                m_penY += m_shelfHeight;
                m_shelfHeight = 0;
            }
        }
        // This comes after the shelf step because that step may have moved the pen down. It also
        // catches a glyph that fits the shelf in width but is too tall for the rows left in the
        // page.
        if (m_pages.empty() || m_penY + glyph.rows + kPadding > kPageSize) {
            if (!addPage()) {
                ok = false;
                continue;
            }
        }
        Page& page = m_pages.back();
        for (int y = 0; y < glyph.rows; ++y)
            std::copy_n(glyph.coverage.data() + static_cast<size_t>(y) * glyph.width, glyph.width,
                        page.pixels.data() + static_cast<size_t>(m_penY + y) * kPageSize + m_penX);
        // Widens the range to cover this glyph, so several glyphs placed in one call share a
        // single upload per page.
        page.dirtyTop = std::min(page.dirtyTop, m_penY);
        page.dirtyBottom = std::max(page.dirtyBottom, m_penY + glyph.rows);
        def.U = static_cast<float>(m_penX);
        def.V = static_cast<float>(m_penY);
        def.textureID = getPageCount() - 1;
        def.validDefinition = true;
        m_penX += glyph.width + kPadding;
        // Padding is part of the shelf height, which keeps the gap between one shelf and the next.
        m_shelfHeight = std::max(m_shelfHeight, glyph.rows + kPadding);
    }
    flushPages();
    return ok;
}

FontLetterDefinition& FontAtlas::addDefinition(char32_t c) {
    FontLetterDefinition& def = m_letters[c];
    // The pointer into the map stays good because unordered_map does not move its elements on a
    // rehash; erasing an entry would leave it dangling.
    if (c < kDirectChars) m_direct[c] = &def;
    return def;
}

const FontLetterDefinition* FontAtlas::findOtherDefinition(char32_t c) const {
    auto it = m_letters.find(c);
    return it == m_letters.end() ? nullptr : &it->second;
}

bool FontAtlas::getLetterDefinitionForChar(char32_t c, FontLetterDefinition* out) const {
    const FontLetterDefinition* def = findLetterDefinition(c);
    if (!def) return false;
    *out = *def;
    return true;
}

// ---- the cache ---------------------------------------------------------------------------

namespace {

struct AtlasKey {
    std::string file;
    float fontSize, pixelSize;
    // Orders by file, then label size, then pixel size, so one file at the same label size but
    // another pixel size gets its own atlas.
    bool operator<(const AtlasKey& o) const {
        if (file != o.file) return file < o.file;
        if (fontSize != o.fontSize) return fontSize < o.fontSize;
        return pixelSize < o.pixelSize;
    }
};

std::map<AtlasKey, FontAtlas*>& atlases() {
    // Allocated once and not deleted, so the map can still be used while other static objects are
    // destroyed at exit.
    static auto* m = new std::map<AtlasKey, FontAtlas*>();
    return *m;
}

std::set<std::string>& failedFiles() {
    static auto* s = new std::set<std::string>();
    return *s;
}

}  // namespace

FontAtlas* FontAtlasCache::getFontAtlasTTF(const std::string& fontFile, float fontSize, float pixelSize) {
    const AtlasKey key{fontFile, fontSize, pixelSize};
    auto it = atlases().find(key);
    if (it != atlases().end()) return it->second;
    if (failedFiles().count(fontFile)) return nullptr;
    FontFreeType* font = FontFreeType::create(fontFile, pixelSize);
    if (!font) {
        failedFiles().insert(fontFile);
        return nullptr;
    }
    // The atlas retains the autoreleased font, which keeps it alive after the pool drains. The
    // reference from new becomes the cache's own.
    FontAtlas* atlas = new FontAtlas(font, fontSize);
    atlases()[key] = atlas;
    return atlas;
}

void FontAtlasCache::purgeCachedData() {
    for (auto& entry : atlases()) entry.second->release();
    atlases().clear();
    failedFiles().clear();
}

void FontAtlasCache::removeUnusedFontAtlases() {
    for (auto it = atlases().begin(); it != atlases().end();) {
        // A count of 1 means only the cache's reference is left. erase returns the following
        // element, so the loop goes on without using a removed iterator.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = atlases().erase(it);
        } else {
            ++it;
        }
    }
}

size_t FontAtlasCache::getCachedCount() { return atlases().size(); }

}  // namespace e2d
