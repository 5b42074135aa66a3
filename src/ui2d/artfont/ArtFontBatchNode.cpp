/*
 * Requests one sheet on construction and passes it to the art-font labels held as children. The
 * node keeps its own reference to the sheet until the destructor, and a non-zero request id marks
 * a load still pending. Labels get the sheet when addChild accepts them, and again when
 * setResource is called with a ready one.
 */
#include "ui2d/artfont/ArtFontBatchNode.h"

#include "platform/engine2d/base/DebugLog.h"
#include "ui2d/artfont/LabelArtFont.h"
#include "ui2d/zsprite/UiResZsprite.h"
#include "ui2d/zsprite/UiResZspriteManager.h"

ArtFontBatchNode::ArtFontBatchNode(const char* name) {
    m_GUIType = GUI_TYPE_ART_FONT_BATCH_NODE;
    UiResZspriteManager* manager = UiResZspriteManager::getInstance();
    if (!manager) {
        e2d::log("ArtFontBatchNode: no zsprite manager for %s", name ? name : "");
        return;
    }
    ResObj* sheet = nullptr;
    const unsigned id = manager->AsyncLoad(name ? name : "", this, &sheet, 1, static_cast<unsigned>(-1), false);
    m_sheet = static_cast<UiResZsprite*>(sheet);
    if (!m_sheet) return;
    m_sheet->retain();
    // A sheet that is already ready or failed has no load left to cancel, so its id is not kept.
    if (m_sheet->GetLoadState() != kResStateReady && m_sheet->GetLoadState() != kResStateFailed) m_loadRequestId = id;
}

ArtFontBatchNode::~ArtFontBatchNode() {
    if (m_loadRequestId && m_sheet) {
        // The request names this node as its receiver, so it is withdrawn before the node goes,
        // while the node's reference still holds the sheet.
        if (UiResZspriteManager* manager = UiResZspriteManager::getInstance()) manager->CancelAsyncLoad(m_sheet, m_loadRequestId);
    }
    if (m_sheet) m_sheet->release();
}

ArtFontBatchNode* ArtFontBatchNode::createWithSpriteFile(const char* name) {
    ArtFontBatchNode* node = new ArtFontBatchNode(name);
    node->autorelease();
    return node;
}

void ArtFontBatchNode::setResource(ResObj* resource, void* userData) {
    (void)userData;
    if (!resource) {
        E2D_ASSERT(false, "resource should not be null");
        return;
    }
    // Cleared before the state check, since a failed load ends the request too.
    if (resource == m_sheet) m_loadRequestId = 0;
    if (resource->GetLoadState() != kResStateReady) return;
    // Copied: a label told here may change the children.
    const std::vector<e2d::Node*> children = m_children;
    for (e2d::Node* child : children)
        if (LabelArtFont* label = dynamic_cast<LabelArtFont*>(child)) label->setResource(resource, nullptr);
}

void ArtFontBatchNode::addChild(e2d::Node* child) {
    if (!child) {
        E2D_ASSERT(false, "child should not be null");
        return;
    }
    // The child's own order and tag are read here, which is why null is checked before forwarding
    // as well as in the last overload.
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void ArtFontBatchNode::addChild(e2d::Node* child, int localZOrder) {
    if (!child) {
        E2D_ASSERT(false, "child should not be null");
        return;
    }
    addChild(child, localZOrder, child->getTag());
}

void ArtFontBatchNode::addChild(e2d::Node* child, int localZOrder, int tag) {
    if (!child) {
        E2D_ASSERT(false, "child should not be null");
        return;
    }
    LabelArtFont* label = dynamic_cast<LabelArtFont*>(child);
    if (!label) {
        E2D_ASSERT(false, "UiSpriteBatchNode only supports UiLabelArtFont as children");
        return;
    }
    if (!m_sheet || m_sheet->GetLoadState() != kResStateReady) return;
    e2d::Node::addChild(child, localZOrder, tag);
    // A label without a sheet adopts this one; a label that has its own keeps it.
    label->setResource(m_sheet, nullptr);
}
