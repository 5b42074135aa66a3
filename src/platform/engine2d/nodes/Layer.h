#pragma once
// Layers: a window-sized node (GUI type 20), and the colour layer (GUI type 21) that fills its
// content size with one colour through the renderer's white texture.
#include "platform/engine2d/nodes/Node.h"

namespace e2d {

class Layer : public Node {
public:
    static constexpr int GUI_TYPE_LAYER = 20;
    static Layer* create();
    bool init() override;

protected:
    Layer();
};

class LayerColor : public Layer {
public:
    static constexpr int GUI_TYPE_LAYER_COLOR = 21;
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);

    void setContentSize(const Size& size) override;
    void changeWidth(float width) { setContentSize(Size(width, m_contentSize.height)); }
    void changeHeight(float height) { setContentSize(Size(m_contentSize.width, height)); }
    void changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }
    const VertexQuad& getQuad() const { return m_quad; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    LayerColor();
    void updateColor() override;

private:
    VertexQuad m_quad;
};

}  // namespace e2d
