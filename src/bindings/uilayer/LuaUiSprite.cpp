// ui.Sprite, ui.SpriteBatchNode and ui.ProgressTimer.
#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "platform/engine2d/nodes/ProgressTimer.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/nodes/SpriteBatchNode.h"
#include "platform/engine2d/textures/UiTexture2D.h"

namespace zvb {

namespace {

using e2d::Sprite;

// Gives Lua scripts the textured nodes: sprites, batches of sprites and progress displays built
// around a sprite. Thin functions fix one signature for each form of a call, and the registration
// at the end ties them and the directly bound members to script names. Textures pass through as
// UiTexture2D pointers, so one obtained from a sprite or a batch can be handed to another create
// call. No state is held here, and none of the functions adds a reference of its own to what it
// passes on or returns.
Sprite* Sprite_create0() { return Sprite::create(); }
Sprite* Sprite_create1(std::string file) { return Sprite::create(file); }
Sprite* Sprite_createWithTexture1(UiTexture2D* t) { return Sprite::createWithTexture(t); }
// Limits the sprite to the part of the texture inside r, where the form without a rectangle leaves
// the area to the engine.
Sprite* Sprite_createWithTexture2(UiTexture2D* t, e2d::Rect r) { return Sprite::createWithTexture(t, r); }
// The third form also says whether the area is stored rotated in the texture; the shorter forms
// leave that to the engine. A script that needs the flag must give the rectangle too, since the
// form is picked by the number of arguments.
Sprite* Sprite_createWithTexture3(UiTexture2D* t, e2d::Rect r, bool rotated) {
    return Sprite::createWithTexture(t, r, rotated);
}
// Takes a texture object, not a file name. A script that has only a file name uses create or
// initWithFile instead.
void Sprite_setTexture(Sprite* s, UiTexture2D* t) { s->setTexture(t); }
UiTexture2D* Sprite_getTexture(Sprite* s) { return s->getTexture(); }
void Sprite_setTextureRect(Sprite* s, e2d::Rect r) { s->setTextureRect(r); }
e2d::Rect Sprite_getTextureRect(Sprite* s) { return s->getTextureRect(); }
// Scripts name the frame by string; finding the frame under that name is left to the engine.
void Sprite_setSpriteFrame(Sprite* s, std::string name) { s->setSpriteFrame(name); }
// Works on a sprite that already exists and returns the engine's success flag, whereas create with
// a file name returns a new sprite.
bool Sprite_initWithFile(Sprite* s, std::string file) { return s->initWithFile(file); }
// The effect colour is a Color4F, a different type from the Color4B that LayerColor is created
// with, so the two need separate conversions from script values.
void Sprite_setEffectColor(Sprite* s, e2d::Color4F c) { s->setEffectColor(c); }
e2d::Color4F Sprite_getEffectColor(Sprite* s) { return s->getEffectColor(); }
UiTexture2D* Sprite_getAlphaTexture(Sprite* s) { return s->getAlphaTexture(); }

e2d::SpriteBatchNode* Batch_create1(std::string file) { return e2d::SpriteBatchNode::create(file); }
// Hands on the capacity the script asks for; the one-argument form leaves it to the engine.
e2d::SpriteBatchNode* Batch_create2(std::string file, int capacity) {
    return e2d::SpriteBatchNode::create(file, capacity);
}
e2d::SpriteBatchNode* Batch_createWithTexture1(UiTexture2D* t) { return e2d::SpriteBatchNode::createWithTexture(t); }
e2d::SpriteBatchNode* Batch_createWithTexture2(UiTexture2D* t, int capacity) {
    return e2d::SpriteBatchNode::createWithTexture(t, capacity);
}
UiTexture2D* Batch_getTexture(e2d::SpriteBatchNode* b) { return b->getTexture(); }

// Wraps a sprite that the script has made beforehand. The sprite can be exchanged later through
// setSprite, so getSprite need not return the one given here.
e2d::ProgressTimer* Progress_create(Sprite* s) { return e2d::ProgressTimer::create(s); }
Sprite* Progress_getSprite(e2d::ProgressTimer* p) { return p->getSprite(); }

}  // namespace

// Needs Node to be registered already, because the three classes here all name it as their base.
// They do not depend on one another, so their order among themselves is free.
void registerUiLayerSprites(lua_State* L) {
    // The arity lists must match the functions above: create takes nothing or a file name,
    // createWithTexture takes one to three arguments. A texture passed to create would meet the
    // file name form, which is why the texture forms have a name of their own.
    registerClass(L, classSpec<Sprite, e2d::Node>("Sprite", "lua_uiLayer_Sprite_"),
                  {
                      {"create", classFnByArity<0, &Sprite_create0, &Sprite_create1>},
                      {"createWithTexture", classFnByArity<1, &Sprite_createWithTexture1, &Sprite_createWithTexture2,
                                                           &Sprite_createWithTexture3>},
                      {"initWithFile", method<&Sprite_initWithFile>},
                      {"setTexture", method<&Sprite_setTexture>},
                      {"getTexture", method<&Sprite_getTexture>},
                      {"setTextureRect", method<&Sprite_setTextureRect>},
                      {"getTextureRect", method<&Sprite_getTextureRect>},
                      {"isTextureRectRotated", method<&Sprite::isTextureRectRotated>},
                      {"setSpriteFrame", method<&Sprite_setSpriteFrame>},
                      {"setFlippedX", method<&Sprite::setFlippedX>},
                      {"isFlippedX", method<&Sprite::isFlippedX>},
                      {"setFlippedY", method<&Sprite::setFlippedY>},
                      {"isFlippedY", method<&Sprite::isFlippedY>},
                      {"setOpacityModifyRGB", method<&Sprite::setOpacityModifyRGB>},
                      {"isOpacityModifyRGB", method<&Sprite::isOpacityModifyRGB>},
                      {"getAlphaTexture", method<&Sprite_getAlphaTexture>},
                      // The system's additions.
                      {"setEffect", method<&Sprite::setEffect>},
                      {"getEffect", method<&Sprite::getEffect>},
                      {"setEffectColor", method<&Sprite_setEffectColor>},
                      {"getEffectColor", method<&Sprite_getEffectColor>},
                  });
    // Derives from Node, not from Sprite, so the texture getter and the effect pair are entered
    // again for this class. Sprite methods left out here, such as setTexture, are not available on
    // a batch.
    registerClass(L, classSpec<e2d::SpriteBatchNode, e2d::Node>("SpriteBatchNode", "lua_uiLayer_SpriteBatchNode_"),
                  {
                      {"create", classFnByArity<1, &Batch_create1, &Batch_create2>},
                      {"createWithTexture", classFnByArity<1, &Batch_createWithTexture1, &Batch_createWithTexture2>},
                      {"getTexture", method<&Batch_getTexture>},
                      {"setEffect", method<&e2d::SpriteBatchNode::setEffect>},
                      {"getEffect", method<&e2d::SpriteBatchNode::getEffect>},
                  });
    // Also based on Node, so the sprite's own settings are not methods of the timer. A script
    // reaches them through the wrapped sprite, for example timer:getSprite():setFlippedX(true).
    registerClass(L, classSpec<e2d::ProgressTimer, e2d::Node>("ProgressTimer", "lua_uiLayer_ProgressTimer_"),
                  {
                      {"create", classFn<&Progress_create>},
                      {"setSprite", method<&e2d::ProgressTimer::setSprite>},
                      {"getSprite", method<&Progress_getSprite>},
                      {"setType", method<&e2d::ProgressTimer::setType>},
                      {"getType", method<&e2d::ProgressTimer::getType>},
                      {"setPercentage", method<&e2d::ProgressTimer::setPercentage>},
                      {"getPercentage", method<&e2d::ProgressTimer::getPercentage>},
                      {"setMidpoint", method<&e2d::ProgressTimer::setMidpoint>},
                      {"getMidpoint", method<&e2d::ProgressTimer::getMidpoint>},
                      {"setBarChangeRate", method<&e2d::ProgressTimer::setBarChangeRate>},
                      {"getBarChangeRate", method<&e2d::ProgressTimer::getBarChangeRate>},
                      {"setReverseDirection", method<&e2d::ProgressTimer::setReverseDirection>},
                      {"isReverseDirection", method<&e2d::ProgressTimer::isReverseDirection>},
                  });
}

}  // namespace zvb
