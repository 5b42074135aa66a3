/*
 * Implements the scene tree: nodes own their children by reference, and carry placement, colour,
 * actions and touch listeners with them. Setters change a field and mark what depends on it dirty;
 * the work waits until the node is visited or asked for its transform. A visit runs from parent to
 * children, passing the model-view transform and change flags down, and recomputes a transform
 * when the node, an ancestor or, for camera-facing nodes, the camera changed. Colour and opacity
 * are pushed down at once instead. Entering and leaving a running scene resumes and pauses the
 * node's updates, actions and listeners, and cleanup removes updates and actions.
 */
#include "platform/engine2d/nodes/Node.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/engine2d/actions/Action.h"
#include "platform/engine2d/actions/ActionManager.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/renderer/Renderer.h"

namespace e2d {

// Raised in the constructor and lowered in the destructor, so it counts the nodes in existence.
int32_t g_liveNodeCount = 0;

namespace {

// Shared by all nodes and raised whenever a child is added or reordered. It ranks siblings of
// equal local z, the later one drawn on top.
unsigned s_globalOrderOfArrival = 1;

// Indexed by GUI type, so the order is fixed: entry 20 is the layer and 21 the colour layer, as
// their constants say. A new type also needs the array size and the bound in getGUIName changed.
const char* const kGUINames[28] = {
    "",
    "ui.Control",
    "ui.Sprite",
    "ui.Label",
    "ui.Scale9Sprite",
    "ui.ControlButton",
    "ui.ControlCheckButton",
    "ui.ControlRadioButton",
    "ui.ControlRadioButtonEx",
    "ui.EditBox",
    "ui.Switch",
    "ui.Slider",
    "ui.ScrollView",
    "ui.Tab",
    "ui.TabSub",
    "ui.ControlRichLabel",
    "ui.Node",
    "ui.LabelArtFont",
    "ui.SpriteUI",
    "ui.Scale9SpriteUI",
    "ui.Layer",
    "ui.LayerColor",
    "ui.ProgressTimer",
    "ui.ClippingNode",
    "ui.ArtFontBatchNode",
    "ui.TableView",
    "ui.MyParticleSystem",
    "ui.TableViewCell",
};

const float kDegToRad = 3.14159265358979f / 180.0f;

// An empty rect still counts as a point: (0, 0, 0, 0) joined with (10, 10, 5, 5) gives (0, 0, 15,
// 15).
Rect unionOf(const Rect& a, const Rect& b) {
    const float minX = std::min(a.getMinX(), b.getMinX()), minY = std::min(a.getMinY(), b.getMinY());
    const float maxX = std::max(a.getMaxX(), b.getMaxX()), maxY = std::max(a.getMaxY(), b.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Nodes live wherever the heap put them: fetch the next sibling's first two lines (what its
// visit reads, and the model-view transform it writes) while this one is visited.
inline void prefetchNext(Node* const* next, Node* const* end) {
    // The last child has no next sibling, and end must not be dereferenced.
    if (next == end) return;
    const char* p = reinterpret_cast<const char*>(*next);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
}

// Four floats in one register (GCC and Clang vector extensions, on x86 and ARM alike).
typedef float Float4 __attribute__((vector_size(16)));
// Holds lanes that are only moved, and serves as the shuffle mask below.
typedef int32_t Int4 __attribute__((vector_size(16)));

// Lane i of v in all four lanes: one shuffle of a column loaded whole.
#if defined(__clang__)
#define E2D_SPLAT(v, i) reinterpret_cast<Float4>(__builtin_shufflevector((v), (v), i, i, i, i))
#else
// GCC's __builtin_shuffle wants its mask as an integer vector with lanes as wide as the data's,
// hence Int4.
#define E2D_SPLAT(v, i) reinterpret_cast<Float4>(__builtin_shuffle((v), Int4{i, i, i, i}))
#endif

// parent x placement, for a placement as computeNodeToParentTransform makes it: columns
// (a, b, 0, 0), (c, d, 0, 0), (0, 0, 1, 0) and (tx, ty, tz, 1), given as its terms a, b, c, d,
// tx, ty, tz (and one more float, unused, for the second load). Column after column it takes
// the general product's sums in the general product's order, the placement's zero terms
// included (they decide the sign of a zero, and infinities give what they give there), so
// the result is Mat4::Multiply's to the bit, with half its work.
inline void multiplyByPlacement(const Mat4& parent, const float* terms, Mat4& out) {
    // All inputs are loaded before anything is written, so out may be the same matrix as parent.
    // Copying with memcpy also asks no 16-byte alignment of the matrices or the terms.
    Float4 p0, p1, p2, p3;
    std::memcpy(&p0, parent.m_Data + 0, 16);
    std::memcpy(&p1, parent.m_Data + 4, 16);
    std::memcpy(&p2, parent.m_Data + 8, 16);
    std::memcpy(&p3, parent.m_Data + 12, 16);
    Int4 abcd, t;
    std::memcpy(&abcd, terms, 16);
    std::memcpy(&t, terms + 4, 16);
    const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Float4 z0 = p0 * zero, z1 = p1 * zero, z2 = p2 * zero, z3 = p3 * zero;
    // (x + z2) + z3 is x + (z2 + z3) to the bit: each is x unless zeros or not-a-numbers
    // decide, and those decide alike in both.
    const Float4 z23 = z2 + z3;
    // A result column is the parent's columns weighted by one placement column: here a and b, with
    // the two zero terms added as z23.
    const Float4 r0 = p0 * E2D_SPLAT(abcd, 0) + p1 * E2D_SPLAT(abcd, 1) + z23;
    const Float4 r1 = p0 * E2D_SPLAT(abcd, 2) + p1 * E2D_SPLAT(abcd, 3) + z23;
    const Float4 r2 = z0 + z1 + p2 + z3;
    // The placement's last column ends in 1, so p3 is added unscaled. With a parent that only
    // moves by (10, 20) and a placement at (5, 7, 0), this gives (15, 27, 0, 1).
    const Float4 r3 = p0 * E2D_SPLAT(t, 0) + p1 * E2D_SPLAT(t, 1) + p2 * E2D_SPLAT(t, 2) + p3;
    std::memcpy(out.m_Data + 0, &r0, 16);
    std::memcpy(out.m_Data + 4, &r1, 16);
    std::memcpy(out.m_Data + 8, &r2, 16);
    std::memcpy(out.m_Data + 12, &r3, 16);
}

#undef E2D_SPLAT

}  // namespace

const char* getGUIName(int type) {
    // An unknown type gets the same empty name as type 0, never null.
    if (type < 0 || type > 27) return "";
    return kGUINames[type];
}

Node* Node::create() {
    Node* node = new Node();
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

Node::Node() {
    ++g_liveNodeCount;
    // The managers are fetched once and used for the node's whole life; the references taken below
    // are given back at the end of the destructor.
    Director* director = Director::getInstance();
    m_scheduler = director->getScheduler();
    m_actionManager = director->getActionManager();
    m_eventDispatcher = director->getEventDispatcher();
    // Held so that a node outliving the director can still unregister itself.
    m_scheduler->retain();
    m_actionManager->retain();
    m_eventDispatcher->retain();
}

Node::~Node() {
    --g_liveNodeCount;
    if (m_parent) {
        // Released while still a child: someone dropped a reference it did not own. Unlink
        // without releasing again, the object is already going.
        log("[wraning?]this Node have _parent before delete~ and this name is %s \n", m_name.c_str());
        std::vector<Node*>& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_parent->m_hasChildren = !siblings.empty();
        m_parent = nullptr;
    }
    // Swapped out first, so that code run by a child's release finds an empty list here and cannot
    // disturb the loop.
    std::vector<Node*> children;
    children.swap(m_children);
    m_hasChildren = false;
    for (Node* child : children) {
        // Cleared before the release, or a child destroyed by it would take the branch above and
        // search this node's list for itself.
        child->m_parent = nullptr;
        child->release();
    }
    // Unregister first, release after: the release may drop the last reference, and the manager
    // could then no longer be called.
    m_actionManager->removeAllActionsFromTarget(this);
    m_scheduler->unscheduleUpdate(this);
    m_eventDispatcher->removeEventListenersForTarget(this);
    m_eventDispatcher->release();
    m_actionManager->release();
    m_scheduler->release();
}

// ---- hierarchy --------------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (!child) {
        E2D_ASSERT(false, "Argument must be non-nil");
        return;
    }
    // A child added without z or tag keeps those it already has, such as a z set before it had a
    // parent.
    addChild(child, child->m_localZOrder, child->m_tag);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        E2D_ASSERT(false, "Argument must be non-nil");
        return;
    }
    addChild(child, localZOrder, child->m_tag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    E2D_ASSERT(child != nullptr, "Argument must be non-nil");
    if (!child) return;
    E2D_ASSERT(child->m_parent == nullptr, "child already added. It can't be added again");
    if (child->m_parent) return;
    // A node under itself would close a cycle that every walk of the tree (enter, exit,
    // visit, cleanup) goes round for ever, and that no release could free.
    for (const Node* n = this; n; n = n->m_parent) {
        if (n == child) {
            E2D_ASSERT(false, "child is this node or one of its ancestors. It can't be added");
            return;
        }
    }
    // The child is linked before it enters, so its onEnter can already reach its parent. Under a
    // parent that is not running it enters later, with the parent's own onEnter. The parent's
    // displayed colour and opacity go in last, where they cascade.
    insertChild(child, localZOrder);
    child->m_tag = tag;
    if (m_running) child->onEnter();
    if (m_cascadeColorEnabled) child->updateDisplayedColor(m_displayedColor);
    if (m_cascadeOpacityEnabled) child->updateDisplayedOpacity(m_displayedOpacity);
}

// Does the linking alone; entering and colours are addChild's part. The reference taken here is
// the parent's, given back when the child is detached or the parent destroyed.
void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    m_children.push_back(child);
    // Must follow m_children wherever that changes: visit reads this flag and not the list, and
    // would draw a node as a leaf if it were stale.
    m_hasChildren = true;
    // Sorting waits for the next visit, so adding many children costs one sort.
    m_reorderChildDirty = true;
    child->m_parent = this;
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = s_globalOrderOfArrival++;
    // The stored model-view transform belongs to the former place in the tree and must be rebuilt
    // under the new parent.
    child->markTransformDirty();
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // Exit and cleanup run while the child still has its parent, so overrides can use it. They may
    // also change this node's list, which is why index is checked again below.
    if (m_running) child->onExit();
    if (cleanup) child->cleanup();
    child->m_parent = nullptr;
    // The child may have been moved while it exited; find it again.
    if (index >= m_children.size() || m_children[index] != child) {
        auto it = std::find(m_children.begin(), m_children.end(), child);
        if (it == m_children.end()) {
            child->release();
            return;
        }
        index = static_cast<size_t>(it - m_children.begin());
    }
    // Erasing keeps the order of the others, so a sorted list stays sorted without another sort.
    m_children.erase(m_children.begin() + static_cast<long>(index));
    m_hasChildren = !m_children.empty();
    // Comes last because it may destroy the child.
    child->release();
}

// A null pointer or a node that is not a direct child is ignored.
void Node::removeChild(Node* child, bool cleanup) {
    if (!child || m_children.empty()) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(child, static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // With the list already empty, a child that asks for its own removal in onExit finds nothing
    // to remove, and is released once, by this loop.
    children.swap(m_children);
    m_hasChildren = false;
    for (Node* child : children) {
        if (m_running) child->onExit();
        if (cleanup) child->cleanup();
        child->m_parent = nullptr;
        child->release();
    }
}

// The parent's reference may be the last one, so this node can be destroyed before the call
// returns; members must not be touched afterwards.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

// Looks at direct children, not deeper. If several share the tag, the first in list order wins,
// and a sort can change which that is. Null when there is none.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : m_children)
        if (child->m_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : m_children)
        if (child->m_name == name) return child;
    return nullptr;
}

// Orders by local z, then by arrival. Children with (z, arrival) of (1, 5), (0, 9) and (1, 3) end
// up as (0, 9), (1, 3), (1, 5). std::sort is not stable, so it is the arrival number that keeps
// equal z in a fixed order.
void Node::sortAllChildren() {
    if (!m_reorderChildDirty) return;
    std::sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        return a->m_localZOrder != b->m_localZOrder ? a->m_localZOrder < b->m_localZOrder
                                                    : a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_reorderChildDirty = false;
}

// The new arrival number moves the child behind its siblings of the same z in the list, so it is
// drawn over them, even if its z did not change.
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child) return;
    child->m_orderOfArrival = s_globalOrderOfArrival++;
    child->m_localZOrder = localZOrder;
    m_reorderChildDirty = true;
}

