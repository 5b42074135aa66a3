#include "ui/properties/UiControlPropertyManager.h"

#include "ui/properties/UiProperty.h"
#include "ui/properties/UiPropertySet.h"
#include "ui/properties/sets/UiButtonPropertySet.h"
#include "ui/properties/sets/UiControlPropertySet.h"
#include "ui/properties/sets/UiNodePropertySet.h"
#include "ui/properties/sets/UiScale9SpritePropertySet.h"
#include "ui/properties/sets/UiSpritePropertySet.h"

namespace {

UiControlPropertyManager* s_propertyManager = nullptr;

template <class S>
UiPropertySet* makeSet() {
    return new S();
}

struct SetRow {
    int type;
    UiPropertySet* (*make)();
};

// The sets in their order of creation. The full order is: 1 control, 16 node, 18 sprite,
// 3 label, 19 nine-patch, 5 button, 6 check button, 7 radio button, 8 push-button radio,
// 9 edit box, 12 scroll view, 15 rich label, 17 art-font label; each set goes in at its place.
const SetRow kSetRows[] = {
    {1, makeSet<UiControlPropertySet>},
    {16, makeSet<UiNodePropertySet>},
    {18, makeSet<UiSpritePropertySet>},
    {19, makeSet<UiScale9SpritePropertySet>},
    {5, makeSet<UiButtonPropertySet>},
};

}  // namespace

UiControlPropertyManager* UiControlPropertyManager::sharePropManger() {
    if (!s_propertyManager) {
        s_propertyManager = new UiControlPropertyManager();
        s_propertyManager->Init();
    }
    return s_propertyManager;
}

void UiControlPropertyManager::releaseInstance() {
    delete s_propertyManager;
    s_propertyManager = nullptr;
}

bool UiControlPropertyManager::hasInstance() { return s_propertyManager != nullptr; }

UiControlPropertyManager::~UiControlPropertyManager() {
    for (auto& entry : m_sets) delete entry.second;
    m_sets.clear();
    m_order.clear();
    if (s_propertyManager == this) s_propertyManager = nullptr;
}

void UiControlPropertyManager::Init() {
    for (const SetRow& row : kSetRows) {
        if (m_sets.count(row.type)) continue;  // the first set of a type stays
        m_sets.emplace(row.type, row.make());
        m_order.push_back(row.type);
    }
    for (int type : m_order) m_sets[type]->Init();
    // A plain control of a layout takes touches only when the layout says so.
    if (UiPropertySet* controls = getPropertySet(1))
        if (UiProperty* touch = controls->getPropertyByName("TouchEnabled")) touch->setDefault("false");
}

UiPropertySet* UiControlPropertyManager::getPropertySet(int type) const {
    auto it = m_sets.find(type);
    return it == m_sets.end() ? nullptr : it->second;
}
