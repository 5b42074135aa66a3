#pragma once
// A node that loads one zsprite sheet for a group of art-font labels and hands it to each
// label added to it (GUI type 24, "ui.ArtFontBatchNode" to scripts). Children can only be
// added once the sheet is ready, must be art-font labels, and keep the order they came in.
//
// Main thread only.
#include "platform/engine2d/nodes/Node.h"
#include "storage/res/UiResourceProtocol.h"

class UiResZsprite;

class ArtFontBatchNode : public e2d::Node, public UiResourceProtocol {
public:
    static constexpr int GUI_TYPE_ART_FONT_BATCH_NODE = 24;

    // Autoreleased, never null; the sheet is asked for at once.
    static ArtFontBatchNode* createWithSpriteFile(const char* name);

    void setResource(ResObj* resource, void* userData) override;
    // While the sheet is not ready nothing is added (nor retained); a null child or one that
    // is not an art-font label is refused with the engine's assertion line.
    void addChild(e2d::Node* child) override;
    void addChild(e2d::Node* child, int localZOrder) override;
    void addChild(e2d::Node* child, int localZOrder, int tag) override;
    void sortAllChildren() override {}

    UiResZsprite* getSheet() const { return m_sheet; }
    unsigned getLoadRequestId() const { return m_loadRequestId; }

protected:
    explicit ArtFontBatchNode(const char* name);
    ~ArtFontBatchNode() override;

private:
    UiResZsprite* m_sheet = nullptr;
    unsigned m_loadRequestId = 0;
};
