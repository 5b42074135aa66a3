#include "ui/layout/UiControlFactoryManager.h"

#include <algorithm>

#include "base/FileNameHash.h"
#include "ui/layout/UiControlFactories.h"

namespace {

UiControlFactoryManager* s_factoryManager = nullptr;

struct TypeName {
    const char* name;
    int type;
};

// The layout type names, in registration order.
const TypeName kTypeNames[] = {
    {"UiControl", 1},
    {"UiNode", 16},
    {"UiSpriteUI", 18},
    {"UiLabelTTF", 3},
    {"UiScale9SpriteUI", 19},
    {"UiControlButton", 5},
    {"UiControlCheckButton", 6},
    {"UiControlRadioButton", 7},
    {"UiControlRadioButtonEx", 8},
    {"UiEditBox", 9},
    {"UiControlSlider", 11},  // no factory
    {"UiControlScrollView", 12},
    {"UiControlRichLabel", 15},
    {"UiLabelArtFont", 17},
};

}  // namespace

UiControlFactoryManager* UiControlFactoryManager::shareUiControlFactoryMgr() {
    if (!s_factoryManager) {
        s_factoryManager = new UiControlFactoryManager();
        s_factoryManager->LoadAllFacotry();
    }
    return s_factoryManager;
}

void UiControlFactoryManager::releaseInstance() {
    delete s_factoryManager;
    s_factoryManager = nullptr;
}

bool UiControlFactoryManager::hasInstance() { return s_factoryManager != nullptr; }

UiControlFactoryManager::~UiControlFactoryManager() {
    for (auto& entry : m_layouts) freeLayout(entry.second);
    m_layouts.clear();
    for (auto& entry : m_factories) delete entry.second;
    m_factories.clear();
    m_typeNames.clear();
    if (s_factoryManager == this) s_factoryManager = nullptr;
}

void UiControlFactoryManager::LoadAllFacotry() {
    InitTypeFactoryMap();
    InitNameTypeMap();
}

void UiControlFactoryManager::InitTypeFactoryMap() {
    AddTypeFactory(1, new UiControlFactory());
    AddTypeFactory(16, new UiNodeFactory());
    AddTypeFactory(18, new UiSpriteFactory());
    AddTypeFactory(3, new UiLabelTTFFactory());
    AddTypeFactory(19, new UiScale9SpriteFactory());
    AddTypeFactory(5, new UiButtonFactory());
    AddTypeFactory(6, new UiCheckButtonFactory());
    AddTypeFactory(7, new UiRadioButtonFactory());
    AddTypeFactory(8, new UiRadioButtonExFactory());
    AddTypeFactory(9, new UiEditboxFactory());
    AddTypeFactory(12, new UiScrollViewFactroy());
    AddTypeFactory(15, new UiRichLabelFactroy());
    AddTypeFactory(17, new UiLabelArtFontFactory());
}

void UiControlFactoryManager::InitNameTypeMap() {
    for (const TypeName& t : kTypeNames) AddNameType(t.name, t.type);
}

void UiControlFactoryManager::AddTypeFactory(int type, UiUIBaseFactory* factory) {
    if (!factory) return;
    auto at = std::lower_bound(m_factories.begin(), m_factories.end(), type,
                               [](const std::pair<int32_t, UiUIBaseFactory*>& e, int t) { return e.first < t; });
    m_factories.insert(at, std::make_pair(static_cast<int32_t>(type), factory));
}

UiUIBaseFactory* UiControlFactoryManager::getFactory(int type) const {
    auto at = std::lower_bound(m_factories.begin(), m_factories.end(), type,
                               [](const std::pair<int32_t, UiUIBaseFactory*>& e, int t) { return e.first < t; });
    return (at != m_factories.end() && at->first == type) ? at->second : nullptr;
}

void UiControlFactoryManager::RemoveFactory(int type) {
    auto at = std::lower_bound(m_factories.begin(), m_factories.end(), type,
                               [](const std::pair<int32_t, UiUIBaseFactory*>& e, int t) { return e.first < t; });
    if (at == m_factories.end() || at->first != type) return;
    delete at->second;
    m_factories.erase(at);
}

std::vector<int> UiControlFactoryManager::getRegisterTypeArray() const {
    std::vector<int> types;
    types.reserve(m_factories.size());
    for (const auto& entry : m_factories) types.push_back(entry.first);
    return types;
}

void UiControlFactoryManager::AddNameType(const char* name, int type) {
    const int32_t hash = static_cast<int32_t>(hashFileName(name ? name : ""));
    auto at = std::lower_bound(m_typeNames.begin(), m_typeNames.end(), hash,
                               [](const std::pair<int32_t, int32_t>& e, int32_t h) { return e.first < h; });
    m_typeNames.insert(at, std::make_pair(hash, static_cast<int32_t>(type)));
}

int UiControlFactoryManager::getTypeByName(const char* name) const {
    const int32_t hash = static_cast<int32_t>(hashFileName(name ? name : ""));
    auto at = std::lower_bound(m_typeNames.begin(), m_typeNames.end(), hash,
                               [](const std::pair<int32_t, int32_t>& e, int32_t h) { return e.first < h; });
    return (at != m_typeNames.end() && at->first == hash) ? at->second : 0;
}

const char* UiControlFactoryManager::getNameByType(int type) const {
    const UiUIBaseFactory* factory = getFactory(type);
    return factory ? factory->getDisplayName() : nullptr;
}