// ---- placement --------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    // The placement setters return on an equal value, so setting the same position every frame
    // leaves the node clean and its visit on the short path.
    if (m_position == position) return;
    m_position = position;
    markTransformDirty();
}

void Node::setPositionZ(float z) {
    if (m_positionZ == z) return;
    m_positionZ = z;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (m_anchorPoint == anchor) return;
    m_anchorPoint = anchor;
    // The anchor in points is size times anchor, (100, 50) for a 200 by 100 node anchored at its
    // middle. setContentSize keeps the same product, since either factor can change.
    m_anchorPointInPoints = Vec2(m_contentSize.width * anchor.x, m_contentSize.height * anchor.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (m_ignoreAnchorPointForPosition == ignore) return;
    m_ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (m_contentSize == size) return;
    m_contentSize = size;
    m_anchorPointInPoints = Vec2(size.width * m_anchorPoint.x, size.height * m_anchorPoint.y);
    markTransformDirty();
    // Kept apart from the transform's flag so that visit can tell draw and the children that a
    // size changed.
    m_contentSizeDirty = true;
}

void Node::setScale(float scale) {
    if (m_scaleX == scale && m_scaleY == scale) return;
    m_scaleX = m_scaleY = scale;
    markTransformDirty();
}

void Node::setScaleX(float sx) {
    if (m_scaleX == sx) return;
    m_scaleX = sx;
    markTransformDirty();
}

void Node::setScaleY(float sy) {
    if (m_scaleY == sy) return;
    m_scaleY = sy;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    // Equal angles for both axes make a plain rotation; the two skew setters below turn one axis
    // alone. Both fields are compared because an earlier skew may have left them different.
    if (m_rotation == degrees && m_rotationY == degrees) return;
    m_rotation = m_rotationY = degrees;
    markTransformDirty();
}

void Node::setRotationSkewX(float degrees) {
    if (m_rotation == degrees) return;
    m_rotation = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees) {
    if (m_rotationY == degrees) return;
    m_rotationY = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    if (m_skewX == degrees) return;
    m_skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    if (m_skewY == degrees) return;
    m_skewY = degrees;
    markTransformDirty();
}

void Node::setLocalZOrder(int localZOrder) {
    if (m_localZOrder == localZOrder) return;
    if (m_parent) {
        // Goes through the parent so that the child also gets a new arrival number and the list is
        // marked for sorting. Without a parent the value is kept for addChild.
        m_parent->reorderChild(this, localZOrder);
    } else {
        m_localZOrder = localZOrder;
    }
    // Touch listeners of scene-graph priority follow the drawing order, so the dispatcher has to
    // learn that it changed.
    m_eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder) {
    // Toward zero; values beyond the 32-bit range stop at its ends.
    int32_t z;
    // True for not-a-number alone, which differs from itself. Casting it or an out-of-range value
    // to an integer is undefined, so these cases are taken before the cast.
    if (!(globalZOrder == globalZOrder)) {
        z = 0;
    } else if (globalZOrder >= 2147483647.0f) {
        // As a float this constant is rounded up to 2147483648. The next float below it is
        // 2147483520, which the cast can hold.
        z = INT_MAX;
    } else if (globalZOrder <= -2147483648.0f) {
        z = INT_MIN;
    } else {
        // The fraction is dropped: 1.9 becomes 1 and -1.9 becomes -1, so global z values less than
        // 1 apart can fall together.
        z = static_cast<int32_t>(globalZOrder);
    }
    if (z == m_globalZOrder) return;
    m_globalZOrder = z;
    m_eventDispatcher->setDirtyForNode(this);
}

// Rebuilds the cached matrix, and its terms for multiplyByPlacement, from the placement fields. It
// is const because these are caches. The reference returned is to the node's own matrix, which the
// next rebuild overwrites.
const Mat4& Node::computeNodeToParentTransform() const {
    float x = m_position.x, y = m_position.y;
    // Adding the anchor here cancels its subtraction at the end when there is no scale or turn. A
    // 200 by 100 node anchored at its middle, at (10, 20) with scale 2, has its centre at (110,
    // 70) and its corner at x = 110 - 2 * 100 = -90.
    if (m_ignoreAnchorPointForPosition) {
        x += m_anchorPointInPoints.x;
        y += m_anchorPointInPoints.y;
    }
    // The horizontal axis turns by rotation skew Y, the vertical one by rotation skew X.
    float cx = 1.0f, sx = 0.0f, cy = 1.0f, sy = 0.0f;
    if (m_rotation != 0.0f) {
        // The minus makes positive degrees turn clockwise with y up: at 90 the x axis points to
        // (0, -1) and the y axis to (1, 0).
        const float radians = -m_rotation * kDegToRad;
        cx = std::cos(radians);
        sx = std::sin(radians);
    }
    // The common case of a plain rotation reuses the sine and cosine. If the angles differ and
    // this one is zero, the starting values 1 and 0 already fit.
    if (m_rotationY == m_rotation) {
        cy = cx;
        sy = sx;
    } else if (m_rotationY != 0.0f) {
        const float radians = -m_rotationY * kDegToRad;
        cy = std::cos(radians);
        sy = std::sin(radians);
    }
    // T(position) * R * S * K(skew) * T(-anchor in points)
    float* m = m_transform.m_Data;
    m[0] = cy * m_scaleX;
    m[1] = sy * m_scaleX;
    m[2] = 0.0f;
    m[3] = 0.0f;
    m[4] = -sx * m_scaleY;
    m[5] = cx * m_scaleY;
    if (m_skewX != 0.0f || m_skewY != 0.0f) {
        const float tx = std::tan(m_skewX * kDegToRad), ty = std::tan(m_skewY * kDegToRad);
        // Copied first because each new column mixes both old ones. With no rotation or scale, a
        // skew X of 45 degrees gives a tangent of 1 and moves the point (0, 10) to (10, 10).
        const float a = m[0], b = m[1], c = m[4], d = m[5];
        m[0] = a + ty * c;
        m[1] = b + ty * d;
        m[4] = tx * a + c;
        m[5] = tx * b + d;
    }
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 0.0f;
    m[9] = 0.0f;
    m[10] = 1.0f;
    m[11] = 0.0f;
    const float ax = m_anchorPointInPoints.x, ay = m_anchorPointInPoints.y;
    // Chosen so that the anchor point lands on (x, y) after scale, rotation and skew; it therefore
    // has to use the finished columns.
    m[12] = x - (m[0] * ax + m[4] * ay);
    m[13] = y - (m[1] * ax + m[5] * ay);
    m[14] = m_positionZ;
    m[15] = 1.0f;
    // The order is the one multiplyByPlacement reads: a, b, c, d, tx, ty, tz. The short path in
    // visit passes this array directly, so it must be refreshed together with the matrix.
    float* t = m_placement;
    t[0] = m[0];
    t[1] = m[1];
    t[2] = m[4];
    t[3] = m[5];
    t[4] = m[12];
    t[5] = m[13];
    t[6] = m[14];
    m_transformDirty = false;
    return m_transform;
}

// Multiplies each ancestor's placement on the left, up to the root. It does not read the
// model-view transform stored by the last visit, so changes made since then count.
Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

// The box is in the parent's space and upright. Bit 0 of i picks the x and bit 1 the y of a
// corner, and the first corner seeds the limits. A 10 by 20 node anchored at (0, 0) and turned by
// 90 degrees gives a box 20 wide and 10 high.
Rect Node::getBoundingBox() const {
    const Mat4& t = getNodeToParentTransform();
    const float xs[2] = {0.0f, m_contentSize.width}, ys[2] = {0.0f, m_contentSize.height};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const rt::Vector3f p = t.MultiplyPoint3(rt::Vector3f(xs[i & 1], ys[i >> 1], 0.0f));
        if (i == 0 || p.x < minX) minX = p.x;
        if (i == 0 || p.x > maxX) maxX = p.x;
        if (i == 0 || p.y < minY) minY = p.y;
        if (i == 0 || p.y > maxY) maxY = p.y;
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// The point is taken at z 0 in the node's plane, and the z of the result is dropped.
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    const rt::Vector3f p = getNodeToWorldTransform().MultiplyPoint3(rt::Vector3f(nodePoint.x, nodePoint.y, 0.0f));
    return Vec2(p.x, p.y);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Mat4 inverse;
    getNodeToWorldTransform().Invert(inverse);
    const rt::Vector3f p = inverse.MultiplyPoint3(rt::Vector3f(worldPoint.x, worldPoint.y, 0.0f));
    return Vec2(p.x, p.y);
}

// ---- colour and opacity -----------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    // The real opacity is what was asked for; the displayed one set here is at once recomputed
    // with the parent's share.
    m_displayedOpacity = m_realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Works in int, where 255 * 255 fits, and rounds down: a real opacity of 200 under a parent
    // showing 128 gives 25600 / 255 = 100. A parent value of 255 changes nothing.
    m_displayedOpacity = static_cast<uint8_t>(m_realOpacity * parentOpacity / 255);
    // Runs after the new value is stored, as overrides copy it into their vertices.
    updateColor();
    if (m_cascadeOpacityEnabled)
        for (Node* child : m_children) child->updateDisplayedOpacity(m_displayedOpacity);
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    // A parent that does not cascade counts as 255, whatever its own opacity.
    if (m_parent && m_parent->m_cascadeOpacityEnabled) parentOpacity = m_parent->m_displayedOpacity;
    updateDisplayedOpacity(parentOpacity);
}

