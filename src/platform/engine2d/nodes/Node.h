#pragma once
// The 2D engine's node: a place in the scene graph with a transform relative to its parent,
// children drawn in local z order, actions, a per-frame update and touch listeners through
// the director's services. Parents hold a reference to each child.
//
// The system's additions live here too: the node's GUI type (which Lua class a script sees),
// a count of live nodes, the integer global z order, a stored bound box, render groups (a
// node that records into a renderer group of its own), and the camera-facing mode that keeps
// a node at a constant screen size in front of the 3D main camera.
//
// Main thread only; the live count is a plain global.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Types.h"

namespace e2d {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
struct RendererCameraData;
class Scheduler;

// Lua type name of a GUI type; a type outside 0-27 gives the empty name.
const char* getGUIName(int type);

// Live nodes: raised by every node constructor, lowered by every destructor.
extern int32_t g_liveNodeCount;

// On a cache line of its own: what a visit reads then spans three lines, not four.
class alignas(64) Node : public Ref {
public:
    enum {
        FLAGS_TRANSFORM_DIRTY = 1 << 0,
        FLAGS_CONTENT_SIZE_DIRTY = 1 << 1,
        FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
    };
    static constexpr int INVALID_TAG = -1;
    static constexpr int GUI_TYPE_NODE = 16;

    static Node* create();
    virtual bool init() { return true; }

    // Hierarchy. A child that already has a parent, or null, is refused.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // With cleanup the child's actions and callbacks are stopped as well.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    // Orders the children by local z (equal orders keep the order they came in), when needed.
    virtual void sortAllChildren();
    virtual void reorderChild(Node* child, int localZOrder);

    // Placement.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    virtual void setPositionZ(float z);
    float getPositionZ() const { return m_positionZ; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return m_anchorPointInPoints; }
    // Scenes and layers place their origin, not their anchor, at their position.
    void setIgnoreAnchorPointForPosition(bool ignore);
    void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }
    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return m_contentSize; }
    // The content rectangle (0, 0, content size) in the parent's space: the smallest upright
    // rectangle around its four corners placed by the node-to-parent transform.
    Rect getBoundingBox() const;
    virtual void setScale(float scale);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise; sets both rotation skews.
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    // The rotation skews, degrees clockwise: X turns the node's vertical axis, Y its
    // horizontal one; equal angles are a plain rotation.
    virtual void setRotationSkewX(float degrees);
    float getRotationSkewX() const { return m_rotation; }
    virtual void setRotationSkewY(float degrees);
    float getRotationSkewY() const { return m_rotationY; }
    // Skews in degrees, applied before the rotation: X leans the vertical axis toward +x
    // (x' = x + tan(X) y), Y the horizontal axis toward +y (y' = y + tan(Y) x).
    virtual void setSkewX(float degrees);
    float getSkewX() const { return m_skewX; }
    virtual void setSkewY(float degrees);
    float getSkewY() const { return m_skewY; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    virtual void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return m_localZOrder; }
    // Truncated toward zero; the event dispatcher hears of it only when the value changes.
    virtual void setGlobalZOrder(float globalZOrder);
    int getGlobalZOrder() const { return m_globalZOrder; }

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }

    // Transforms: node-to-parent (recomputed when the placement changed), and the model
    // transform the last visit computed (node to the renderer's space).
    const Mat4& getNodeToParentTransform() const {
        return m_transformDirty ? computeNodeToParentTransform() : m_transform;
    }
    // The placement's free terms (see m_placement), brought up to date first.
    const float* placementTerms() const {
        if (m_transformDirty) computeNodeToParentTransform();
        return m_placement;
    }
    const Mat4& getModelViewTransform() const { return m_modelViewTransform; }
    // Node to the root of its tree (the scene), from the placements alone.
    Mat4 getNodeToWorldTransform() const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;

    // Colour and opacity: the real values are the node's own, the displayed ones include
    // the parents' when they cascade.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_realOpacity; }
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_realColor; }
    const Color3B& getDisplayedColor() const { return m_displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacityEnabled; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_cascadeColorEnabled; }
    virtual bool isOpacityModifyRGB() const { return false; }

    // Drawing: one visit per frame from the scene down.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);

    // Life in a running scene.
    virtual void onEnter();
    virtual void onExit();
    // Stops the node's actions and its update, and those of its children.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // Actions and the per-frame update (through the director's action manager and scheduler).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int getNumberOfRunningActions() const;
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }

    // The system's additions.
    virtual int getGUIType() const { return m_GUIType; }
    virtual void setGUIType(int type) { m_GUIType = type; }
    void setBoundBox(const Rect& rect) { m_boundBox = rect; }
    const Rect& getBoundBox() const { return m_boundBox; }
    // The stored bound box; an empty one is first filled from the content size, or, for a
    // node without content size, from the children's local rects merged.
    virtual Rect getLocalRect();
    void enableRenderGroup(bool enable) { m_renderGroup = enable; }
    bool isRenderGroup() const { return m_renderGroup; }
    void autoScaleToScreen(bool enable);
    // The last visit found the camera-facing node outside the camera's view.
    bool isCameraCulled() const { return m_cameraCulled; }

    static int32_t getLiveNodeCount() { return g_liveNodeCount; }

