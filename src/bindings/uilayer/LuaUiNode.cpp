// ui.Ref, ui.Node, ui.Scene, ui.Layer and ui.LayerColor.
#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/ScriptRetains.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "platform/engine2d/actions/Action.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/nodes/Layer.h"
#include "platform/engine2d/nodes/Node.h"
#include "platform/engine2d/nodes/Scene.h"

namespace zvb {

namespace {

using e2d::Node;

// Gives Lua scripts the node tree: small free functions adapt engine calls, and one registration
// function enters them, next to directly bound members, under the names scripts use. A script call
// goes through a class entry to a wrapper or straight to the engine member, and the result returns
// the same way. Nothing is kept here between calls; the state lives in the nodes and behind
// ScriptRetains. Classes are registered from the root down because a derived one names its base,
// and Ref and Node must also be in place before the groups that build on them.
void Node_addChild1(Node* n, Node* child) { n->addChild(child); }
// The forms of one name are separate functions because a pointer to an engine member carries
// neither default arguments nor a choice between overloads. A script's addChild(c, 5) lands here
// and leaves the tag to the engine; addChild(c) leaves both z and tag to it.
void Node_addChild2(Node* n, Node* child, int z) { n->addChild(child, z); }
void Node_addChild3(Node* n, Node* child, int z, int tag) { n->addChild(child, z, tag); }
void Node_removeChild1(Node* n, Node* child) { n->removeChild(child); }
// Passes on the script's own choice about cleanup, where the form without the flag leaves that
// choice to the engine's removeChild.
void Node_removeChild2(Node* n, Node* child, bool cleanup) { n->removeChild(child, cleanup); }
// Takes no flag, so the engine's own choice about cleanup applies. A script that has to choose
// uses removeFromParentAndCleanup, which is bound straight to the member.
void Node_removeFromParent(Node* n) { n->removeFromParent(); }
void Node_removeAllChildren(Node* n) { n->removeAllChildren(); }
Node* Node_getChildByTag(Node* n, int tag) { return n->getChildByTag(tag); }
Node* Node_getChildByName(Node* n, std::string name) { return n->getChildByName(name); }
Node* Node_getParent(Node* n) { return n->getParent(); }
// Returns the vector by value, so the caller gets the child list as it stood at the call: children
// added or removed later do not show in it. The copy holds plain pointers and does not itself
// retain the nodes.
std::vector<Node*> Node_getChildren(Node* n) { return n->getChildren(); }
int Node_getChildrenCount(Node* n) { return static_cast<int>(n->getChildrenCount()); }
void Node_setPosition1(Node* n, e2d::Vec2 p) { n->setPosition(p); }
void Node_setPosition2(Node* n, float x, float y) { n->setPosition(x, y); }
// Moves along one axis by reading the other back and setting the whole position, so it takes the
// same route as setPosition. For a node at (10, 20), setPositionX(5) calls setPosition(5, 20).
void Node_setPositionX(Node* n, float x) { n->setPosition(x, n->getPosition().y); }
// The mirror case: x is read back and kept, so a node at (10, 20) given 7 gets setPosition(10, 7).
void Node_setPositionY(Node* n, float y) { n->setPosition(n->getPosition().x, y); }
float Node_getPositionX(Node* n) { return n->getPosition().x; }
float Node_getPositionY(Node* n) { return n->getPosition().y; }
void Node_setScale1(Node* n, float s) { n->setScale(s); }
// Sets the axes one after the other, so between the two calls the node has its new x scale and
// still its old y scale. setScale(2, 3) becomes setScaleX(2), then setScaleY(3), while the
// one-argument form hands its single factor to the engine's setScale.
void Node_setScale2(Node* n, float sx, float sy) {
    n->setScaleX(sx);
    n->setScaleY(sy);
}
e2d::Action* Node_runAction(Node* n, e2d::Action* a) { return n->runAction(a); }
e2d::Action* Node_getActionByTag(Node* n, int tag) { return n->getActionByTag(tag); }
std::string Node_getName(Node* n) { return n->getName(); }
void Node_setName(Node* n, std::string name) { n->setName(name); }
e2d::Vec2 Node_convertToWorldSpace(Node* n, e2d::Vec2 p) { return n->convertToWorldSpace(p); }
e2d::Vec2 Node_convertToNodeSpace(Node* n, e2d::Vec2 p) { return n->convertToNodeSpace(p); }
void Node_setBoundBox(Node* n, e2d::Rect r) { n->setBoundBox(r); }
e2d::Rect Node_getBoundBox(Node* n) { return n->getBoundBox(); }

e2d::Scene* Scene_create() { return e2d::Scene::create(); }
e2d::Layer* Layer_create() { return e2d::Layer::create(); }
e2d::LayerColor* LayerColor_create0() { return e2d::LayerColor::create(); }
e2d::LayerColor* LayerColor_create1(e2d::Color4B c) { return e2d::LayerColor::create(c); }
// There is no form with two arguments: a script gives nothing, a colour, or a colour with both
// width and height. The arity list in the LayerColor entry below names the same three functions,
// so a further form needs a change in both places.
e2d::LayerColor* LayerColor_create3(e2d::Color4B c, float w, float h) { return e2d::LayerColor::create(c, w, h); }

}  // namespace

// Has to run before the sprite and texture groups, whose classes name Node and Ref as their bases.
// The order of the calls inside matters for the same reason.
void registerUiLayerNodes(lua_State* L) {
    // The root class, hence a spec without a base type. Taking, dropping and autoreleasing a
    // reference all go to ScriptRetains instead of Ref's own members, so these three belong
    // together and should change together; only the count is read from Ref directly. Two of them
    // are entered as plain functions with a signature text of their own rather than through
    // method<>.
    registerClass(L, classSpec<e2d::Ref>("Ref", "lua_uiLayer_Ref_"),
                  {
                      {"retain", method<&ScriptRetains::retain>},
                      {"release", &ScriptRetains::luaRelease, nullptr, "method (); ui"},
                      {"autorelease", &ScriptRetains::luaAutorelease, nullptr, "method () -> the object; ui"},
                      {"getReferenceCount", method<&e2d::Ref::getReferenceCount>},
                  });

    // The strings are what scripts depend on: renaming a wrapper changes nothing for them,
    // renaming a string breaks their calls. Members with a single fitting signature are bound
    // directly, the others through the functions above. The number that leads an arity list is not
    // the smallest accepted count: addChild has 3 there, yet its first form takes just the child.
    registerClass(L, classSpec<Node, e2d::Ref>("Node", "lua_uiLayer_Node_"),
                  {
                      {"create", classFn<&Node::create>},
                      {"addChild", methodByArity<3, &Node_addChild1, &Node_addChild2, &Node_addChild3>},
                      {"removeChild", methodByArity<2, &Node_removeChild1, &Node_removeChild2>},
                      {"removeFromParent", method<&Node_removeFromParent>},
                      {"removeFromParentAndCleanup", method<&Node::removeFromParentAndCleanup>},
                      {"removeAllChildren", method<&Node_removeAllChildren>},
                      {"removeAllChildrenWithCleanup", method<&Node::removeAllChildrenWithCleanup>},
                      {"getChildByTag", method<&Node_getChildByTag>},
                      {"getChildByName", method<&Node_getChildByName>},
                      {"getChildren", method<&Node_getChildren>},
                      {"getChildrenCount", method<&Node_getChildrenCount>},
                      {"getParent", method<&Node_getParent>},
                      {"reorderChild", method<&Node::reorderChild>},
                      {"sortAllChildren", method<&Node::sortAllChildren>},
                      {"setPosition", methodByArity<1, &Node_setPosition1, &Node_setPosition2>},
                      {"getPosition", method<&Node::getPosition>},
                      {"setPositionX", method<&Node_setPositionX>},
                      {"setPositionY", method<&Node_setPositionY>},
                      {"getPositionX", method<&Node_getPositionX>},
                      {"getPositionY", method<&Node_getPositionY>},
                      {"setPositionZ", method<&Node::setPositionZ>},
                      {"getPositionZ", method<&Node::getPositionZ>},
                      {"setAnchorPoint", method<&Node::setAnchorPoint>},
                      {"getAnchorPoint", method<&Node::getAnchorPoint>},
                      {"setIgnoreAnchorPointForPosition", method<&Node::setIgnoreAnchorPointForPosition>},
                      {"isIgnoreAnchorPointForPosition", method<&Node::isIgnoreAnchorPointForPosition>},
                      {"setContentSize", method<&Node::setContentSize>},
                      {"getContentSize", method<&Node::getContentSize>},
                      {"setScale", methodByArity<1, &Node_setScale1, &Node_setScale2>},
                      {"getScale", method<&Node::getScale>},
                      {"setScaleX", method<&Node::setScaleX>},
                      {"setScaleY", method<&Node::setScaleY>},
                      {"getScaleX", method<&Node::getScaleX>},
                      {"getScaleY", method<&Node::getScaleY>},
                      {"setRotation", method<&Node::setRotation>},
                      {"getRotation", method<&Node::getRotation>},
                      {"setVisible", method<&Node::setVisible>},
                      {"isVisible", method<&Node::isVisible>},
                      {"setLocalZOrder", method<&Node::setLocalZOrder>},
                      {"getLocalZOrder", method<&Node::getLocalZOrder>},
                      {"setGlobalZOrder", method<&Node::setGlobalZOrder>},
                      {"getGlobalZOrder", method<&Node::getGlobalZOrder>},
                      {"setTag", method<&Node::setTag>},
                      {"getTag", method<&Node::getTag>},
                      {"setOpacity", method<&Node::setOpacity>},
                      {"getOpacity", method<&Node::getOpacity>},
                      {"getDisplayedOpacity", method<&Node::getDisplayedOpacity>},
                      {"setColor", method<&Node::setColor>},
                      {"getColor", method<&Node::getColor>},
                      {"getDisplayedColor", method<&Node::getDisplayedColor>},
                      {"setCascadeOpacityEnabled", method<&Node::setCascadeOpacityEnabled>},
                      {"isCascadeOpacityEnabled", method<&Node::isCascadeOpacityEnabled>},
                      {"setCascadeColorEnabled", method<&Node::setCascadeColorEnabled>},
                      {"isCascadeColorEnabled", method<&Node::isCascadeColorEnabled>},
                      {"convertToWorldSpace", method<&Node_convertToWorldSpace>},
                      {"convertToNodeSpace", method<&Node_convertToNodeSpace>},
                      {"isRunning", method<&Node::isRunning>},
                      {"runAction", method<&Node_runAction>},
                      {"stopAllActions", method<&Node::stopAllActions>},
                      {"stopAction", method<&Node::stopAction>},
                      {"stopActionByTag", method<&Node::stopActionByTag>},
                      {"getActionByTag", method<&Node_getActionByTag>},
                      {"getNumberOfRunningActions", method<&Node::getNumberOfRunningActions>},
                      {"getEventDispatcher", method<&Node::getEventDispatcher>},
                      {"cleanup", method<&Node::cleanup>},
                      {"getGUIType", method<&Node::getGUIType>},
                      // The system's additions.
                      {"enableRenderGroup", method<&Node::enableRenderGroup>},
                      {"isRenderGroup", method<&Node::isRenderGroup>},
                      {"autoScaleToScreen", method<&Node::autoScaleToScreen>},
                      {"setBoundBox", method<&Node_setBoundBox>},
                      {"getBoundBox", method<&Node_getBoundBox>},
                      {"setName", method<&Node_setName>},
                      {"getName", method<&Node_getName>},
                  });

    // Adds only its own create, which makes a Scene where the inherited one would make a plain
    // Node. The remaining methods come from the Node base.
    registerClass(L, classSpec<e2d::Scene, e2d::Node>("Scene", "lua_uiLayer_Scene_"),
                  {
                      {"create", classFn<&Scene_create>},
                  });
    registerClass(L, classSpec<e2d::Layer, e2d::Node>("Layer", "lua_uiLayer_Layer_"),
                  {
                      {"create", classFn<&Layer_create>},
                  });
    // The base is Layer, not Node, so the Layer entry just above must stay ahead of this one;
    // Node's methods are reached through it.
    registerClass(L, classSpec<e2d::LayerColor, e2d::Layer>("LayerColor", "lua_uiLayer_LayerColor_"),
                  {
                      {"create", classFnByArity<0, &LayerColor_create0, &LayerColor_create1, &LayerColor_create3>},
                      {"initWithColor", method<&e2d::LayerColor::initWithColor>},
                      {"changeWidth", method<&e2d::LayerColor::changeWidth>},
                      {"changeHeight", method<&e2d::LayerColor::changeHeight>},
                  });
}

}  // namespace zvb
