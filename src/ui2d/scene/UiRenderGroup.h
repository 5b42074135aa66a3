#pragma once
// A numbered group of the game scene. It records its children into a renderer group of its
// own, and with a camera it draws them through the 2D projection (scaled by the camera's
// scale) and the camera's view instead of the scene's space.
#include "platform/engine2d/nodes/Node.h"

class UiCamera;

class UiRenderGroup : public e2d::Node {
public:
    static UiRenderGroup* create(int id);

    int getGroupId() const { return m_groupId; }
    // A null camera is ignored; another camera replaces the one held.
    void setCamera(UiCamera* camera);
    UiCamera* getCamera() const { return m_camera; }

    // The director's visible size (kept as the content size too).
    const e2d::Size& getContentSize() const override;
    void addChild(e2d::Node* child, int localZOrder, int tag) override;
    using e2d::Node::addChild;
    void visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    explicit UiRenderGroup(int id);
    ~UiRenderGroup() override;

private:
    int m_groupId;
    UiCamera* m_camera = nullptr;
};
