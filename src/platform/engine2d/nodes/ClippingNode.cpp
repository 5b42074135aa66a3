/*
 * Records the stencil states and draws that limit a node's children to the shape of a stencil
 * node. visit takes a layer from the global counter, clears that layer's bit, has the stencil node
 * write it, and then draws the children under a test of all bits up to that layer. Afterwards it
 * gives the layer back and restores the enclosing state. The stencil is not a child, so enter,
 * exit and cleanup are passed on to it by hand, with a flag that stops a walk coming back to this
 * node.
 */
#include "platform/engine2d/nodes/ClippingNode.h"

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/engine2d/renderer/Renderer.h"
#include "platform/runtime/gfx/GfxDevice.h"

namespace e2d {

// Raised and lowered in pairs by visit, so it is back at 0 when the outermost clipping node is
// done.
int ClippingNode::s_layer = 0;

namespace {

// Far beyond any target: the clearing draw covers whatever the camera shows.
const float kClearExtent = 1.0e5f;

// Only a failed stencil test can change the buffer. The states that write use the test Never, so
// each pixel they cover takes the fail operation.
rt::GfxStencilFace face(rt::CompareFunc compare, rt::StencilOp fail) {
    rt::GfxStencilFace f;
    f.compare = compare;
    f.fail = fail;
    f.pass = rt::StencilOp::Keep;
    f.zFail = rt::StencilOp::Keep;
    return f;
}

const rt::DeviceStencilState* make(int readMask, int writeMask, rt::CompareFunc compare, rt::StencilOp fail,
                                   bool enabled = true) {
    rt::GfxStencilDesc d;
    d.enabled = enabled;
    d.readMask = static_cast<uint8_t>(readMask);
    d.writeMask = static_cast<uint8_t>(writeMask);
    d.front = d.back = face(compare, fail);
    return rt::GfxDevice::CreateStencilState(d);
}

}  // namespace

ClippingNode::ClippingNode() {
    m_GUIType = GUI_TYPE_CLIPPING_NODE;
    const Vec3 corners[4] = {Vec3(-kClearExtent, kClearExtent, 0.0f), Vec3(-kClearExtent, -kClearExtent, 0.0f),
                             Vec3(kClearExtent, kClearExtent, 0.0f), Vec3(kClearExtent, -kClearExtent, 0.0f)};
    // The same order as corners: top left, bottom left, top right, bottom right.
    Vertex2D* v[4] = {&m_clearQuad.tl, &m_clearQuad.bl, &m_clearQuad.tr, &m_clearQuad.br};
    for (int i = 0; i < 4; ++i) {
        v[i]->position = corners[i];
        v[i]->colour = Color4B(255, 255, 255, 255);
    }
}

ClippingNode::~ClippingNode() {
    if (m_stencil) m_stencil->release();
}

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* node = new ClippingNode();
    if (!node->init(stencil)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool ClippingNode::init(Node* stencil) {
    setStencil(stencil);
    return true;
}

// May be called while the node is running: the old stencil then leaves the scene and the new one
// enters it. Null removes the stencil, and setting the current one again does nothing.
void ClippingNode::setStencil(Node* stencil) {
    if (stencil == m_stencil) return;
    for (const Node* n = this; stencil && n; n = n->getParent()) {
        if (n == stencil) {
            E2D_ASSERT(false, "stencil is this node or one of its ancestors. It can't be set");
            return;
        }
    }
    // Retained before the old stencil is released, as the new one may be held only by the old
    // one's tree and would otherwise be destroyed with it.
    if (stencil) stencil->retain();
    if (m_stencil) {
        if (m_running) walkStencil(m_stencil, &Node::onExit);
        m_stencil->release();
    }
    m_stencil = stencil;
    if (m_stencil && m_running) walkStencil(m_stencil, &Node::onEnter);
}

bool ClippingNode::insideOwnStencil() {
    if (!m_walkingStencil) return false;
    if (!m_cycleLogged) {
        log("ClippingNode: the stencil of \"%s\" holds the node itself; its walks stop there", m_name.c_str());
        m_cycleLogged = true;
    }
    return true;
}

// The call through the member pointer is virtual, so a stencil's own override runs. The mark has
// to cover the whole walk, since insideOwnStencil relies on it.
void ClippingNode::walkStencil(Node* stencil, void (Node::*step)()) {
    m_walkingStencil = true;
    (stencil->*step)();
    m_walkingStencil = false;
}

// The node enters before its stencil, while onExit and cleanup take the stencil first, the reverse
// order.
void ClippingNode::onEnter() {
    if (insideOwnStencil()) return;
    Node::onEnter();
    if (m_stencil) walkStencil(m_stencil, &Node::onEnter);
}

void ClippingNode::onExit() {
    if (insideOwnStencil()) return;
    if (m_stencil) walkStencil(m_stencil, &Node::onExit);
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (insideOwnStencil()) return;
    if (m_stencil) walkStencil(m_stencil, &Node::cleanup);
    Node::cleanup();
}

// For layer 2 the mask is 4 | 1 = 5. Reference 1 clears bit 2 and sets bit 0; the inverted
// reference 5 sets both. Bit 1, which belongs to the enclosing layer, is outside the write mask
// and survives.
const rt::DeviceStencilState* ClippingNode::clearState(int layer, bool inverted) {
    (void)inverted;  // the reference tells what is written
    const int bit = 1 << layer;
    return make(bit | 1, bit | 1, rt::CompareFunc::Never, rt::StencilOp::Replace);
}

// Replace copies the layer's bit from the reference, so visit passes that bit; Zero ignores the
// reference. The mask is the single bit, so the stencil's shape does not disturb other layers.
const rt::DeviceStencilState* ClippingNode::writeState(int layer, bool inverted) {
    const int bit = 1 << layer;
    return make(bit, bit, rt::CompareFunc::Never, inverted ? rt::StencilOp::Zero : rt::StencilOp::Replace);
}

// Layer 2 compares with mask 7. A pixel inside both stencils holds 7 and passes; one inside the
// inner stencil alone holds 5 and fails, which is how the parent's area limits the child. Keep
// leaves the buffer unchanged for later draws.
const rt::DeviceStencilState* ClippingNode::contentState(int layer) {
    const int mask = maskOf(layer);
    return make(mask, mask, rt::CompareFunc::Equal, rt::StencilOp::Keep);
}

const rt::DeviceStencilState* ClippingNode::offState() {
    return make(255, 255, rt::CompareFunc::Always, rt::StencilOp::Keep, false);
}

void ClippingNode::drawClearQuad(Renderer* renderer) {
    // Identity: the quad is in the renderer's world, wherever the node is.
    renderer->drawQuads(renderer->getWhiteTexture(), guiMaterials().texture, 1, Mat4(), 1, &m_clearQuad, -1000,
                        nullptr);
}

// Both early returns come before pushGroup and the layer count, so the group and the counter stay
// balanced.
void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!m_visible) return;
    uint32_t flags = 0;
    if (!visitTransform(renderer, parentTransform, parentFlags, &flags)) return;
    renderer->pushGroup(m_globalZOrder);

