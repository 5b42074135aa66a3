#pragma once
// The clipping node (GUI type 23): its children show only where its stencil node draws (or,
// inverted, only where it does not), through the graphics device's stencil buffer. Nested
// clipping nodes each take one stencil layer, counted by one global counter while the scene is
// visited: layer L owns bit 1 << L and its content passes where bits 0 to L are all set, so
// a child clipping node shows only inside its parent's area too (masks 3, 7, 15 ...).
//
// The visit records, in a renderer group at the node's global z:
//   key -1000  the layer's bit cleared over the whole target (and bit 0, which every mask
//              holds, set): a stencil-only draw, so siblings and inverted nodes start clean;
//   key -1000  the stencil state that writes the bit where the stencil node draws (test
//              Never, so no colour is written; on failure Replace, Zero when inverted);
//   key -500   the stencil node, drawn with its own global z set to -500 for the draw and
//              then restored. Only that node's own key changes: its children keep their own
//              keys, and so draw as content, after the content state;
//   key -400   the content state: test Equal against the node's mask;
//   then       the children as a node visits them;
//   key 1000   the enclosing clipping node's content state again, or stenciling off when the
//              node is the outermost one.
// The stencil has 8 bits: bit 0 and seven layers. A clipping node deeper than that logs once
// and shows its children unclipped by itself (still inside its parents' areas).
// Main thread only; the layer counter is a plain global.
#include "platform/engine2d/nodes/Node.h"

namespace rt {
struct DeviceStencilState;
}

namespace e2d {

class ClippingNode : public Node {
public:
    static constexpr int GUI_TYPE_CLIPPING_NODE = 23;
    static constexpr int kMaxStencilLayers = 7;

    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override { return true; }
    bool init(Node* stencil);

    // Retained; the node enters and leaves the running scene with the clipping node. The
    // clipping node itself or one of its ancestors is refused (logged): its stencil walks
    // would go round for ever. A stencil whose tree comes to hold the clipping node later is
    // walked up to the clipping node and no further (logged once).
    void setStencil(Node* stencil);
    Node* getStencil() const { return m_stencil; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }
    // Kept for scripts; the stencil is written wherever the stencil node's shapes lie.
    void setAlphaThreshold(float threshold) { m_alphaThreshold = threshold; }
    float getAlphaThreshold() const { return m_alphaThreshold; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // The stencil layer of the clipping node being visited (0 outside any).
    static int getStencilLayer() { return s_layer; }
    // The states a visit records, as the device makes them from their descriptions.
    static const rt::DeviceStencilState* clearState(int layer, bool inverted);
    static const rt::DeviceStencilState* writeState(int layer, bool inverted);
    static const rt::DeviceStencilState* contentState(int layer);
    static const rt::DeviceStencilState* offState();
    static int maskOf(int layer) { return (1 << layer) | ((1 << layer) - 1); }

protected:
    ClippingNode();
    ~ClippingNode() override;

private:
    void drawClearQuad(Renderer* renderer);
    // True when a walk reached this node again through its own stencil (logged once); the
    // walk stops there.
    bool insideOwnStencil();
    // One of the stencil's walks (enter, exit, cleanup) with this node marked inside it.
    void walkStencil(Node* stencil, void (Node::*step)());

    Node* m_stencil = nullptr;
    bool m_inverted = false;
    bool m_depthLogged = false;
    bool m_walkingStencil = false;
    bool m_cycleLogged = false;
    float m_alphaThreshold = 1.0f;
    // Stays in place until the frame is drawn (the renderer reads it then).
    VertexQuad m_clearQuad;

    static int s_layer;
};

}  // namespace e2d
