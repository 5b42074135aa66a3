/*
 * Binds text keys to a sprite's setters and getters through one table of rows, which Init adds
 * after the base set has run its own Init. The image key has its own conversion here: a text that
 * splits into sheet and frame takes one loader and other text takes the other, while reading joins
 * the two names again.
 */
#include "ui/properties/sets/UiSpritePropertySet.h"

#include "ui2d/sprite/SpriteUI.h"

namespace {

const UiPropertyRow kSpriteRows[] = {
    // key              show type     default     options  set, get                                    xml
    {"FlipX",            kUiShowBool,  "false",    nullptr, UI_PROPERTY(FlipXProperty),                  true},
    {"FlipY",            kUiShowBool,  "false",    nullptr, UI_PROPERTY(FlipYProperty),                  true},
    {"OpacityModifyRGB", kUiShowBool,  "false",    nullptr, UI_PROPERTY(SpriteOpacityModifyRGBProperty), true},
    {"Color",            kUiShowText,  "FFFFFFFF", nullptr, UI_PROPERTY(SpriteColorProperty),            true},
    {"Opacity",          kUiShowText,  "255",      nullptr, UI_PROPERTY(SpriteOpacityProperty),          true},
    {"Image",            kUiShowImage, "",         nullptr, UI_PROPERTY(SpriteImageProperty),            true},
};

}  // namespace

// The node must already be a SpriteUI, because this cast is unchecked; the getter tests the type
// and answers with two empty names joined.
void SpriteImageProperty::set(e2d::Node* node, const char* text) {
    SpriteUI* sprite = static_cast<SpriteUI*>(node);
    ZorvStackStringT<char, 256> resource;
    const char* frame = "";
    if (UiImageSplit(text, resource, &frame)) {
        sprite->initWithResZspriteLoader(resource.c_str(), frame, 0);
    } else {
        sprite->initWithResFile(text ? text : "");
    }
}

const char* SpriteImageProperty::get(e2d::Node* node) {
    SpriteUI* sprite = dynamic_cast<SpriteUI*>(node);
    if (!sprite) return UiImageText("", "", kUiJoinWhenBoth);
    // Kept in a local so the characters outlive the call that reads them.
    const std::string resource = sprite->getResName();
    return UiImageText(resource.c_str(), sprite->getImageName(), kUiJoinWhenBoth);
}

void UiSpritePropertySet::Init() {
    UiNodePropertySet::Init();
    addRows(kSpriteRows, kUiClassSpecific);
}
