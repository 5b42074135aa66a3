/*
 * Turns UTF-8 text into textured quads, one list per page of the font atlas, and submits them to
 * the renderer. Setters mostly only mark state as dirty; the layout runs on the next visit or when
 * a size or line count is asked for. updateContent picks the font atlas and layoutLetters breaks
 * the text into lines, places the glyphs in pixels and stores quads in points. updateShadowQuads
 * then copies those glyph quads for an outline or shadow, so it has to follow the layout. A change
 * of colour rewrites the existing quads without a new layout.
 */
#include "platform/engine2d/nodes/Label.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/fonts/FontAtlas.h"
#include "platform/engine2d/fonts/Utf8.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/engine2d/renderer/Renderer.h"
#include "platform/engine2d/textures/TextureAtlas.h"
#include "platform/engine2d/textures/UiTexture2D.h"

namespace e2d {

namespace {

TTFConfig makeDefaultAtlasFont() {
    TTFConfig c;
    c.fontFilePath = Label::kDefaultFontFile;
    c.fontSize = 20.0f;
    return c;
}

TTFConfig& defaultAtlasFont() {
    // Allocated once and never deleted, so the reference stays valid even while other statics are
    // destroyed at exit.
    static TTFConfig* c = new TTFConfig(makeDefaultAtlasFont());
    return *c;
}

float contentScaleFactor() { return Director::getInstance()->getContentScaleFactor(); }

// Fonts from 24 / content scale factor up to 24 are rasterised as a size of 24.
float renderSize(float fontSize, float scale) {
    // With a scale of 2, sizes 12 to 24 all become 24, while 10 and 30 stay as they are. With a
    // scale of 1 only 24 itself meets the condition.
    return (24.0f / scale <= fontSize && fontSize <= 24.0f) ? 24.0f : fontSize;
}

FontAtlas* atlasFor(float fontSize) {
    const float scale = contentScaleFactor();
    // Layout and getFitText both get their atlas here, so measured and drawn text use the same
    // glyph advances. The last argument is the raster size in pixels: size 12 at scale 2 asks for
    // 48.
    return FontAtlasCache::getFontAtlasTTF(defaultAtlasFont().fontFilePath, fontSize,
                                           renderSize(fontSize, scale) * scale);
}

bool isBlank(char32_t c) { return c == U' '; }

// The outline's eight directions.
const float kOutlineOffsets[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

}  // namespace

float Label::pixelsPerPoint(float fontSize) {
    const float scale = contentScaleFactor();
    // Size 12 at scale 2 gives 24 * 2 / 12 = 4 pixels a point, size 10 gives 2. The size is a
    // divisor and must not be 0; updateContent checks its range before the layout gets here.
    return renderSize(fontSize, scale) * scale / fontSize;
}

// Changes the file for atlases taken from now on. A label that already holds an atlas for its size
// keeps it, because updateContent compares only the size.
void Label::setDefaultAtlasFont(const std::string& fontFile) { defaultAtlasFont().fontFilePath = fontFile; }

const TTFConfig& Label::getDefaultAtlasFont() { return defaultAtlasFont(); }

// ---- creation ------------------------------------------------------------------------------

Label::Label() {
    m_GUIType = GUI_TYPE_LABEL;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();
}

Label::~Label() {
    clearQuads();
    // Balances the retain that layoutLetters takes on each atlas it adds to these lists.
    for (TextureAtlas* a : m_batchNodes) a->release();
    for (TextureAtlas* a : m_shadowNodes) a->release();
    if (m_fontAtlas) m_fontAtlas->release();
}

Label* Label::create() {
    Label* label = new Label();
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = new Label();
    label->m_systemFontLabel = true;
    label->m_systemFontName = font;
    label->m_systemFontSize = fontSize;
    label->m_dimensions = dimensions;
    label->m_hAlignment = hAlignment;
    label->m_vAlignment = vAlignment;
    // Only decodes the text and marks the content dirty; no font is touched until the first
    // layout.
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createWithSystemFont(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
}

void Label::reset() {
    m_ttfConfig = TTFConfig();
    m_ttfConfig.fontFilePath.clear();
    m_systemFontSize = 18.0f;
    // With no atlas held, the next updateContent takes one whatever m_atlasFontSize still says.
    // Text, alignment and effects are left alone.
    setAtlas(nullptr);
    m_contentDirty = true;
}

void Label::setAtlas(FontAtlas* atlas) {
    if (atlas == m_fontAtlas) return;
    // The new atlas is retained before the old one is released, so the label holds a reference
    // throughout the swap. Null simply drops the current one.
    if (atlas) atlas->retain();
    if (m_fontAtlas) m_fontAtlas->release();
    m_fontAtlas = atlas;
}

// ---- properties ----------------------------------------------------------------------------

void Label::setString(const std::string& text) {
    // An unchanged text costs nothing. A text that decoded to no characters is not treated as
    // unchanged and marks the content dirty again.
    if (text == m_text && !m_utf32Text.empty()) return;
    m_text = text;
    m_utf32Text = utf8ToUtf32(text);
    m_contentDirty = true;
}

void Label::setSystemFontName(const std::string& name) {
    if (name == m_systemFontName) return;
    m_systemFontName = name;
    // Handled in visit, which turns this flag into a content change.
    m_fontDirty = true;
}

void Label::setSystemFontSize(float size) {
    if (size == m_systemFontSize) return;
    m_systemFontSize = size;
    m_fontDirty = true;
}

void Label::setDimensions(float width, float height) {
    if (width == m_dimensions.width && height == m_dimensions.height) return;
    m_dimensions = Size(width, height);
    m_contentDirty = true;
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == m_hAlignment && vAlignment == m_vAlignment) return;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    m_contentDirty = true;
}

void Label::setTextColor(const Color4B& color) {
    m_textColor = color;
    // Glyph positions do not depend on colour, so the quads are recoloured in place and no layout
    // is needed.
    updateColor();
}

void Label::setOpacityModifyRGB(bool modify) {
    if (modify == m_opacityModifyRGB) return;
    m_opacityModifyRGB = modify;
    updateColor();
}

int Label::getStringNumLines() {
    if (m_contentDirty) updateContent();
    return m_numLines;
}

const Size& Label::getContentSize() const {
    // The size is a result of the layout, which is done late, hence the cast in a const getter.
    // For a font size outside the accepted range nothing is laid out and the previous size is
    // returned.
    if (m_contentDirty) const_cast<Label*>(this)->updateContent();
    return m_contentSize;
}

// ---- effects -------------------------------------------------------------------------------

void Label::enableOutline(const Color4B& color, int size) {
    m_currentEffect = LabelEffect::OUTLINE;
    // A size of 0 is stored as given and draws no copies, since shadowCopies asks for at least 1.
    m_outlineSize = size == -1 ? 1 : size;
    if (color != Color4B::BLACK) m_outlineColor = Color3B(color.r, color.g, color.b);
    // Both flags are needed: the first makes visit rebuild the copies, the second keeps
    // updateShadowQuads from only recolouring those of the previous effect.
    m_shadowDirty = m_shadowGeometryDirty = true;
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    (void)blurRadius;  // shadows are sharp copies
    m_currentEffect = LabelEffect::SHADOW;
    m_shadowEnabled = true;
    m_shadowOffset = offset;
    m_shadowBlurRadius = 0;
    if (color != Color4B::BLACK) {
        m_shadowColor = Color3B(color.r, color.g, color.b);
        m_shadowOpacity = color.a / 255.0f;
    }
    m_shadowDirty = m_shadowGeometryDirty = true;
}

void Label::enableGlow(const Color4B& color) {
    m_currentEffect = LabelEffect::GLOW;
    m_effectColor = color;
    m_shadowDirty = m_shadowGeometryDirty = true;
}

void Label::disableEffect() {
    m_currentEffect = LabelEffect::NORMAL;
    // The outline size is lost here, so setEffect(1) afterwards starts again at 1. Shadow offset,
    // colour and opacity survive, and setEffect(2) brings them back.
    m_outlineSize = -1;
    m_shadowEnabled = false;
    m_shadowDirty = m_shadowGeometryDirty = true;
}

void Label::setEffect(int effect) {
    switch (effect) {
        case 0: disableEffect(); break;
        // While the effect colour is opaque black, enableOutline keeps the outline colour already
        // stored.
        case 1: enableOutline(m_effectColor, m_outlineSize < 1 ? 1 : m_outlineSize); break;
        case 2:
            // Does not go through enableShadow, whose arguments would replace the stored offset.
            m_shadowEnabled = true;
            m_currentEffect = LabelEffect::SHADOW;
            m_shadowDirty = m_shadowGeometryDirty = true;
            break;
        case 3: enableGlow(m_effectColor); break;
        default: break;
    }
}

int Label::shadowCopies() const {
    // The current effect decides alone: m_shadowEnabled may still be true from an earlier shadow
    // while an outline is drawn, and no shadow copy is made then.
    if (m_currentEffect == LabelEffect::OUTLINE && m_outlineSize >= 1) return 8;
    if (m_currentEffect == LabelEffect::SHADOW && m_shadowEnabled) return 1;
    return 0;
}

// ---- layout --------------------------------------------------------------------------------

void Label::updateContent() {
    const float size = m_systemFontSize;
    // Written so that a NaN size is refused too. The content stays dirty, so a later call tries
    // again once the size is valid.
    if (!(size > 0.0f && size <= 128.0f)) return;
    if (!m_fontAtlas || m_atlasFontSize != size) {
        TTFConfig config = defaultAtlasFont();
        config.fontSize = size;
        m_ttfConfig = config;
        setAtlas(atlasFor(size));
        m_atlasFontSize = size;
    }
    // Counts line breaks only, so "a\nb" gives 2. layoutLetters replaces this with the count after
    // wrapping; without an atlas it stands.
    m_numLines = static_cast<int>(std::count(m_utf32Text.begin(), m_utf32Text.end(), U'\n')) + 1;
    if (!m_fontAtlas) {
        // Without an atlas nothing can be drawn, so old quads and letters are dropped and any text
        // at all counts as having missing glyphs. The content size is not touched.
        clearQuads();
        m_letters.clear();
        m_hasInvalidChar = !m_utf32Text.empty();
        if (!m_systemFontLabel) {
            const TTFConfig& d = defaultAtlasFont();
            m_fontDefinition.fontName = d.fontFilePath;
            m_fontDefinition.fontSize = size;
            m_fontDefinition.alignment = m_hAlignment;
            m_fontDefinition.vertAlignment = m_vAlignment;
            m_fontDefinition.dimensions = m_dimensions;
            m_fontDefinition.fontFillColor = Color3B::WHITE;
            m_fontDefinition.fontAlpha = 255;
            m_fontDefinition.shadowEnabled = false;
            m_fontDefinition.strokeEnabled = m_currentEffect == LabelEffect::OUTLINE && m_outlineSize > 0;
            if (m_fontDefinition.strokeEnabled) {
                m_fontDefinition.strokeColor = Color3B(m_effectColor.r, m_effectColor.g, m_effectColor.b);
                m_fontDefinition.strokeSize = static_cast<float>(m_outlineSize);
            }
        }
    } else {
        layoutLetters();
    }
    // Also cleared when no atlas was found, so visit does not retry the font on every frame but
    // waits for the next change.
    m_contentDirty = false;
}

void Label::clearQuads() {
    for (TextureAtlas* a : m_batchNodes) a->removeAllQuads();
    for (TextureAtlas* a : m_shadowNodes) a->removeAllQuads();
}

void Label::layoutLetters() {
    FontAtlas* atlas = m_fontAtlas;
    // Has to come before the lookups and the page count below, because glyphs are made as texts
    // need them.
    atlas->prepareLetterDefinitions(m_utf32Text);
    // Layout runs in raster pixels and multiplies by k on the way out. At 4 pixels a point k is
    // 0.25, and a width of 100 points wraps at 400 pixels.
    const float k = 1.0f / pixelsPerPoint(m_systemFontSize);  // points a pixel
    const float wrapWidth = m_dimensions.width > 0.0f ? m_dimensions.width / k : 0.0f;

    // Letters into lines (ranges of the text), in pixels.
    const int count = static_cast<int>(m_utf32Text.size());
    // One entry per character, line breaks and missing glyphs included, so an index into the text
    // is also an index into m_letters.
    m_letters.resize(static_cast<size_t>(count));
    m_lines.clear();
    m_hasInvalidChar = false;
    Line line;
    int lastBlank = -1;  // in the current line
    for (int i = 0; i < count; ++i) {
        const char32_t c = m_utf32Text[static_cast<size_t>(i)];
        Letter& letter = m_letters[static_cast<size_t>(i)];
        // The vector is reused between layouts, so the values of the previous text must be wiped.
        letter = Letter();
        letter.c = c;
        if (c == U'\n') {
            // The break belongs to neither line: this one ends before it and the next starts after
            // it.
            line.end = i;
            m_lines.push_back(line);
            line = Line{i + 1, i + 1, 0.0f};
            lastBlank = -1;
            continue;
        }
        const FontLetterDefinition* def = atlas->findLetterDefinition(c);
        letter.valid = def && def->validDefinition;
        // A character without a glyph keeps its place in the line's range but has no advance and
        // no definition, so it takes no room and draws nothing.
        if (!letter.valid) {
            m_hasInvalidChar = true;
            continue;
        }
        letter.def = def;
        letter.advance = def->xAdvance;
        // The width check lets a letter wider than the whole box stay alone on its line instead of
        // leaving an empty line before it. Example: wrap at 75, letters of 20, a blank of 10 and
        // the text "ab cd". At d the line is 70 wide and 90 would not fit, so the cut falls after
        // the blank, at index 3.
        if (wrapWidth > 0.0f && line.width > 0.0f && line.width + letter.advance > wrapWidth) {
            // Wrap after the line's last blank, or before this letter when it has none.
            const int cut = lastBlank >= 0 ? lastBlank + 1 : i;
            float kept = 0.0f;
            // The blank before the cut stays on the closed line and counts in its width, 50 in the
            // example.
            for (int j = line.first; j < cut; ++j) kept += m_letters[static_cast<size_t>(j)].advance;
            m_lines.push_back(Line{line.first, cut, kept});
            // Letters already passed beyond the cut move to the new line with their width: 70 - 50
            // = 20 for c, before d is added. The end is filled in when the line closes.
            line = Line{cut, cut, line.width - kept};
            lastBlank = -1;
        }
        if (isBlank(c)) lastBlank = i;
        line.width += letter.advance;
    }
    // The last line is always stored, so an empty text has one line of width 0 and a text ending
    // in a break has an empty last line.
    line.end = count;
    m_lines.push_back(line);
    m_numLines = static_cast<int>(m_lines.size());

    const float lineHeight = static_cast<float>(atlas->getLineHeight());
    const float ascender = static_cast<float>(atlas->getAscender());
    float maxWidth = 0.0f;
    for (const Line& l : m_lines) maxWidth = std::max(maxWidth, l.width);
    const float boxWidth = m_dimensions.width > 0.0f ? wrapWidth : maxWidth;
    const float textHeight = lineHeight * static_cast<float>(m_lines.size());
    const float boxHeight = m_dimensions.height > 0.0f ? m_dimensions.height / k : textHeight;
    float top = 0.0f;  // pixels from the box's top to the first line's top
    // Rounded to a whole pixel. Text taller than the box gives a negative start and sticks out
    // equally at both ends: a box of 40 with 60 of text starts at -10.
    if (m_vAlignment == TextVAlignment::CENTER) top = std::floor((boxHeight - textHeight) * 0.5f + 0.5f);
    if (m_vAlignment == TextVAlignment::BOTTOM) top = boxHeight - textHeight;

    // One glyph atlas (and one shadow atlas) per page the font atlas has.
    while (static_cast<int>(m_batchNodes.size()) < atlas->getPageCount()) {
        const int page = static_cast<int>(m_batchNodes.size());
        // Glyph and shadow atlases are added in pairs, so both lists have the same length and one
        // page index serves both.
        TextureAtlas* glyphs = TextureAtlas::createWithTexture(atlas->getTexture(page), 16);
        TextureAtlas* shadows = TextureAtlas::createWithTexture(atlas->getTexture(page), 16);
        glyphs->retain();
        shadows->retain();
        m_batchNodes.push_back(glyphs);
        m_shadowNodes.push_back(shadows);
    }
    for (size_t p = 0; p < m_batchNodes.size(); ++p) {
        // A label that moved to another atlas keeps its atlases but draws with the new pages.
        UiTexture2D* texture = atlas->getTexture(static_cast<int>(p));
        m_batchNodes[p]->setTexture(texture);
        m_shadowNodes[p]->setTexture(texture);
    }
    // Brings the totals to 0, so that the increase after the placement loop leaves exactly the new
    // count.
    clearQuads();
    // Room for every letter in each page's atlas: the quads are written in place.
    m_pageQuads.assign(m_batchNodes.size(), nullptr);
    m_pageCounts.assign(m_batchNodes.size(), 0);
    for (size_t p = 0; p < m_batchNodes.size(); ++p) {
        // Any one page may end up holding all the letters, so each gets room for the full count.
        // The quad pointer is fetched only after resizing, which can replace the storage.
        if (m_batchNodes[p]->getCapacity() < count) m_batchNodes[p]->resizeCapacity(count);
        m_pageQuads[p] = m_batchNodes[p]->getQuads();
    }

    const Color4B colour = displayColor();
    // Glyph rectangles are stored in page pixels; this factor turns them into texture coordinates
    // from 0 to 1.
    const float texel = 1.0f / FontAtlas::kPageSize;
    for (size_t l = 0; l < m_lines.size(); ++l) {
        const Line& ln = m_lines[l];
        float pen = 0.0f;
        if (m_hAlignment == TextHAlignment::CENTER) pen = std::floor((boxWidth - ln.width) * 0.5f + 0.5f);
        if (m_hAlignment == TextHAlignment::RIGHT) pen = boxWidth - ln.width;
        // With a line height of 50 and an ascender of 40, the second line's baseline lies 90
        // pixels below the start of the text.
        const float baseline = top + lineHeight * static_cast<float>(l) + ascender;  // from the box's top
        for (int i = ln.first; i < ln.end; ++i) {
            Letter& letter = m_letters[static_cast<size_t>(i)];
            const FontLetterDefinition* def = letter.def;
            if (!def) continue;
            // Glyphs without a picture, such as a blank, make no quad but still move the pen
            // below. The page check keeps the write inside the lists.
            if (def->width > 0.0f && def->height > 0.0f && def->textureID < static_cast<int>(m_batchNodes.size())) {
                const float x0 = (pen + def->offsetX) * k;
                const float x1 = x0 + def->width * k;
                // Pixels are measured down from the top of the box, node positions up from its
                // bottom, hence the subtraction. Box height 100, baseline 40, offset 30 and k 0.25
                // give (100 - 10) * 0.25 = 22.5 for the glyph's top.
                const float y1 = (boxHeight - (baseline - def->offsetY)) * k;
                const float y0 = y1 - def->height * k;
                const float u0 = def->U * texel, v0 = def->V * texel;
                const float u1 = (def->U + def->width) * texel, v1 = (def->V + def->height) * texel;
                const size_t page = static_cast<size_t>(def->textureID);
                letter.page = def->textureID;
                // Quads are numbered separately per page, in text order, and written straight into
                // the atlas storage.
                letter.quad = m_pageCounts[page]++;
                VertexQuad& q = m_pageQuads[page][letter.quad];
                q.tl.position = Vec3(x0, y1, 0.0f);
                q.bl.position = Vec3(x0, y0, 0.0f);
                q.tr.position = Vec3(x1, y1, 0.0f);
                q.br.position = Vec3(x1, y0, 0.0f);
                // v grows downwards in the page, so the top corners take the smaller value.
                q.tl.uv = {u0, v0};
                q.bl.uv = {u0, v1};
                q.tr.uv = {u1, v0};
                q.br.uv = {u1, v1};
                q.tl.colour = q.bl.colour = q.tr.colour = q.br.colour = colour;
            }
            pen += letter.advance;
        }
    }
    for (size_t p = 0; p < m_batchNodes.size(); ++p)
        if (m_pageCounts[p] > 0) m_batchNodes[p]->increaseTotalQuadsWith(m_pageCounts[p]);
    // Back to points: a box of 400 pixels at k 0.25 is 100 wide, the width that was asked for.
    Node::setContentSize(Size(boxWidth * k, boxHeight * k));
    // Copies made from the old glyph positions cannot be reused by recolouring.
    m_shadowGeometryDirty = true;
}

// ---- colours and shadows -----------------------------------------------------------------------

Color4B Label::displayColor() const {
    // Integer products, rounded down: a text channel of 200 under a node colour of 128 gives 25600
    // / 255 = 100.
    Color4B c(static_cast<uint8_t>(m_textColor.r * m_displayedColor.r / 255),
              static_cast<uint8_t>(m_textColor.g * m_displayedColor.g / 255),
              static_cast<uint8_t>(m_textColor.b * m_displayedColor.b / 255),
              static_cast<uint8_t>(m_textColor.a * m_displayedOpacity / 255));
    // Uses the alpha worked out above, node opacity included. White text at opacity 128 ends as
    // 128 in all four channels.
    if (m_opacityModifyRGB) {
        c.r = static_cast<uint8_t>(c.r * c.a / 255);
        c.g = static_cast<uint8_t>(c.g * c.a / 255);
        c.b = static_cast<uint8_t>(c.b * c.a / 255);
    }
    return c;
}

void Label::updateColor() {
    const Color4B c = displayColor();
    for (TextureAtlas* a : m_batchNodes) {
        VertexQuad* quads = a->getQuads();
        for (int i = 0; i < a->getTotalQuads(); ++i) quads[i].tl.colour = quads[i].bl.colour = quads[i].tr.colour =
            quads[i].br.colour = c;
    }
    // The copies depend on the displayed opacity too. The geometry flag is left alone, so
    // recolouring them can be enough.
    m_shadowDirty = true;
}

void Label::updateShadowQuads() {
    m_shadowDirty = false;
    const int copies = shadowCopies();
    if (copies == 0) {
        // Removes copies left by an effect that has been switched off. The geometry flag stays as
        // it is, so a later effect can still force a full build.
        for (TextureAtlas* a : m_shadowNodes) a->removeAllQuads();
        return;
    }
    Color4B colour;
    if (copies == 8) {
        // The alpha is the node's opacity alone; the alpha of the text colour plays no part in
        // outline or shadow.
        colour = Color4B(m_outlineColor.r, m_outlineColor.g, m_outlineColor.b, m_displayedOpacity);
    } else {
        colour = Color4B(m_shadowColor.r, m_shadowColor.g, m_shadowColor.b,
                         static_cast<uint8_t>(std::lround(m_displayedOpacity * std::min(1.0f, std::max(0.0f, m_shadowOpacity)))));
    }

    // Only the colours, when nothing else changed since the copies were made.
    if (!m_shadowGeometryDirty && m_batchNodes.size() == 1 &&
        m_shadowNodes[0]->getTotalQuads() == m_batchNodes[0]->getTotalQuads() * copies) {
        // Reached only with a single page and a matching count, for instance 80 copies for 10
        // glyphs with an outline.
        VertexQuad* quads = m_shadowNodes[0]->getQuads();
        for (int i = 0; i < m_shadowNodes[0]->getTotalQuads(); ++i)
            quads[i].tl.colour = quads[i].bl.colour = quads[i].tr.colour = quads[i].br.colour = colour;
        return;
    }

    float offsets[8][2];
    if (copies == 8) {
        // The offsets are added to quad positions, so they are in points: size 2 moves the copies
        // by 2 along one axis or both.
        const float s = static_cast<float>(m_outlineSize);
        for (int i = 0; i < 8; ++i) {
            offsets[i][0] = kOutlineOffsets[i][0] * s;
            offsets[i][1] = kOutlineOffsets[i][1] * s;
        }
    } else {
        offsets[0][0] = m_shadowOffset.width;
        offsets[0][1] = m_shadowOffset.height;
    }
    for (size_t p = 0; p < m_batchNodes.size(); ++p) {
        TextureAtlas* glyphs = m_batchNodes[p];
        TextureAtlas* shadows = m_shadowNodes[p];
        shadows->removeAllQuads();
        const int count = glyphs->getTotalQuads();
        if (count == 0) continue;
        // Room for the whole set at once, and never less than the atlas already has.
        shadows->resizeCapacity(std::max(shadows->getCapacity(), count * copies));
        const VertexQuad* source = static_cast<const TextureAtlas*>(glyphs)->getQuads();
        for (int c = 0; c < copies; ++c) {
            for (int i = 0; i < count; ++i) {
                // Works on a copy, so the glyph quad keeps its position and colour. The texture
                // coordinates carry over unchanged.
                VertexQuad q = source[i];
                for (Vertex2D* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
                    v->position.x += offsets[c][0];
                    v->position.y += offsets[c][1];
                    v->colour = colour;
                }
                shadows->appendQuads(q);
            }
        }
    }
    m_shadowGeometryDirty = false;
}

// ---- measuring ---------------------------------------------------------------------------------

int Label::getFitText(const std::string& text, int maxWidth, const std::string& fontName, int fontSize) {
    (void)fontName;
    if (fontSize < 1 || fontSize > 128 || maxWidth < 2 || text.empty()) return 0;
    const float scale = contentScaleFactor();
    const float size = static_cast<float>(fontSize);
    // The same size rule as renderSize, as a ratio. Size 12 at scale 2 gives a factor of 2, and a
    // width of 100 points becomes 100 * 2 * 2 = 400 pixels, matching pixelsPerPoint.
    const float factor = (24.0f / scale <= size && size <= 24.0f) ? 24.0f / size : 1.0f;
    const int limit = static_cast<int>(static_cast<float>(maxWidth) * factor * scale);
    FontAtlas* atlas = atlasFor(size);
    if (!atlas) return 0;
    int width = 0;
    size_t pos = 0;
    size_t lastBlank = std::string::npos;
    char32_t c;
    for (;;) {
        // Remembers the byte where the character begins, so a cut cannot split a multi-byte
        // character.
        const size_t start = pos;
        if (!utf8Next(text.data(), text.size(), &pos, &c)) break;
        width += atlas->getAdvance(c);
        if (width > limit) {
            // With 10 pixels a character and a limit of 85, "hello world" fails at byte 8. The
            // blank is at 5 and 2 bytes follow it, so the result is 6. With a limit of 75 it fails
            // at byte 7, only 1 byte follows, and the result is 7.
            if (lastBlank != std::string::npos && lastBlank > 1) {
                const size_t after = start - (lastBlank + 1);
                if (after > 1 && after < lastBlank) return static_cast<int>(lastBlank + 1);
            }
            return static_cast<int>(start);
        }
        // Set only once the blank itself has fitted, so start lies beyond it in the subtraction
        // above.
        if (isBlank(c)) lastBlank = start;
    }
    return static_cast<int>(text.size());
}

bool Label::haveInvalidChar() {
    // Called without looking at the dirty flag, so each call does a full layout and also picks up
    // a changed font size.
    updateContent();
    return m_hasInvalidChar;
}

// ---- drawing -----------------------------------------------------------------------------------

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden or empty label returns before its flags are read, so pending changes wait until it
    // is shown with text.
    if (!m_visible || m_text.empty()) return;
    if (m_fontDirty) {
        // The font is the default atlas font at the system font size: a new size takes another atlas.
        m_fontDirty = false;
        m_contentDirty = true;
    }
    if (m_contentDirty) {
        // The layout goes first because the copies are made from its quads.
        updateContent();
        if (shadowCopies() > 0) updateShadowQuads();
    }
    // Covers changes of colour or effect without a layout. updateShadowQuads clears the flag, so
    // copies just built above are not built twice.
    if (m_shadowDirty) updateShadowQuads();