    bool clipping = m_stencil != nullptr;
    // With seven layers taken, the next bit would be 1 << 8 = 256, which does not fit the 8-bit
    // masks.
    if (clipping && s_layer >= kMaxStencilLayers) {
        if (!m_depthLogged) {
            log("ClippingNode: more than %d nested clipping nodes, \"%s\" does not clip", kMaxStencilLayers,
                m_name.c_str());
            m_depthLogged = true;
        }
        clipping = false;
    }

    if (clipping) {
        // The layer stays taken while the stencil and the children are visited, so a clipping node
        // in either gets the next one. Siblings reuse the same number, which is why the bit is
        // cleared on each visit.
        const int layer = ++s_layer;
        const int bit = 1 << layer;
        // Every mask holds bit 0, so it is set wherever a layer's bit is cleared; an inverted
        // node starts from its bit set everywhere and takes it away under the stencil.
        renderer->setStencilState(clearState(layer, m_inverted), m_inverted ? (bit | 1) : 1, -1000);
        drawClearQuad(renderer);
        renderer->setStencilState(writeState(layer, m_inverted), bit, -1000);
        const int stencilZ = m_stencil->getGlobalZOrder();
        m_stencil->setGlobalZOrder(-500.0f);
        // This node's transform is passed as the parent's, so the stencil is placed relative to
        // the clipping node, like a child.
        m_stencil->visit(renderer, m_modelViewTransform, flags);
        m_stencil->setGlobalZOrder(static_cast<float>(stencilZ));
        renderer->setStencilState(contentState(layer), maskOf(layer), -400);
    }

    visitChildrenAndDraw(renderer, flags);

    if (clipping) {
        // After the decrement this is the enclosing node's layer. Leaving layer 2 restores layer 1
        // with mask 3; leaving layer 1 gives 0 and turns the test off, so nodes drawn later are
        // not clipped.
        const int layer = --s_layer;
        if (layer > 0) {
            renderer->setStencilState(contentState(layer), maskOf(layer), 1000);
        } else {
            renderer->setStencilState(offState(), 0, 1000);
        }
    }
    renderer->popGroup();
}

}  // namespace e2d
