/*
 * Draws the children of one scene group inside a renderer group. With a camera, visit puts the
 * director's projection and the camera's view on the renderer's stacks for the time of the
 * children's visits; without one they are drawn in the space already set, under the group's own
 * transform.
 */
#include "ui2d/scene/UiRenderGroup.h"

#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/renderer/Renderer.h"
#include "ui2d/scene/UiCamera.h"

UiRenderGroup* UiRenderGroup::create(int id) {
    UiRenderGroup* group = new UiRenderGroup(id);
    group->autorelease();
    return group;
}

UiRenderGroup::UiRenderGroup(int id) : m_groupId(id) { enableRenderGroup(true); }

UiRenderGroup::~UiRenderGroup() {
    if (m_camera) m_camera->release();
}

void UiRenderGroup::setCamera(UiCamera* camera) {
    if (!camera || camera == m_camera) return;
    camera->retain();
    if (m_camera) m_camera->release();
    m_camera = camera;
}

const e2d::Size& UiRenderGroup::getContentSize() const {
    // The group always spans what is visible; the stored size follows it.
    const_cast<e2d::Size&>(m_contentSize) = e2d::Director::getInstance()->getVisibleSize();
    return m_contentSize;
}

void UiRenderGroup::addChild(e2d::Node* child, int localZOrder, int tag) { e2d::Node::addChild(child, localZOrder, tag); }

void UiRenderGroup::visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, uint32_t parentFlags) {
    // Leaves before anything is pushed, so the pushes and pops below stay paired.
    if (!m_visible) return;
    if (m_renderGroup) renderer->pushGroup(m_globalZOrder);
    if (m_camera) {
        e2d::Mat4 projection = e2d::Director::getInstance()->getProjectionMatrix();
        const float scale = m_camera->getScale();
        // A scale of 2 gives k = 0.5, which halves the projected size and shows twice the extent.
        // A scale of 0 would divide by zero and is drawn like 1. The change is made on a local
        // copy of the director's matrix.
        if (scale != 1.0f && scale != 0.0f) {
            const float k = 1.0f / scale;
            projection.m_Data[0] *= k;
            projection.m_Data[5] *= k;
            projection.m_Data[10] *= k;
        }
        renderer->pushProjectionMatrix(projection, -2000);
        renderer->pushViewMatrix(m_camera->getViewMatrix(), -2000);
    }

    uint32_t flags = parentFlags;
    // The group's own pending changes join the parent's flags and are passed down, so they are
    // cleared here, once taken.
    if (m_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
    if (m_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    m_transformUpdated = false;
    m_contentSizeDirty = false;
    if (flags & FLAGS_DIRTY_MASK) e2d::Mat4::Multiply(parentTransform, getNodeToParentTransform(), m_modelViewTransform);

    sortAllChildren();
    static const e2d::Mat4 identity;
    // With a camera the group's own position and scale do not reach the children; the camera alone
    // places them.
    const e2d::Mat4& childParent = m_camera ? identity : m_modelViewTransform;
    for (e2d::Node* child : m_children) child->visit(renderer, childParent, flags);

    if (m_camera) {
        renderer->popProjectionMatrix(2000);
        renderer->popViewMatrix(2000);
    }
    if (m_renderGroup) renderer->popGroup();
}
