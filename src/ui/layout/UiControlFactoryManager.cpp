/*
 * Turns a layout type name into a control factory in two steps: getTypeByName maps the name's hash
 * to a GUI type, and getFactory maps that type to the factory. Both tables are vectors searched by
 * halving, so they work only while every insertion keeps them sorted by key. The single instance
 * is built and filled on first request, and its destructor frees the factories and the cached
 * layouts.
 */
#include "ui/layout/UiControlFactoryManager.h"

#include <algorithm>

#include "base/FileNameHash.h"
#include "ui/layout/UiControlFactories.h"

namespace {

UiControlFactoryManager* s_factoryManager = nullptr;

// Nothing ties this table to InitTypeFactoryMap. A type usable in layouts needs a pair here and a
// factory there; with the pair alone its windows are logged and skipped.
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

// The first pair of a list sorted by its key whose key is not below `key`.
template <class List>
auto firstNotBelow(List& list, int32_t key) -> decltype(list.begin()) {
    // With keys 1, 3 and 5, key 3 finds the entry 3, key 4 finds 5, and key 9 gives the end.
    // Lookups must therefore compare the key found, while insertions can use the position as it
    // is, which puts a new entry in front of its equals.
    return std::lower_bound(list.begin(), list.end(), key,
                            [](const typename List::value_type& e, int32_t k) { return e.first < k; });
}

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
    // Cached entries hold raw pointers, so clearing the map alone would free neither the documents
    // nor their buffers.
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

// The calls need not be in ascending order, since each insertion finds its own place: after 1, 16
// and 18, type 3 goes between 1 and 16.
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
    auto at = firstNotBelow(m_factories, type);
    m_factories.insert(at, std::make_pair(static_cast<int32_t>(type), factory));
}

UiUIBaseFactory* UiControlFactoryManager::getFactory(int type) const {
    auto at = firstNotBelow(m_factories, type);
    return (at != m_factories.end() && at->first == type) ? at->second : nullptr;
}

void UiControlFactoryManager::RemoveFactory(int type) {
    auto at = firstNotBelow(m_factories, type);
    if (at == m_factories.end() || at->first != type) return;
    // The vector does not own what it points to, so the factory is deleted before its entry goes.
    // If the same type was registered twice, the earlier factory is found from now on.
    delete at->second;
    m_factories.erase(at);
}

std::vector<int> UiControlFactoryManager::getRegisterTypeArray() const {
    std::vector<int> types;
    types.reserve(m_factories.size());
    // A type registered twice is listed twice.
    for (const auto& entry : m_factories) types.push_back(entry.first);
    return types;
}

void UiControlFactoryManager::AddNameType(const char* name, int type) {
    // The cast makes large hashes negative, so 0xFFFFFFFF becomes -1 and sorts before 0.
    // getTypeByName must cast the same way, or its search would not match this order.
    const int32_t hash = static_cast<int32_t>(hashFileName(name ? name : ""));
    auto at = firstNotBelow(m_typeNames, hash);
    m_typeNames.insert(at, std::make_pair(hash, static_cast<int32_t>(type)));
}

int UiControlFactoryManager::getTypeByName(const char* name) const {
    const int32_t hash = static_cast<int32_t>(hashFileName(name ? name : ""));
    auto at = firstNotBelow(m_typeNames, hash);
    // InitTypeFactoryMap registers no factory for 0, so an unknown name passed on to getFactory
    // gives null there.
    return (at != m_typeNames.end() && at->first == hash) ? at->second : 0;
}

const char* UiControlFactoryManager::getNameByType(int type) const {
    const UiUIBaseFactory* factory = getFactory(type);
    return factory ? factory->getDisplayName() : nullptr;
}