void Node::setColor(const Color3B& color) {
    m_displayedColor = m_realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Channels are multiplied separately, so a pure red parent leaves a child just its red part.
    m_displayedColor.r = static_cast<uint8_t>(m_realColor.r * parentColor.r / 255);
    m_displayedColor.g = static_cast<uint8_t>(m_realColor.g * parentColor.g / 255);
    m_displayedColor.b = static_cast<uint8_t>(m_realColor.b * parentColor.b / 255);
    updateColor();
    if (m_cascadeColorEnabled)
        for (Node* child : m_children) child->updateDisplayedColor(m_displayedColor);
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (m_parent && m_parent->m_cascadeColorEnabled) parentColor = m_parent->m_displayedColor;
    updateDisplayedColor(parentColor);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (m_cascadeOpacityEnabled == enabled) return;
    // Set before the update, which passes the opacity on to the children only if the flag is
    // already true.
    m_cascadeOpacityEnabled = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        m_displayedOpacity = m_realOpacity;
        // 255 is the neutral factor, so children go back to their real opacity, and their own
        // descendants follow where they cascade.
        for (Node* child : m_children) child->updateDisplayedOpacity(255);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (m_cascadeColorEnabled == enabled) return;
    m_cascadeColorEnabled = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        m_displayedColor = m_realColor;
        // White plays the part that 255 plays for opacity.
        for (Node* child : m_children) child->updateDisplayedColor(Color3B::WHITE);
    }
}

