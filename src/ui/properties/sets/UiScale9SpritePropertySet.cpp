/*
 * Lets a nine-patch sprite be set up and read back as text, adding its picture, insets and
 * colouring to the node keys. Only the image key has code of its own here, choosing between a
 * sheet frame and a whole resource.
 */
#include "ui/properties/sets/UiScale9SpritePropertySet.h"

#include "ui/controls/Scale9SpriteUI.h"

namespace {

const UiPropertyRow kScale9SpriteRows[] = {
    // key              show type     default            options  set, get                                          xml
    {"CapInsets",        kUiShowText,  "{{0, 0},{0, 0}}", nullptr, UI_PROPERTY(CapInsetsProperty),                    true},
    {"OpacityModifyRGB", kUiShowText,  "false",           nullptr, UI_PROPERTY(Scale9SpriteOpacityModifyRGBProperty), true},
    {"Opacity",          kUiShowText,  "255",             nullptr, UI_PROPERTY(Scale9SpriteOpacityProperty),          true},
    {"Color",            kUiShowText,  "FFFFFFFF",        nullptr, UI_PROPERTY(Scale9SpriteColorProperty),            true},
    {"Image",            kUiShowImage, "",                nullptr, UI_PROPERTY(ImageProperty),                        true},
};

// Unchecked, so the node must be a Scale9SpriteUI.
Scale9SpriteUI* spriteOf(e2d::Node* node) { return static_cast<Scale9SpriteUI*>(node); }

}  // namespace

void ImageProperty::set(e2d::Node* node, const char* text) {
    ZorvStackStringT<char, 256> resource;
    const char* frame = "";
    // "sheet:ok" binds frame "ok" of "sheet"; without a colon the whole text names the resource,
    // and null counts as empty.
    if (UiImageSplit(text, resource, &frame)) {
        spriteOf(node)->setResZsprite(resource.c_str(), frame);
    } else {
        spriteOf(node)->setResFile(text ? text : "");
    }
}

const char* ImageProperty::get(e2d::Node* node) {
    Scale9SpriteUI* sprite = spriteOf(node);
    // Held in a local so that its characters stay valid while UiImageText joins the names.
    const std::string resource = sprite->getResName();
    return UiImageText(resource.c_str(), sprite->getImageName(), kUiJoinWhenFrame);
}

void UiScale9SpritePropertySet::Init() {
    UiNodePropertySet::Init();
    addRows(kScale9SpriteRows, kUiClassSpecific);
}
