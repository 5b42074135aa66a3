#pragma once
// The 2D label (GUI type 3): UTF-8 text laid out with the glyphs of a font atlas and drawn as
// quads through the renderer with the GUI text material.
//
// Every label draws with the default atlas font ("assets/fonts/DroidSansFallback.ttf" unless
// setDefaultAtlasFont names another file) at its system font size: labels made for a system
// font and for a TTF file alike, the font name being only stored. The font file is read
// through the 2D file utilities. Sizes from 24 / content scale factor up to 24 are rasterised
// at 24 points' worth of pixels and scaled down, smaller and larger ones at their own size;
// glyph positions are whole pixels of that rasterisation. No kerning is applied.
//
// The glyph quads sit in one texture atlas per font-atlas page (the glyph atlases); shadows
// and outlines are copies of them in shadow atlases of the same pages, drawn before the text.
// Both go to the renderer at the label's global z + 50, so text lies above the sprites of its
// z. A label has one current effect: 0 none, 1 outline (eight copies in the outline colour,
// offset by the outline size in every direction), 2 shadow (one copy at the shadow offset in
// the shadow colour), 3 glow (the effect colour is kept; nothing more is drawn for it).
// Main thread only.
#include <string>
#include <vector>

#include "platform/engine2d/nodes/Node.h"

namespace e2d {

class FontAtlas;
class TextureAtlas;
struct FontLetterDefinition;

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };
enum class LabelEffect { NORMAL = 0, OUTLINE = 1, SHADOW = 2, GLOW = 3 };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 20.0f;
    int glyphs = 0;  // dynamic: glyphs are made as texts need them
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;
};

// What a label without a font atlas would hand to the platform's text renderer.
struct FontDefinition {
    std::string fontName;
    float fontSize = 0.0f;
    TextHAlignment alignment = TextHAlignment::LEFT;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    Size dimensions;
    Color3B fontFillColor = Color3B::WHITE;
    uint8_t fontAlpha = 255;
    bool shadowEnabled = false;
    bool strokeEnabled = false;
    Color3B strokeColor = Color3B::BLACK;
    float strokeSize = 0.0f;
};

class Label : public Node {
public:
    static constexpr int GUI_TYPE_LABEL = 3;
    static constexpr const char* kDefaultFontFile = "assets/fonts/DroidSansFallback.ttf";

    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Exactly createWithSystemFont: the font argument is taken as a system font name.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);

    // The default atlas font: the file every label draws with (size 20, no custom glyphs, no
    // distance field, no outline); a label takes it at its own size.
    static void setDefaultAtlasFont(const std::string& fontFile);
    static const TTFConfig& getDefaultAtlasFont();

    // Back to the defaults: an empty TTF configuration of size 20, a system font size of 18.
    void reset();

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    int getStringLength() const { return static_cast<int>(m_utf32Text.size()); }
    // Lines of the last layout (counted from the text before the first one).
    int getStringNumLines();
    void setSystemFontName(const std::string& name);
    const std::string& getSystemFontName() const { return m_systemFontName; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return m_systemFontSize; }
    const TTFConfig& getTTFConfig() const { return m_ttfConfig; }
    FontAtlas* getFontAtlas() const { return m_fontAtlas; }

    // A width above 0 wraps lines at blanks (or inside a word longer than the width); a
    // height above 0 fixes the box the lines are placed in.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return m_dimensions; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, m_vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(m_hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return m_textColor; }
    void setOpacityModifyRGB(bool modify);
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }

    // Effects. The outline: current effect 1, size `size` (1 for -1); an outline colour that
    // is not opaque black replaces the stored one (red, green, blue). The effect colour stays.
    void enableOutline(const Color4B& color, int size = -1);
    // The shadow: current effect 2 with this offset and blur 0; a colour that is not opaque
    // black gives the shadow colour and, as its alpha / 255, the shadow opacity. The outline
    // size stays.
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2.0f, -2.0f),
                      int blurRadius = 0);
    // Current effect 3 and the effect colour.
    void enableGlow(const Color4B& color);
    // No current effect, the shadow off, outline size -1.
    void disableEffect();
    // 0 disableEffect; 1 the outline in the effect colour at the outline size (at least 1);
    // 2 the shadow on as it is set; 3 the glow in the effect colour. Others change nothing.
    void setEffect(int effect);
    LabelEffect getLabelEffectType() const { return m_currentEffect; }
    const Color4B& getEffectColor() const { return m_effectColor; }
    int getOutlineSize() const { return m_outlineSize; }
    const Color3B& getOutlineColor() const { return m_outlineColor; }
    bool isShadowEnabled() const { return m_shadowEnabled; }
    const Size& getShadowOffset() const { return m_shadowOffset; }
    const Color3B& getShadowColor() const { return m_shadowColor; }
    float getShadowOpacity() const { return m_shadowOpacity; }
    int getShadowBlurRadius() const { return m_shadowBlurRadius; }

    void setGradientTopColor(const Color4B& color) { m_gradientTopColor = color; }
    const Color4B& getGradientTopColor() const { return m_gradientTopColor; }
    void setGradientBottomColor(const Color4B& color) { m_gradientBottomColor = color; }
    const Color4B& getGradientBottomColor() const { return m_gradientBottomColor; }
    void setUnderLineEnable(bool enable) { m_underLine = enable; }
    bool getUnderLineEnable() const { return m_underLine; }

    // How many bytes of the UTF-8 `text` fit in `maxWidth` points at `fontSize`, measured
    // with the default atlas font (characters it has no glyph for take no room). 0 for a size
    // outside 1-128 or a width below 2. On the character that passes the width the cut falls
    // before it, or just after the last blank when that blank lies more than one byte into
    // the text and the part after it (more than one byte) is shorter than the part before it.
    // A text that fits gives its length. `fontName` is not used.
    static int getFitText(const std::string& text, int maxWidth, const std::string& fontName, int fontSize);
    // Lays the label out; true when a character of its text has no glyph in its font.
    bool haveInvalidChar();
    // For sizes above 0 up to 128: takes the default atlas font at the system font size when
    // the label has no atlas of that size, counts the lines and lays the letters out.
    void updateContent();

    // The quads, per page of the font atlas, after the last layout and shadow build.
    const std::vector<TextureAtlas*>& getGlyphAtlases() const { return m_batchNodes; }
    const std::vector<TextureAtlas*>& getShadowAtlases() const { return m_shadowNodes; }

    const Size& getContentSize() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Rasterised pixels a point for a label of `fontSize` (see the top of this file).
    static float pixelsPerPoint(float fontSize);