// ---- drawing ----------------------------------------------------------------------------

bool Node::computeCameraFacingTransform(const RendererCameraData& camera) {
    const rt::Vector3f v = rt::Vector3f(m_position.x, m_position.y, m_positionZ) - camera.eye;
    const float length = rt::Magnitude(v);
    if (!(length > 0.0f)) return false;  // at the eye: no direction to face along
    const float d = rt::Dot(v, camera.direction);
    // d is the depth along the view direction and d / length the cosine of the angle from it. For
    // v = (0, 3, 4) and direction (0, 0, 1) that is 4 / 5 = 0.8: visible with a limit of 0.7,
    // culled with 0.9.
    if (d < 0.0f || d / length < camera.viewAngleCos) return false;
    // The scale grows with depth, which offsets the shrinking of perspective and keeps the size on
    // screen steady.
    const float k = d * camera.pixelSizeFactor;
    float* m = m_modelViewTransform.m_Data;
    const float* r = camera.rotation.m_Data;
    // Copies the three axis columns scaled by k; the fourth entry of each column stays 0.
    for (int i = 0; i < 12; ++i) m[i] = (i % 4 == 3) ? 0.0f : r[i] * k;
    m[12] = m_position.x;
    m[13] = m_position.y;
    m[14] = m_positionZ;
    m[15] = 1.0f;
    return true;
}