    uint32_t flags = 0;
    // This exit lies before pushGroup, so each push is matched by a pop.
    if (!visitTransform(renderer, parentTransform, parentFlags, &flags)) return;
    if (m_renderGroup) renderer->pushGroup(m_globalZOrder);
    draw(renderer, m_modelViewTransform, flags);  // a label's children are not visited
    if (m_renderGroup) renderer->popGroup();
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    // Stops at INT_MAX because the sum would overflow for keys within 50 of it. An ordinary z of
    // 10 becomes 60.
    const int key = m_globalZOrder > INT_MAX - 50 ? INT_MAX : m_globalZOrder + 50;
    rt::Material* material = guiMaterials().text;
    // Shadows and glyphs go out under the same key, so the order of these two loops is what puts
    // the text on top.
    for (TextureAtlas* a : m_shadowNodes)
        if (a->getTotalQuads() > 0)
            renderer->drawQuads(a->getTexture(), material, 1, transform, a->getTotalQuads(),
                                static_cast<const TextureAtlas*>(a)->getQuads(), key, nullptr);
    for (TextureAtlas* a : m_batchNodes)
        if (a->getTotalQuads() > 0)
            renderer->drawQuads(a->getTexture(), material, 1, transform, a->getTotalQuads(),
                                static_cast<const TextureAtlas*>(a)->getQuads(), key, nullptr);
}

}  // namespace e2d
