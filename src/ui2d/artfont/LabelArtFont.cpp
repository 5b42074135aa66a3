/*
 * Turns a list of frame names into textured quads and draws them in one call. Setters only change
 * the name list or the spacing and set m_rebuild; visit then calls BuildVertices, which looks the
 * names up in the sheet, lays the frames out from left to right and clears the flag. Colour
 * changes skip that path and are written straight into the existing quads. The label holds one
 * reference to its sheet, and m_loadRequestId is non-zero only while a load it asked for is
 * pending.
 */
#include "ui2d/artfont/LabelArtFont.h"

#include <cmath>
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/renderer/Renderer.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/zsprite/UiResZsprite.h"
#include "ui2d/zsprite/UiResZspriteManager.h"

LabelArtFont::LabelArtFont() { m_GUIType = GUI_TYPE_LABEL_ART_FONT; }

LabelArtFont::~LabelArtFont() {
    if (m_loadRequestId && m_sheet) {
        if (UiResZspriteManager* manager = UiResZspriteManager::getInstance()) manager->CancelAsyncLoad(m_sheet, m_loadRequestId);
    }
    if (m_sheet) m_sheet->release();
}

LabelArtFont* LabelArtFont::create() {
    LabelArtFont* label = new LabelArtFont();
    label->init();
    label->autorelease();
    return label;
}

LabelArtFont* LabelArtFont::createWithSpriteFile(const char* name) {
    LabelArtFont* label = new LabelArtFont();
    label->init();
    label->initWithSpriteFile(name);
    label->autorelease();
    return label;
}

void LabelArtFont::initWithSpriteFile(const char* name) {
    UiResZspriteManager* manager = UiResZspriteManager::getInstance();
    if (m_loadRequestId) {
        // Cancelling needs the old sheet's pointer, so it comes before the release below.
        if (manager) manager->CancelAsyncLoad(m_sheet, m_loadRequestId);
        m_loadRequestId = 0;
    }
    if (m_sheet) {
        m_sheet->release();
        m_sheet = nullptr;
    }
    m_resourceName = name ? name : "";
    if (!manager) {
        e2d::log("LabelArtFont: no zsprite manager for %s", m_resourceName.c_str());
        return;
    }
    ResObj* sheet = nullptr;
    // m_sheet is null during this call, so if setResource is called from inside it, the label
    // adopts and retains the sheet there. The comparison that follows then prevents a second
    // retain; it also ends the method when no sheet came back.
    const unsigned id = manager->AsyncLoad(m_resourceName.c_str(), this, &sheet, 2, static_cast<unsigned>(-1), false);
    // A sheet that answered at once was taken up by setResource already.
    if (m_sheet == sheet) return;
    if (m_sheet) m_sheet->release();
    m_sheet = static_cast<UiResZsprite*>(sheet);
    if (m_sheet) {
        m_sheet->retain();
        if (m_sheet->GetLoadState() != kResStateReady && m_sheet->GetLoadState() != kResStateFailed) m_loadRequestId = id;
    }
}

