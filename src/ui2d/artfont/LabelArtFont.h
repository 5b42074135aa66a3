#pragma once
// The art-font label: a short text, typically a number, drawn with pictures instead of glyphs.
// Each character becomes the frame named prefix + character of a zsprite sheet, and the frames
// are laid side by side on one line (GUI type 17, "ui.LabelArtFont" to scripts). The sheet is
// loaded through the zsprite manager; until it is ready the label draws nothing. Content may
// be set before: the quads are built by the first visit after the sheet came.
//
// A label made without a sheet takes the sheet an art-font batch node hands it.
//
// Main thread only.
#include <string>
#include <vector>

#include "base/ZorvStackStringT.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "storage/res/UiResourceProtocol.h"

class UiResZsprite;

class LabelArtFont : public e2d::Sprite, public UiResourceProtocol {
public:
    static constexpr int GUI_TYPE_LABEL_ART_FONT = 17;

    // Anchor point per alignment: 0 (0.5, 1), 1 (0.5, 0.5), 2 (0.5, 0), 3 (1, 0.5), 4 (0, 0.5).
    enum AlignType : int32_t { kAlignTop = 0, kAlignCenter = 1, kAlignBottom = 2, kAlignRight = 3, kAlignLeft = 4 };

    // One glyph: a frame name of at most 63 characters (longer ones are cut).
    struct ImageName {
        char name[64];
    };

    // Both autoreleased, never null.
    static LabelArtFont* create();
    static LabelArtFont* createWithSpriteFile(const char* name);

    // Lets go of the sheet held (or still asked for) and asks for `name`.
    void initWithSpriteFile(const char* name);
    // A ready sheet (the label's own, or one handed to a label without one) sets the
    // material for its first texture's alpha kind and the non-premultiplied blend function.
    void setResource(ResObj* resource, void* userData) override;
    bool IsLoaded() const;

    // One glyph per byte of the text, named prefix + that character.
    void setContentString(const char* text);
    void setFontPrefix(const char* prefix);
    // One glyph named by the whole name; content and prefix stay.
    void addContent(const char* name);
    // One glyph per character of `text` with `prefix`; content and prefix stay.
    void addContent(const char* text, const char* prefix);
    void clearContent();
    void setHorzSpace(int space);
    void setAlignType(int type);
    // Where the top of a line `height` high lies for the alignment.
    float GetTop(float height) const;

    void setOpacity(uint8_t opacity) override;
    void setColor(const e2d::Color3B& colour) override;
    void updateColor() override;
    // The label never takes a place in a sprite batch's atlas.
    int getQuadCount() const override { return 0; }
    const e2d::VertexQuad* getQuadPtr() const override { return m_quads.data(); }

    void visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(e2d::Renderer* renderer, const e2d::Mat4& transform, uint32_t flags) override;

    // Builds the quads when the sheet is ready and something changed (visit calls it).
    void BuildVertices();

    const char* getResourceName() const { return m_resourceName.c_str(); }
    const std::string& getContentString() const { return m_content; }
    const std::string& getFontPrefix() const { return m_prefix; }
    float getHorzSpace() const { return m_horzSpace; }
    int getAlignType() const { return m_alignType; }
    const std::vector<ImageName>& getImageNames() const { return m_images; }
    const std::vector<e2d::VertexQuad>& getQuads() const { return m_quads; }
    bool isRebuildPending() const { return m_rebuild; }
    UiResZsprite* getSheet() const { return m_sheet; }
    unsigned getLoadRequestId() const { return m_loadRequestId; }

protected:
    LabelArtFont();
    ~LabelArtFont() override;

private:
    void appendImage(const std::string& name);
    void rebuildImages();

    std::vector<e2d::VertexQuad> m_quads;
    unsigned m_loadRequestId = 0;
    UiResZsprite* m_sheet = nullptr;
    ZorvStackStringT<char, 256> m_resourceName;
    bool m_rebuild = false;
    float m_horzSpace = 0.0f;
    int32_t m_alignType = kAlignBottom;
    std::string m_content;
    std::string m_prefix;
    std::vector<ImageName> m_images;
};