// The halves of the visit below for the nodes whose visits put something between them. The
// visit itself keeps its own copy of both: it runs for every node of every frame.
bool Node::visitTransform(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags, uint32_t* flagsOut) {
    uint32_t flags = parentFlags;
    if (m_transformUpdated | m_contentSizeDirty) {
        if (m_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
        if (m_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
        m_transformUpdated = false;
        m_contentSizeDirty = false;
    }

    if (m_cameraFacing) {
        const RendererCameraData& camera = renderer->cameraData();
        // A camera move alone also calls for a new placement, though no node changed. Otherwise
        // the last result holds, m_cameraCulled included.
        if ((flags & FLAGS_DIRTY_MASK) || camera.cameraChanged) {
            m_cameraCulled = !computeCameraFacingTransform(camera);
            flags |= FLAGS_TRANSFORM_DIRTY;  // the children follow the new placement
        }
        if (m_cameraCulled) return false;
    } else if (flags & FLAGS_DIRTY_MASK) {
        multiplyByPlacement(parentTransform, placementTerms(), m_modelViewTransform);
    }
    *flagsOut = flags;
    return true;
}

// The same order as visitChildren, but it opens no render group.
void Node::visitChildrenAndDraw(Renderer* renderer, uint32_t flags) {
    if (m_children.empty()) {
        draw(renderer, m_modelViewTransform, flags);
        return;
    }
    // Has to precede the pointers below, since sorting moves the elements, and the first loop
    // relies on negative z coming first.
    sortAllChildren();
    // Raw pointers into the vector: a draw or a child's visit must not add or remove children of
    // this node, or they would dangle.
    Node* const* child = m_children.data();
    Node* const* const end = child + m_children.size();
    for (; child != end && (*child)->m_localZOrder < 0; ++child) {
        prefetchNext(child + 1, end);
        (*child)->visit(renderer, m_modelViewTransform, flags);
    }
    draw(renderer, m_modelViewTransform, flags);
    for (; child != end; ++child) {
        prefetchNext(child + 1, end);
        (*child)->visit(renderer, m_modelViewTransform, flags);
    }
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!m_visible) return;
    // Most nodes of a frame are leaves outside render groups that did not change themselves:
    // they take their parent's transform and draw, without a call before the draw.
    if (!(m_transformUpdated | m_contentSizeDirty | m_transformDirty | m_cameraFacing | m_hasChildren |
          m_renderGroup)) {
        // m_placement can be used directly because the test above found m_transformDirty false.
        // With no dirty flag from the parent, the model-view transform of an earlier visit still
        // holds.
        if (parentFlags & FLAGS_DIRTY_MASK)
            multiplyByPlacement(parentTransform, m_placement, m_modelViewTransform);
        draw(renderer, m_modelViewTransform, parentFlags);
        return;
    }
    visitChanged(renderer, parentTransform, parentFlags);
}

void Node::visitChanged(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A local copy, so this node's changes reach its own children but not its siblings.
    uint32_t flags = parentFlags;
    // Cleared only when set: a node that did not change leaves its first line clean.
    if (m_transformUpdated | m_contentSizeDirty) {
        if (m_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
        if (m_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
        m_transformUpdated = false;
        m_contentSizeDirty = false;
    }

    if (m_cameraFacing) {
        const RendererCameraData& camera = renderer->cameraData();
        if ((flags & FLAGS_DIRTY_MASK) || camera.cameraChanged) {
            m_cameraCulled = !computeCameraFacingTransform(camera);
            flags |= FLAGS_TRANSFORM_DIRTY;  // the children follow the new placement
        }
        // Skips the whole subtree. Leaving this state takes a new computation, which also sets the
        // transform flag, so the children catch up then.
        if (m_cameraCulled) return;
    } else if (flags & FLAGS_DIRTY_MASK) {
        // Asks placementTerms() instead of reading m_placement, as the placement may be out of
        // date on this path.
        multiplyByPlacement(parentTransform, placementTerms(), m_modelViewTransform);
    }

    if (!m_hasChildren && !m_renderGroup) {
        draw(renderer, m_modelViewTransform, flags);
        return;
    }
    visitChildren(renderer, flags);
}

void Node::visitChildren(Renderer* renderer, uint32_t flags) {
    // Pairs with popGroup at the end, so nothing in between may return early.
    if (m_renderGroup) renderer->pushGroup(m_globalZOrder);
    // The children below local z 0, the node itself, the rest.
    if (m_children.empty()) {
        draw(renderer, m_modelViewTransform, flags);
    } else {
        sortAllChildren();
        Node* const* child = m_children.data();
        Node* const* const end = child + m_children.size();
        // Children with z -1, 0 and 2 give the order -1, the node itself, 0, 2: a child at z 0 is
        // drawn over its parent.
        for (; child != end && (*child)->m_localZOrder < 0; ++child) {
            prefetchNext(child + 1, end);
            (*child)->visit(renderer, m_modelViewTransform, flags);
        }
        draw(renderer, m_modelViewTransform, flags);
        for (; child != end; ++child) {
            prefetchNext(child + 1, end);
            (*child)->visit(renderer, m_modelViewTransform, flags);
        }
    }
    if (m_renderGroup) renderer->popGroup();
}

void Node::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)renderer;
    (void)transform;
    (void)flags;
}

Rect Node::getLocalRect() {
    // The stored box is kept once it has a width; until then the content size is used, and a node
    // without width of its own also takes in its children's boxes.
    if (m_boundBox.size.width < 0.000001f) {
        m_boundBox = Rect(0.0f, 0.0f, m_contentSize.width, m_contentSize.height);
        if (m_contentSize.width < 0.000001f) {
            for (Node* child : m_children) m_boundBox = unionOf(m_boundBox, child->getLocalRect());
        }
    }
    return m_boundBox;
}

void Node::autoScaleToScreen(bool enable) {
    if (m_cameraFacing == enable) return;
    m_cameraFacing = enable;
    // Drops the result of an earlier camera test; marking the transform dirty makes the next visit
    // place the node anew in whichever way now applies.
    m_cameraCulled = false;
    markTransformDirty();
}

// ---- life in a scene ----------------------------------------------------------------------

void Node::onEnter() {
    // Copy: a child's onEnter may change the list.
    std::vector<Node*> children = m_children;
    // Children enter before the node itself; onExit goes the other way round.
    for (Node* child : children) child->onEnter();
    // Actions and updates started while the node was not running were registered paused, and begin
    // here.
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
    m_eventDispatcher->resumeEventListenersForTarget(this);
    m_running = true;
}

// Pauses and removes nothing, so a node taken out without cleanup goes on where it stopped when it
// enters again.
void Node::onExit() {
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
    m_eventDispatcher->pauseEventListenersForTarget(this);
    m_running = false;
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->onExit();
}

// Removes actions and updates for the whole subtree, for good. Event listeners are left alone
// here; the destructor removes those.
void Node::cleanup() {
    stopAllActions();
    m_scheduler->unscheduleUpdate(this);
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->cleanup();
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Paused if the node is not in a running scene; onEnter resumes it.
    m_actionManager->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { m_actionManager->removeAllActionsFromTarget(this); }
// Passes no target, unlike the calls by tag, which look for the tag among this node's actions.
void Node::stopAction(Action* action) { m_actionManager->removeAction(action); }
void Node::stopActionByTag(int tag) { m_actionManager->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return m_actionManager->getActionByTag(tag, this); }
int Node::getNumberOfRunningActions() const { return m_actionManager->getNumberOfRunningActionsInTarget(this); }

void Node::scheduleUpdate() { m_scheduler->scheduleUpdate(this, 0, !m_running); }
void Node::unscheduleUpdate() { m_scheduler->unscheduleUpdate(this); }

}  // namespace e2d
