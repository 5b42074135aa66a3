// The 2D engine's controls as far as they stand: their GUI types and first states, the
// button's title label and background, the scroll view's container, the table view's cells
// read through its data source (the fixed-size mode's, or none), the cells it puts in use by
// index, and the edit box's size.
#include <gtest/gtest.h>

#include "platform/engine2d/extension/Control.h"
#include "platform/engine2d/extension/ControlButton.h"
#include "platform/engine2d/extension/EditBox.h"
#include "platform/engine2d/extension/Scale9Sprite.h"
#include "platform/engine2d/extension/TableView.h"
#include "platform/engine2d/extension/TableViewCell.h"
#include "platform/engine2d/extension/TableViewFixData.h"
#include "platform/engine2d/nodes/Label.h"
#include "support/NodeFixture.h"

namespace {

class ControlStandInsTest : public zvtest::NodeFixture {
protected:
    void SetUp() override {
        zvtest::NodeFixture::SetUp();
        e2d::Director::getInstance()->setWinSize(e2d::Size(1280, 720));
    }
};

TEST_F(ControlStandInsTest, AControlStartsEnabledNormalAndPlacedByItsAnchor) {
    e2d::Control* control = e2d::Control::create();
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(1, control->getGUIType());
    EXPECT_EQ(e2d::Control::StateNormal, control->getState());
    EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(control->isSelected());
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_FALSE(control->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(e2d::Size(1280, 720), control->getContentSize());  // the layer's: the window
    EXPECT_EQ(e2d::Color3B::WHITE, control->getColor());
    EXPECT_EQ(255, control->getOpacity());
    control->setEnabled(false);
    EXPECT_EQ(e2d::Control::StateDisabled, control->getState());
    control->setEnabled(true);
    EXPECT_EQ(e2d::Control::StateNormal, control->getState());
}

TEST_F(ControlStandInsTest, AButtonHoldsAnEmptyTitleLabelOverAnEmptyNinePatch) {
    e2d::ControlButton* button = e2d::ControlButton::create();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(5, button->getGUIType());
    auto* label = dynamic_cast<e2d::Label*>(button->getTitleLabel());
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("", label->getString());
    EXPECT_EQ(32.0f, label->getSystemFontSize());
    ASSERT_NE(nullptr, button->getBackgroundSprite());
    EXPECT_EQ(4, button->getBackgroundSprite()->getGUIType());
    EXPECT_EQ(button, label->getParent());
    EXPECT_EQ(button, button->getBackgroundSprite()->getParent());
    EXPECT_EQ(e2d::Vec2(0.5f, 0.5f), button->getAnchorPoint());
    EXPECT_EQ(e2d::Vec2(0.5f, 0.5f), button->getBackgroundSprite()->getAnchorPoint());
}

TEST_F(ControlStandInsTest, TheTableViewReadsItsCellsThroughItsDataSource) {
    e2d::TableView* plain = e2d::TableView::create();
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(25, plain->getGUIType());
    EXPECT_EQ(nullptr, plain->getDataSource());
    EXPECT_EQ(0, plain->getCellNum());  // no source: no cells
    EXPECT_EQ(e2d::Size::ZERO, plain->getCellSize());
    ASSERT_NE(nullptr, plain->getContainer());
    EXPECT_EQ(plain, plain->getContainer()->getParent());

    e2d::TableView* fixed = e2d::TableView::create(e2d::Size(300, 200), e2d::Size(100, 40), 20);
    ASSERT_NE(nullptr, fixed);
    EXPECT_EQ(20, fixed->getCellNum());
    EXPECT_EQ(e2d::Size(100, 40), fixed->getCellSize());
    EXPECT_EQ(e2d::Size(300, 200), fixed->getViewSize());
    // The fixed data is the source and the user object, held by the view alone.
    auto* data = dynamic_cast<e2d::TableViewFixData*>(fixed->getUserObject());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(static_cast<e2d::TableViewDataSource*>(data), fixed->getDataSource());
    EXPECT_EQ(1u, data->getReferenceCount());
}

TEST_F(ControlStandInsTest, ATableViewPutsTheCellOfAnIndexInUse) {
    e2d::TableView* view = e2d::TableView::create(e2d::Size(100, 120), e2d::Size(100, 40), 3);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(nullptr, view->cellAtIndex(0));  // nothing in use yet
    view->updateCellAtIndex(0);
    view->updateCellAtIndex(3);   // past the count: nothing
    view->updateCellAtIndex(-1);
    e2d::TableViewCell* cell = view->cellAtIndex(0);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(27, cell->getGUIType());
    EXPECT_EQ(0, cell->getIdx());
    EXPECT_EQ(view->getContainer(), cell->getParent());
    EXPECT_EQ(nullptr, view->cellAtIndex(3));
    // The cell of an index is replaced by a new one from the source; the old one leaves.
    cell->retain();
    view->updateCellAtIndex(0);
    EXPECT_NE(cell, view->cellAtIndex(0));
    EXPECT_EQ(nullptr, cell->getParent());
    EXPECT_EQ(1u, view->getContainer()->getChildrenCount());
    cell->release();
    // A view without a source has no cells to show.
    e2d::TableView* plain = e2d::TableView::create();
    plain->updateCellAtIndex(0);
    EXPECT_EQ(nullptr, plain->cellAtIndex(0));
}

TEST_F(ControlStandInsTest, AnEditBoxIsAButtonOfItsSizeOverItsBackground) {
    e2d::Scale9Sprite* background = e2d::Scale9Sprite::create();
    e2d::EditBox* box = e2d::EditBox::create(e2d::Size(200, 40), background);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(9, box->getGUIType());
    EXPECT_EQ(e2d::Size(200, 40), box->getPreferredSize());
    box->layout();  // the content size follows the layout
    EXPECT_EQ(e2d::Size(200, 40), box->getContentSize());
    EXPECT_EQ(e2d::Size(200, 40), background->getContentSize());
    EXPECT_EQ(background, box->getBackgroundSprite());
    android::clearLog();
    EXPECT_EQ(nullptr, e2d::EditBox::create(e2d::Size(1, 1), nullptr));
    EXPECT_TRUE(android::logContains("Background sprite must not be nil."));
}

}  // namespace