protected:
    Label();
    ~Label() override;
    void updateColor() override;

private:
    struct Letter {
        char32_t c = 0;
        bool valid = false;
        int page = -1;  // glyph atlas of its quad; -1 for none
        int quad = -1;
        float advance = 0.0f;
        const FontLetterDefinition* def = nullptr;
    };
    // The letters [first, end) of the text, `width` pixels wide.
    struct Line {
        int first = 0, end = 0;
        float width = 0.0f;
    };
    void setAtlas(FontAtlas* atlas);
    void layoutLetters();
    void clearQuads();
    void updateShadowQuads();
    // Copies the current effect draws: 8 for the outline, 1 for the shadow, else 0.
    int shadowCopies() const;
    Color4B displayColor() const;

    std::string m_text;
    std::u32string m_utf32Text;
    bool m_systemFontLabel = false;
    std::string m_systemFontName;
    float m_systemFontSize = 18.0f;
    TTFConfig m_ttfConfig;
    FontDefinition m_fontDefinition;
    FontAtlas* m_fontAtlas = nullptr;
    float m_atlasFontSize = 0.0f;  // the size the atlas was taken for
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::LEFT;
    TextVAlignment m_vAlignment = TextVAlignment::TOP;
    Color4B m_textColor = Color4B::WHITE;
    bool m_opacityModifyRGB = false;
    int m_numLines = 0;
    bool m_hasInvalidChar = false;

    LabelEffect m_currentEffect = LabelEffect::NORMAL;
    int m_outlineSize = -1;
    Color3B m_outlineColor = Color3B::BLACK;
    Color4B m_effectColor = Color4B::BLACK;
    bool m_shadowEnabled = false;
    Size m_shadowOffset = Size(2.0f, -2.0f);
    Color3B m_shadowColor = Color3B::BLACK;
    float m_shadowOpacity = 1.0f;
    int m_shadowBlurRadius = 0;
    Color4B m_gradientTopColor = Color4B::WHITE;
    Color4B m_gradientBottomColor = Color4B::WHITE;
    bool m_underLine = false;

    bool m_contentDirty = true;
    bool m_fontDirty = false;
    bool m_shadowDirty = false;
    // The glyph quads moved or the effect changed since the shadows were built: colours alone
    // cannot bring them up to date.
    bool m_shadowGeometryDirty = true;

    // Kept from layout to layout so a new text allocates nothing.
    std::vector<Letter> m_letters;
    std::vector<Line> m_lines;
    std::vector<VertexQuad*> m_pageQuads;
    std::vector<int> m_pageCounts;
    std::vector<TextureAtlas*> m_batchNodes;
    std::vector<TextureAtlas*> m_shadowNodes;
};

}  // namespace e2d
