#pragma once
// The property set of the UI's nine-patch sprite (GUI type 19, layout type
// "UiScale9SpriteUI"): the node keys, then five keys of the specific class type, all written
// to XML:
//
//   key               default            form
//   CapInsets         "{{0, 0},{0, 0}}"  rectangle  (a picture arriving brings its own)
//   OpacityModifyRGB  "false"            boolean, shown as text
//   Opacity           "255"              opacity    the integer's low 8 bits
//   Color             "FFFFFFFF"         RGB colour
//   Image             ""                 image      "sheet:frame" binds to a frame of a zsprite
//                                                    sheet, another text to a whole resource, ""
//                                                    to nothing; read back "R:F" when the frame
//                                                    name is not empty (":F" too), else "R"
//
// The nine-patch's own colour and opacity setters act in scale-9 mode only.
#include "platform/engine2d/extension/Scale9Sprite.h"
#include "ui/properties/sets/UiNodePropertySet.h"

struct CapInsetsProperty
    : UiRectForm<e2d::Scale9Sprite, &e2d::Scale9Sprite::setCapInsets, &e2d::Scale9Sprite::getCapInsets> {};
struct Scale9SpriteOpacityModifyRGBProperty
    : UiBoolForm<e2d::Scale9Sprite, &e2d::Scale9Sprite::setOpacityModifyRGB, &e2d::Scale9Sprite::isOpacityModifyRGB> {};
struct Scale9SpriteOpacityProperty : UiOpacityForm<e2d::Node, &e2d::Node::setOpacity, &e2d::Node::getOpacity> {};
struct Scale9SpriteColorProperty : UiColor3BForm<e2d::Node, &e2d::Node::setColor, &e2d::Node::getColor> {};
struct ImageProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};

class UiScale9SpritePropertySet : public UiNodePropertySet {
public:
    static constexpr int GUI_TYPE = 19;
    void Init() override;
};