void LabelArtFont::setResource(ResObj* resource, void* userData) {
    (void)userData;
    if (!resource) {
        E2D_ASSERT(false, "resource should not be null");
        return;
    }
    // The request is over whether the load succeeded or failed, so the id goes before the state is
    // checked.
    if (resource == m_sheet) m_loadRequestId = 0;
    if (resource->GetLoadState() != kResStateReady) return;
    UiResZsprite* given = dynamic_cast<UiResZsprite*>(resource);
    if (!given) return;
    if (!m_sheet) {
        // Made without a sheet: the one a batch node hands over is the label's from now on.
        m_sheet = given;
        m_sheet->retain();
    }
    // Taken from the label's own sheet, not from the one passed in: a batch node's sheet does not
    // change the material of a label that already has another.
    UiTexture2D* texture = m_sheet->GetFirstTexture2D();
    if (!texture) return;
    switch (texture->getAlphaKind()) {
        case UiTexture2D::kAlphaPlain:
            m_material = gGUITextureMat;
            break;
        case UiTexture2D::kAlphaCombined:
            m_material = gGUITextureRGBAlphaMat;
            break;
        case UiTexture2D::kAlphaSeparate:
            m_material = gGUITextureAlphaTexMat;
            break;
        default:
            break;
    }
    // The two settings belong together: this blend function expects colours not yet multiplied by
    // alpha, so updateColor must leave the RGB values alone.
    setBlendFunc(e2d::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    setOpacityModifyRGB(false);
}

bool LabelArtFont::IsLoaded() const { return m_sheet && m_sheet->GetLoadState() == kResStateReady; }

void LabelArtFont::appendImage(const std::string& name) {
    ImageName image;
    // One byte is kept for the terminator: a 70-character name keeps its first 63, and that
    // shortened name is what the sheet is asked for.
    const std::size_t n = name.size() < sizeof image.name ? name.size() : sizeof image.name - 1;
    std::memcpy(image.name, name.data(), n);
    image.name[n] = '\0';
    m_images.push_back(image);
}

// Starts from an empty list, so glyphs added through addContent are lost when the content or the
// prefix is set. Prefix "num_" with content "12" gives "num_1" and "num_2".
void LabelArtFont::rebuildImages() {
    clearContent();
    for (char c : m_content) appendImage(m_prefix + c);
    m_rebuild = true;
}

void LabelArtFont::setContentString(const char* text) {
    m_content = text ? text : "";
    rebuildImages();
}

void LabelArtFont::setFontPrefix(const char* prefix) {
    m_prefix = prefix ? prefix : "";
    rebuildImages();
}

void LabelArtFont::addContent(const char* name) {
    if (!name) return;
    appendImage(name);
    m_rebuild = true;
}

void LabelArtFont::addContent(const char* text, const char* prefix) {
    if (!text || !prefix) return;
    for (const char* c = text; *c; ++c) appendImage(std::string(prefix) + *c);
    m_rebuild = true;
}

// The content string and prefix stay, so a later setFontPrefix brings the content's glyphs back.
// The old quads stay too, but visit draws nothing while the list is empty.
void LabelArtFont::clearContent() {
    m_images.clear();
    m_rebuild = true;
}

void LabelArtFont::setHorzSpace(int space) {
    if (std::fabs(m_horzSpace - static_cast<float>(space)) > 0.001f) {
        m_horzSpace = static_cast<float>(space);
        m_rebuild = true;
    }
}

void LabelArtFont::setAlignType(int type) {
    switch (type) {
        case kAlignTop:
            setAnchorPoint(e2d::Vec2(0.5f, 1.0f));
            break;
        case kAlignCenter:
            setAnchorPoint(e2d::Vec2(0.5f, 0.5f));
            break;
        case kAlignBottom:
            setAnchorPoint(e2d::Vec2(0.5f, 0.0f));
            break;
        case kAlignRight:
            setAnchorPoint(e2d::Vec2(1.0f, 0.5f));
            break;
        case kAlignLeft:
            setAnchorPoint(e2d::Vec2(0.0f, 0.5f));
            break;
        default:
            break;
    }
    // An unknown type is stored as well: the anchor point stays as it was and GetTop returns 0 for
    // it.
    m_alignType = type;
}

float LabelArtFont::GetTop(float height) const {
    switch (m_alignType) {
        case kAlignTop:
            return 0.0f;
        case kAlignCenter:
        case kAlignRight:
        case kAlignLeft:
            // Truncated to a whole number: a height of 25 gives 12.
            return std::trunc(height * 0.5f);
        case kAlignBottom:
            return height;
        default:
            return 0.0f;
    }
}

void LabelArtFont::setOpacity(uint8_t opacity) {
    if (opacity == m_realOpacity) return;
    m_realOpacity = m_displayedOpacity = opacity;
    updateColor();
}

void LabelArtFont::setColor(const e2d::Color3B& colour) {
    if (colour == m_realColor) return;
    m_realColor = m_displayedColor = colour;
    updateColor();
}

void LabelArtFont::updateColor() {
    // Without quads there is nothing to recolour; BuildVertices uses the stored colour and opacity
    // when it makes them.
    if (m_quads.empty()) return;
    e2d::Color4B c(m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity);
    if (m_opacityModifyRGB) {
        // Scales the channel by opacity in int arithmetic: 200 at opacity 128 gives 25600 / 255 =
        // 100.
        c.r = static_cast<uint8_t>(c.r * m_displayedOpacity / 255);
        c.g = static_cast<uint8_t>(c.g * m_displayedOpacity / 255);
        c.b = static_cast<uint8_t>(c.b * m_displayedOpacity / 255);
    }
    for (e2d::VertexQuad& q : m_quads) q.tl.colour = q.bl.colour = q.tr.colour = q.br.colour = c;
    setDirty(true);
}

void LabelArtFont::BuildVertices() {
    // Returning here leaves m_rebuild set, so changes made before the sheet is ready are picked up
    // by a later visit.
    if (!IsLoaded() || !m_rebuild || m_images.empty()) return;
    m_quads.clear();
    m_quads.reserve(m_images.size());

    std::vector<const e2d::SpriteFramePod*> frames;
    frames.reserve(m_images.size());
    float width = 0.0f, height = 0.0f;
    for (const ImageName& image : m_images) {
        const e2d::SpriteFramePod* frame = m_sheet->getFrame(image.name);
        // A name the sheet does not know takes no room on the line and leaves no gap.
        if (!frame) continue;
        // The spacing is added after the last frame too: three frames 20 wide with spacing 2 make
        // a width of 66.
        width += frame->originalSize.width + m_horzSpace;
        if (frame->originalSize.height > height) height = frame->originalSize.height;
        frames.push_back(frame);
    }
    setContentSize(e2d::Size(width, height));
    // Whole numbers keep the quads off fractional positions: a width of 65 with anchor 0.5 gives
    // 32, not 32.5.
    m_anchorPointInPoints = e2d::Vec2(std::trunc(width * m_anchorPoint.x), std::trunc(height * m_anchorPoint.y));
    setVertexRect(e2d::Rect(0.0f, 0.0f, width, height));
    markTransformDirty();
    if (frames.empty()) {
        // No name was found. Clearing the flag avoids repeating the lookup every frame until
        // something changes.
        m_rebuild = false;
        return;
    }

    const e2d::Color4B colour(m_realColor.r, m_realColor.g, m_realColor.b, m_realOpacity);
    UiTexture2D* texture = m_sheet->GetFirstTexture2D();
    const float W = texture ? static_cast<float>(texture->getPixelsWide()) : 0.0f;
    const float H = texture ? static_cast<float>(texture->getPixelsHigh()) : 0.0f;
    // No texture size: no texture coordinates (nothing is drawn from it anyway).
    auto u = [W](float x) { return W > 0.0f ? x / W : 0.0f; };
    auto v = [H](float y) { return H > 0.0f ? y / H : 0.0f; };
    float x = 0.0f;
    for (const e2d::SpriteFramePod* frame : frames) {
        const e2d::Rect& r = frame->rectInPixels;
        const float fx = r.origin.x, fy = r.origin.y, fw = r.size.width, fh = r.size.height;
        // The quad has the size of the frame's rectangle, shifted by its offset, while x advances
        // by the original size. With original width 20, rectangle width 16 and offset 2, the first
        // quad spans 2 to 18 and the next frame starts at 20 plus the spacing.
        const float left = x + frame->offset.x, right = x + fw + frame->offset.x;
        // Centres the frame in the line's height: a frame 21 high in a line of 30 starts at 4,
        // before its offset.
        const float bottom = std::trunc((height - fh) * 0.5f) + frame->offset.y, top = bottom + fh;
        e2d::VertexQuad q;
        q.tl.position = e2d::Vec3(left, top, 0.0f);
        q.bl.position = e2d::Vec3(left, bottom, 0.0f);
        q.tr.position = e2d::Vec3(right, top, 0.0f);
        q.br.position = e2d::Vec3(right, bottom, 0.0f);
        // A rotated frame lies on its side in the texture, fh across and fw down, with its top
        // edge along the right side. For fw 10 and fh 20 at (100, 50), the top left corner is read
        // at (120, 50) and the top right at (120, 60).
        if (frame->rotated) {
            q.tl.uv = {u(fx + fh), v(fy)};
            q.bl.uv = {u(fx), v(fy)};
            q.tr.uv = {u(fx + fh), v(fy + fw)};
            q.br.uv = {u(fx), v(fy + fw)};
        } else {
            q.tl.uv = {u(fx), v(fy)};
            q.bl.uv = {u(fx), v(fy + fh)};
            q.tr.uv = {u(fx + fw), v(fy)};
            q.br.uv = {u(fx + fw), v(fy + fh)};
        }
        q.tl.colour = q.bl.colour = q.tr.colour = q.br.colour = colour;
        m_quads.push_back(q);
        x += frame->originalSize.width + m_horzSpace;
    }
    m_rebuild = false;
}

void LabelArtFont::visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, uint32_t parentFlags) {
    if (!IsLoaded() || m_images.empty()) return;
    // Built before the base visit, so that the new size and anchor are set when the node is
    // visited.
    if (m_rebuild) BuildVertices();
    e2d::Node::visit(renderer, parentTransform, parentFlags);
}

void LabelArtFont::draw(e2d::Renderer* renderer, const e2d::Mat4& transform, uint32_t flags) {
    (void)flags;
    if (m_quads.empty()) return;
    UiTexture2D* texture = m_sheet ? m_sheet->GetFirstTexture2D() : nullptr;
    if (!texture) return;
    // 2 is passed for a blend function that is neither of the two tested; setResource's choice
    // gives 1.
    int blend = 2;
    if (m_blendFunc == e2d::BlendFunc::ALPHA_NON_PREMULTIPLIED)
        blend = 1;
    else if (m_blendFunc == e2d::BlendFunc::ADDITIVE)
        blend = 3;
    renderer->drawQuads(texture, m_material, blend, transform, static_cast<int>(m_quads.size()), m_quads.data(),
                        m_globalZOrder, nullptr);
}