protected:
    Node();
    ~Node() override;

    void markTransformDirty() {
        m_transformDirty = true;
        m_transformUpdated = true;
    }
    void updateCascadeOpacity();
    void updateCascadeColor();
    // The two halves of a visit, for nodes that put something between them. The first takes
    // the parent's flags to the node's own and computes its model transform; false when the
    // node draws nothing this frame (camera-facing and outside the camera's view).
    bool visitTransform(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags, uint32_t* flags);
    // The children below local z 0, the node's own draw, then the other children.
    void visitChildrenAndDraw(Renderer* renderer, uint32_t flags);
    // Called when the displayed colour or opacity changed (quads take them here).
    virtual void updateColor() {}

    // What every visit of a leaf reads sits on the object's first line, next to its vtable
    // pointer: the dirty marks, the system's flags, the z orders, the placement's terms and
    // whether there are children. The model-view transform the visit writes has the second
    // line to itself; the whole node-to-parent transform and the children follow.
    bool m_visible = true;
    mutable bool m_transformDirty = true;
    bool m_transformUpdated = true;
    bool m_contentSizeDirty = true;
    bool m_reorderChildDirty = false;
    bool m_renderGroup = false;   // the system's: records into a renderer group of its own
    bool m_cameraFacing = false;  // the system's: constant screen size facing the main camera
    bool m_cameraCulled = false;
    int m_localZOrder = 0;
    int32_t m_globalZOrder = 0;   // the system's: an integer
    // The terms of m_transform that are not fixed zeros and ones (elements 0, 1, 4, 5, 12, 13
    // and 14), written with it.
    mutable float m_placement[7] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    bool m_hasChildren = false;  // !m_children.empty(), kept by the functions that change them
    alignas(64) Mat4 m_modelViewTransform;
    // Node to parent: a 2D placement written by computeNodeToParentTransform alone (the
    // visit's product relies on its zeros and ones).
    mutable Mat4 m_transform;
    // Changed only through Node's own functions, which keep m_hasChildren.
    std::vector<Node*> m_children;
    int32_t m_GUIType = GUI_TYPE_NODE;  // the system's
    Rect m_boundBox;                    // the system's

    Vec2 m_position;
    float m_positionZ = 0.0f;
    Vec2 m_anchorPoint;
    Vec2 m_anchorPointInPoints;
    Size m_contentSize;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    float m_rotation = 0.0f;   // rotation skew X (and the plain rotation)
    float m_rotationY = 0.0f;  // rotation skew Y
    float m_skewX = 0.0f, m_skewY = 0.0f;
    bool m_ignoreAnchorPointForPosition = false;
    bool m_running = false;
    unsigned m_orderOfArrival = 0;
    int m_tag = INVALID_TAG;
    std::string m_name;
    void* m_userData = nullptr;
    Node* m_parent = nullptr;

    uint8_t m_displayedOpacity = 255, m_realOpacity = 255;
    Color3B m_displayedColor, m_realColor;
    bool m_cascadeOpacityEnabled = false, m_cascadeColorEnabled = false;

    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
    EventDispatcher* m_eventDispatcher;

private:
    // The visit of a node with marks of its own, camera facing, children or a render group.
    void visitChanged(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // The visit past the node's own transform: its render group, children and drawing.
    void visitChildren(Renderer* renderer, uint32_t flags);
    const Mat4& computeNodeToParentTransform() const;
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, size_t index, bool cleanup);
    // The camera-facing transform; false when the node is outside the camera's view.
    bool computeCameraFacingTransform(const RendererCameraData& camera);
};

}  // namespace e2d
