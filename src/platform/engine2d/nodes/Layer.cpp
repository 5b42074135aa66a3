/*
 * Builds two kinds of node: a layer that forwards touches to virtual handlers, and one that also
 * draws a coloured rectangle. Enabling touches creates a listener whose callbacks call the layer's
 * handlers; changing the mode replaces it, so listener type and stored mode stay in step. The
 * coloured layer keeps one quad, whose corners come from the content size and whose colour comes
 * from the displayed colour and opacity that Node works out. Its draw hands that quad to the
 * renderer.
 */
#include "platform/engine2d/nodes/Layer.h"

#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/events/EventListener.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/engine2d/renderer/Renderer.h"

namespace e2d {

namespace {
// Takes over the reference that new gave. A failed init destroys the node and yields null;
// otherwise the node is autoreleased, so a caller who wants to keep it must retain it or add it to
// a parent.
template <typename T>
T* finish(T* node, bool ok) {
    if (!ok) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}
}  // namespace

Layer::Layer() {
    m_GUIType = GUI_TYPE_LAYER;
    // The position then names the layer's lower left corner, while scale and rotation still work
    // about the centre set by the anchor below.
    m_ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer* Layer::create() {
    Layer* layer = new Layer();
    return finish(layer, layer->init());
}

Layer::~Layer() {
    // The node's destructor takes the listener off the dispatcher.
    if (m_touchListener) m_touchListener->release();
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    // Without this return a second enable would register a second listener and lose the pointer to
    // the first.
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    if (enabled) {
        listenToTouches();
    } else {
        stopListeningToTouches();
    }
}

void Layer::setTouchMode(Touch::DispatchMode mode) {
    if (m_touchMode == mode) return;
    // Stored before the listener is rebuilt, because listenToTouches reads it to choose the
    // listener's type. With touches disabled, storing it is all that happens.
    m_touchMode = mode;
    if (m_touchEnabled) {
        // Must come before listening again: listenToTouches overwrites m_touchListener, and the
        // old listener would stay registered with its reference never given back.
        stopListeningToTouches();
        listenToTouches();
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (m_swallowsTouches == swallows) return;
    m_swallowsTouches = swallows;
    // The mode test makes the cast valid, since a live listener was built for the current mode. In
    // the other mode the flag is just kept until a one-by-one listener is created.
    if (m_touchListener && m_touchMode == Touch::DispatchMode::ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(m_touchListener)->setSwallowTouches(swallows);
}

void Layer::listenToTouches() {
    if (m_touchMode == Touch::DispatchMode::ONE_BY_ONE) {
        EventListenerTouchOneByOne* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(m_swallowsTouches);
        // The callbacks hold a bare pointer to the layer and no reference, so they must not run
        // after it is destroyed. The calls are virtual, so a subclass's overrides are reached.
        l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        m_touchListener = l;
    } else {
        EventListenerTouchAllAtOnce* l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        m_touchListener = l;
    }
    // The layer's own reference, given back by stopListeningToTouches or the destructor.
    m_touchListener->retain();
    m_eventDispatcher->addEventListenerWithSceneGraphPriority(m_touchListener, this);
}

void Layer::stopListeningToTouches() {
    if (!m_touchListener) return;
    m_eventDispatcher->removeEventListener(m_touchListener);
    m_touchListener->release();
    // Null makes a repeated call do nothing and keeps the destructor from releasing the listener
    // twice.
    m_touchListener = nullptr;
}

bool Layer::onTouchBegan(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
    // Claims nothing by default: a subclass in one-by-one mode must override this and return true
    // to get the touch's moves and end.
    return false;
}
void Layer::onTouchMoved(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
}
void Layer::onTouchEnded(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
}
void Layer::onTouchCancelled(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
}
void Layer::onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {
    (void)touches;
    (void)event;
}
void Layer::onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {
    (void)touches;
    (void)event;
}
void Layer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {
    (void)touches;
    (void)event;
}
void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
    (void)touches;
    (void)event;
}

LayerColor::LayerColor() {
    m_GUIType = GUI_TYPE_LAYER_COLOR;
    // White texture coordinates: the whole (white) texture.
    m_quad.tl.uv = {0.0f, 1.0f};
    m_quad.bl.uv = {0.0f, 0.0f};
    m_quad.tr.uv = {1.0f, 1.0f};
    m_quad.br.uv = {1.0f, 0.0f};
}

LayerColor* LayerColor::create() {
    LayerColor* layer = new LayerColor();
    return finish(layer, layer->init());
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = new LayerColor();
    return finish(layer, layer->initWithColor(color, width, height));
}

// Replaces Layer::init without calling it, as initWithColor sets the size itself. The default is
// fully transparent black.
bool LayerColor::init() {
    const Size s = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Written straight to the fields, with no parent colour multiplied in; a cascading parent
    // applies its own when the layer is added to it. Alpha becomes the node's opacity.
    m_displayedColor = m_realColor = Color3B(color.r, color.g, color.b);
    m_displayedOpacity = m_realOpacity = color.a;
    setContentSize(Size(width, height));
    updateColor();
    return true;
}

// Corners are in the node's own space with the origin at the lower left: 200 by 100 puts tl at (0,
// 100) and br at (200, 0).
void LayerColor::setContentSize(const Size& size) {
    m_quad.tl.position = Vec3(0.0f, size.height, 0.0f);
    m_quad.bl.position = Vec3(0.0f, 0.0f, 0.0f);
    m_quad.tr.position = Vec3(size.width, size.height, 0.0f);
    m_quad.br.position = Vec3(size.width, 0.0f, 0.0f);
    Layer::setContentSize(size);
}

// Node calls this after recomputing the displayed colour or opacity, which carries a parent's
// cascade into the four vertices.
void LayerColor::updateColor() {
    const Color4B c(m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity);
    m_quad.tl.colour = m_quad.bl.colour = m_quad.tr.colour = m_quad.br.colour = c;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    // The texture first: then only the renderer, the transform and the layer wait out the call.
    UiTexture2D* white = renderer->getWhiteTexture();
    renderer->drawQuads(white, guiMaterials().texture, 1, transform, 1, &m_quad, m_globalZOrder, nullptr);
}

}  // namespace e2d
