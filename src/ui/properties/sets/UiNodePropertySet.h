#pragma once
// The property set of every 2D node (GUI type 16, layout type "UiNode"), and the base of
// every other set: placement, anchor, size, scale, skew, rotation, z orders, visibility and
// the render-group flag. Fifteen keys, all of the node class type:
//
//   key                default       form     xml
//   Type               "0"           text     no   get: the display name of the node's
//                                                   factory ("" for none); set: ignored
//   Zorder             "0"           integer       local z order
//   GlobalZorder       "0"           integer       global z order (read cut toward zero)
//   ScaleX, ScaleY     "1.0"         real
//   Position           "{0.0, 0.0}"  point
//   SkewX, SkewY       "0.0"         real
//   IgnoreAnchorPoint  "false"       boolean
//   AnchorPoint        "{0.5, 0.5}"  point
//   ContentSize        "{0, 0}"      size          also the size of the child tagged -3
//   Visible            "true"        boolean
//   RotationX, RotationY "0.0"       real          rotation skews
//   newRenderGroup     "false"       boolean       the node's own render group
//
// The behaviours are here for the sets that register a node key of their own (the art-font
// label's "AnchorPoint" with another default).
#include "platform/engine2d/nodes/Node.h"
#include "ui/properties/UiPropertyForms.h"
#include "ui/properties/UiPropertySet.h"

struct TypeProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct ZorderProperty : UiIntForm<e2d::Node, &e2d::Node::setLocalZOrder, &e2d::Node::getLocalZOrder> {};
struct GlobalZorderProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct ScaleXProperty : UiRealForm<e2d::Node, &e2d::Node::setScaleX, &e2d::Node::getScaleX> {};
struct ScaleYProperty : UiRealForm<e2d::Node, &e2d::Node::setScaleY, &e2d::Node::getScaleY> {};
struct PositionProperty : UiPointForm<e2d::Node, &e2d::Node::setPosition, &e2d::Node::getPosition> {};
struct SkewXProperty : UiRealForm<e2d::Node, &e2d::Node::setSkewX, &e2d::Node::getSkewX> {};
struct SkewYProperty : UiRealForm<e2d::Node, &e2d::Node::setSkewY, &e2d::Node::getSkewY> {};
struct IgnoreAnchorPointProperty
    : UiBoolForm<e2d::Node, &e2d::Node::ignoreAnchorPointForPosition, &e2d::Node::isIgnoreAnchorPointForPosition> {};
struct AnchorPointProperty : UiPointForm<e2d::Node, &e2d::Node::setAnchorPoint, &e2d::Node::getAnchorPoint> {};
struct ContentSizeProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct VisibleProperty : UiBoolForm<e2d::Node, &e2d::Node::setVisible, &e2d::Node::isVisible> {};
struct RotationXProperty : UiRealForm<e2d::Node, &e2d::Node::setRotationSkewX, &e2d::Node::getRotationSkewX> {};
struct RotationYProperty : UiRealForm<e2d::Node, &e2d::Node::setRotationSkewY, &e2d::Node::getRotationSkewY> {};
struct RenderGroupProperty : UiBoolForm<e2d::Node, &e2d::Node::enableRenderGroup, &e2d::Node::isRenderGroup> {};

class UiNodePropertySet : public UiPropertySet {
public:
    static constexpr int GUI_TYPE = 16;
    void Init() override;
};
