/*
 * Connects a 2D sprite to the resource user it mixes in. A factory makes the sprite and, except
 * for a plain or frame-made one, starts a binding. The answer comes back through OnTextureFinish,
 * perhaps before the factory returns, and ends in scriptNotify.
 */
#include "ui2d/sprite/SpriteUI.h"

#include "platform/engine2d/script/ScriptEngine.h"

namespace {

// The sprite comes in holding the reference from new: a failed one is released, a good one goes to
// the autorelease pool, so the caller must retain what it keeps.
SpriteUI* finish(SpriteUI* sprite, bool ok) {
    if (!ok) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

SpriteUI::SpriteUI() { m_GUIType = GUI_TYPE_SPRITE_UI; }

// The binding goes while the sprite is still whole.
SpriteUI::~SpriteUI() { clear(); }

SpriteUI* SpriteUI::create() {
    SpriteUI* sprite = new SpriteUI();
    return finish(sprite, sprite->init());
}

SpriteUI* SpriteUI::createWithSpriteFrame(e2d::SpriteFramePod* frame) {
    SpriteUI* sprite = new SpriteUI();
    return finish(sprite, sprite->initWithSpriteFrame(frame));
}

SpriteUI* SpriteUI::createWithResZSpriteLoader(const char* resName, const char* frameName, int luaHandler) {
    SpriteUI* sprite = new SpriteUI();
    // The binding step always returns true, so null here means init failed; a missing picture is
    // reported to the handler as false.
    return finish(sprite, sprite->init() && sprite->initWithResZspriteLoader(resName, frameName, luaHandler));
}

SpriteUI* SpriteUI::createWithFile(const char* resName) {
    SpriteUI* sprite = new SpriteUI();
    return finish(sprite, sprite->init() && sprite->initWithResFile(resName));
}

SpriteUI* SpriteUI::createWithData(e2d::Data* data, const char* name) {
    SpriteUI* sprite = new SpriteUI();
    return finish(sprite, sprite->init() && sprite->initWithData(data, name));
}

SpriteUI* SpriteUI::createWithData(const void* bytes, std::size_t size, const char* name) {
    SpriteUI* sprite = new SpriteUI();
    return finish(sprite, sprite->init() && sprite->initWithData(bytes, size, name));
}

void SpriteUI::OnTextureFinish(e2d::SpriteFramePod* frame) {
    if (frame) {
        // What was set on the sprite before its picture came stays: a layout sets its keys
        // whenever the picture arrives.
        const e2d::Vec2 anchor = getAnchorPoint();
        // Read before initWithSpriteFrame, which sets the sprite up anew.
        const bool flippedX = isFlippedX(), flippedY = isFlippedY(), modifyRGB = isOpacityModifyRGB();
        initWithSpriteFrame(frame);
        if (!m_useResAnchor) setAnchorPoint(anchor);
        setFlippedX(flippedX);
        setFlippedY(flippedY);
        setOpacityModifyRGB(modifyRGB);
        onUISourceLoaded();
    }
    scriptNotify(frame != nullptr);
}

void SpriteUI::scriptNotify(bool ok) {
    if (!m_luaHandler) return;
    // Taken first: a handler that binds the sprite again keeps its own handler.
    const int handler = takeLuaHandler();
    // Keeps the sprite alive should the handler drop its last other reference.
    retain();
    e2d::ScriptEngine* engine = e2d::ScriptEngine::getInstance();
    engine->pushUiObject(this, "ui.SpriteUI");
    engine->pushBoolean(ok);
    engine->executeFunctionByHandler(handler, 2);
    engine->clean();
    // takeLuaHandler has zeroed the stored id, so clear can no longer remove this handler.
    engine->removeScriptHandler(handler);
    release();
}
