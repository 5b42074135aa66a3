#pragma once
// The factories of the layout types, one per creatable GUI type, in the order the factory
// manager registers them. Each makes the control's default instance; the layout's property
// elements configure it afterwards.
#include "ui/layout/UiUIBaseFactory.h"

// A plain control (GUI type 1).
class UiControlFactory : public UiUIBaseFactory {
public:
    UiControlFactory() : UiUIBaseFactory("UiControl") {}
    e2d::Node* CreateControl() override;
};

// A plain node (16).
class UiNodeFactory : public UiUIBaseFactory {
public:
    UiNodeFactory() : UiUIBaseFactory("UiNode") {}
    e2d::Node* CreateControl() override;
};

// An empty SpriteUI (18).
class UiSpriteFactory : public UiUIBaseFactory {
public:
    UiSpriteFactory() : UiUIBaseFactory("UiSpriteUI") {}
    e2d::Node* CreateControl() override;
};

// A TTF label (3): "demo" in the default font at 24 points, no dimensions, left and top.
class UiLabelTTFFactory : public UiUIBaseFactory {
public:
    UiLabelTTFFactory() : UiUIBaseFactory("UiLabelTTF") {}
    e2d::Node* CreateControl() override;
};

// An empty Scale9SpriteUI (19).
class UiScale9SpriteFactory : public UiUIBaseFactory {
public:
    UiScale9SpriteFactory() : UiUIBaseFactory("UiScale9SpriteUI") {}
    e2d::Node* CreateControl() override;
};

// A push button (5) from its own create.
class UiButtonFactory : public UiUIBaseFactory {
public:
    UiButtonFactory() : UiUIBaseFactory("UiControlButton") {}
    e2d::Node* CreateControl() override;
};

// A check button (6).
class UiCheckButtonFactory : public UiUIBaseFactory {
public:
    UiCheckButtonFactory() : UiUIBaseFactory("UiControlCheckButton") {}
    e2d::Node* CreateControl() override;
};

// A radio button (7).
class UiRadioButtonFactory : public UiUIBaseFactory {
public:
    UiRadioButtonFactory() : UiUIBaseFactory("UiControlRadioButton") {}
    e2d::Node* CreateControl() override;
};

// A push-button radio (8).
class UiRadioButtonExFactory : public UiUIBaseFactory {
public:
    UiRadioButtonExFactory() : UiUIBaseFactory("UiControlRadioButtonEx") {}
    e2d::Node* CreateControl() override;
};

// An edit box (9) of size zero over a new empty nine-patch, no pressed or disabled
// background.
class UiEditboxFactory : public UiUIBaseFactory {
public:
    UiEditboxFactory() : UiUIBaseFactory("UiEditBox") {}
    e2d::Node* CreateControl() override;
};

// The layout type "UiControlScrollView" (12): a table view of view size zero in the fixed-size
// mode with no cells of size zero, so the cell keys and counts always have a data source to
// ask. The view keeps its own GUI type 25, which scripts see.
class UiScrollViewFactroy : public UiUIBaseFactory {
public:
    UiScrollViewFactroy() : UiUIBaseFactory("UiTableView") {}
    e2d::Node* CreateControl() override;
};

// A rich label (15).
class UiRichLabelFactroy : public UiUIBaseFactory {
public:
    UiRichLabelFactroy() : UiUIBaseFactory("UiControlRichLabel") {}
    e2d::Node* CreateControl() override;
};

// An empty art-font label (17).
class UiLabelArtFontFactory : public UiUIBaseFactory {
public:
    UiLabelArtFontFactory() : UiUIBaseFactory("UiLabelArtFont") {}
    e2d::Node* CreateControl() override;
};
