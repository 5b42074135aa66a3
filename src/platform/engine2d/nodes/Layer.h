#pragma once
// Layers: a window-sized node (GUI type 20), and the colour layer (GUI type 21) that fills its
// content size with one colour through the renderer's white texture.
//
// A layer hears touches once they are enabled: it then has a touch listener of scene-graph
// priority (so the layer drawn on top hears first, and only while it is in a running scene)
// that hands the touches to its virtual handlers, all of a phase at once or one at a time as
// its touch mode says. One at a time, a touch whose began the layer answers true is the
// layer's: it hears its moves and its end, and, with swallowing on (the default), no listener
// after it hears of it.
#include <vector>

#include "platform/engine2d/events/Touch.h"
#include "platform/engine2d/nodes/Node.h"

namespace e2d {

class Event;
class EventListener;

class Layer : public Node {
public:
    static constexpr int GUI_TYPE_LAYER = 20;
    static Layer* create();
    bool init() override;

    virtual void setTouchEnabled(bool enabled);
    virtual bool isTouchEnabled() const { return m_touchEnabled; }
    // A change while touches are enabled listens again in the new mode.
    virtual void setTouchMode(Touch::DispatchMode mode);
    Touch::DispatchMode getTouchMode() const { return m_touchMode; }
    virtual void setSwallowsTouches(bool swallows);
    virtual bool isSwallowsTouches() const { return m_swallowsTouches; }

    // One at a time: true claims the touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // All at once.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

protected:
    Layer();
    ~Layer() override;

private:
    void listenToTouches();
    void stopListeningToTouches();

    bool m_touchEnabled = false;
    bool m_swallowsTouches = true;
    Touch::DispatchMode m_touchMode = Touch::DispatchMode::ALL_AT_ONCE;
    EventListener* m_touchListener = nullptr;  // retained; registered while touches are enabled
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
