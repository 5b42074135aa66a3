#pragma once
// The property set of the UI sprite (GUI type 18, layout type "UiSpriteUI"): the node keys,
// then six keys of the specific class type, all written to XML:
//
//   key               default     form
//   FlipX, FlipY      "false"     boolean
//   OpacityModifyRGB  "false"     boolean
//   Color             "FFFFFFFF"  RGB colour
//   Opacity           "255"       opacity     the integer's low 8 bits
//   Image             ""          image       "sheet:frame" binds to a frame of a zsprite sheet,
//                                              another text to a whole resource, "" to nothing;
//                                              read back "R:F" when both names are there, else
//                                              "R" ("" for a node that is no UI sprite)
#include "platform/engine2d/nodes/Sprite.h"
#include "ui/properties/sets/UiNodePropertySet.h"

struct FlipXProperty : UiBoolForm<e2d::Sprite, &e2d::Sprite::setFlippedX, &e2d::Sprite::isFlippedX> {};
struct FlipYProperty : UiBoolForm<e2d::Sprite, &e2d::Sprite::setFlippedY, &e2d::Sprite::isFlippedY> {};
struct SpriteOpacityModifyRGBProperty
    : UiBoolForm<e2d::Sprite, &e2d::Sprite::setOpacityModifyRGB, &e2d::Sprite::isOpacityModifyRGB> {};
struct SpriteColorProperty : UiColor3BForm<e2d::Node, &e2d::Node::setColor, &e2d::Node::getColor> {};
struct SpriteOpacityProperty : UiOpacityForm<e2d::Node, &e2d::Node::setOpacity, &e2d::Node::getOpacity> {};
struct SpriteImageProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};

class UiSpritePropertySet : public UiNodePropertySet {
public:
    static constexpr int GUI_TYPE = 18;
    void Init() override;
};
