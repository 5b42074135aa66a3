#pragma once
// The base of the property-set tests of the controls: the zsprite fixture (so image keys bind
// to real sheets loaded in the background), the property and factory managers released after
// each case, nodes made by the layout factories, and a check of a set's own keys against a
// table (default, show type, XML flag, class type, help text).
#include <gtest/gtest.h>

#include <string>

#include "support/ZspriteFixture.h"
#include "ui/layout/UiControlFactoryManager.h"
#include "ui/layout/UiUIBaseFactory.h"
#include "ui/properties/UiControlPropertyManager.h"
#include "ui/properties/UiProperty.h"
#include "ui/properties/UiPropertySet.h"

namespace zvtest {

struct KeyRow {
    const char* key;
    const char* def;
    int show;
    bool xml;
    const char* help;  // null: "Property to get/set control " + key
};

class PropertySetFixture : public ZspriteFixture {
protected:
    void SetUp() override {
        ZspriteFixture::SetUp();
        director->setWinSize(e2d::Size(640, 480));
    }
    void TearDown() override {
        e2d::AutoreleasePool::getInstance()->clear();
        UiControlPropertyManager::releaseInstance();
        UiControlFactoryManager::releaseInstance();
        ZspriteFixture::TearDown();
    }

    static UiPropertySet* setOf(int type) { return UiControlPropertyManager::sharePropManger()->getPropertySet(type); }
    // A node of the layout type's factory (autoreleased).
    static e2d::Node* make(int type) {
        return UiControlFactoryManager::shareUiControlFactoryMgr()->getFactory(type)->CreateControl();
    }

    // The rows are registered with their attributes and `classType`.
    template <size_t N>
    static void expectKeys(UiPropertySet* set, const KeyRow (&rows)[N], int classType) {
        ASSERT_NE(nullptr, set);
        for (const KeyRow& k : rows) {
            UiProperty* p = set->getPropertyByName(k.key);
            ASSERT_NE(nullptr, p) << k.key;
            EXPECT_STREQ(k.def, p->getDefault()) << k.key;
            EXPECT_EQ(k.show, p->getShowType()) << k.key;
            EXPECT_EQ(k.xml, p->isWriteXml()) << k.key;
            EXPECT_EQ(classType, p->getClassType()) << k.key;
            const std::string help = k.help ? k.help : std::string("Property to get/set control ") + k.key;
            EXPECT_EQ(help, p->getHelp()) << k.key;
        }
    }

    // set then get through the set: the text read back.
    static std::string trip(UiPropertySet* set, e2d::Node* node, const char* key, const char* text) {
        set->setProperty(node, key, text);
        return set->getProperty(node, key);
    }
};

}  // namespace zvtest
