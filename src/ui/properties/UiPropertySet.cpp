/*
 * Keeps property objects under their keys and forwards text reads and writes for a node to the
 * object found. Table rows become objects in addRows and enter through addProperty, which settles
 * duplicates. Later queries look the key up with getPropertyByName and fall back to a neutral
 * answer when it finds nothing.
 */
#include "ui/properties/UiPropertySet.h"

#include "platform/engine2d/base/DebugLog.h"
#include "ui/properties/UiProperty.h"

namespace {

// The queries' answer for a key the set does not hold.
const char s_emptyText[] = "";

ZorvStackStringT<char, 64> keyOf(const char* name) { return ZorvStackStringT<char, 64>(name ? name : ""); }

}  // namespace

UiPropertySet::~UiPropertySet() { clearProperties(); }

// The caller must not use the pointer after this call unless the key is known to be new: for a
// duplicate, the object is already deleted on return.
void UiPropertySet::addProperty(UiProperty* property) {
    if (!property) {
        e2d::log("The given Property object pointer is invalid.");
        return;
    }
    ZorvStackStringT<char, 64> key(property->getName());
    if (m_properties.find(key) != m_properties.end()) {
        e2d::log("already exists in the PropertySet.\n");
        delete property;  // nobody else holds it
        return;
    }
    m_properties.emplace(key, property);
}

void UiPropertySet::removeProperty(const char* name) {
    auto it = m_properties.find(keyOf(name));
    if (it == m_properties.end()) return;
    // The map holds plain pointers, so erasing alone would leak the object. Pointers obtained
    // earlier from getPropertyByName dangle from here on.
    delete it->second;
    m_properties.erase(it);
}

void UiPropertySet::clearProperties() {
    for (auto& entry : m_properties) delete entry.second;
    m_properties.clear();
}

UiProperty* UiPropertySet::getPropertyByName(const char* name) const {
    auto it = m_properties.find(keyOf(name));
    return it == m_properties.end() ? nullptr : it->second;
}

bool UiPropertySet::isPropertyPresent(const char* name) const { return getPropertyByName(name) != nullptr; }

void UiPropertySet::setProperty(e2d::Node* node, const char* name, const char* value) {
    if (UiProperty* property = getPropertyByName(name)) property->set(node, value ? value : "");
}

const char* UiPropertySet::getProperty(e2d::Node* node, const char* name) const {
    UiProperty* property = getPropertyByName(name);
    if (!property) return s_emptyText;
    const char* text = property->get(node);
    return text ? text : s_emptyText;
}

bool UiPropertySet::isPropertyDefault(e2d::Node* node, const char* name) const {
    UiProperty* property = getPropertyByName(name);
    // An unknown key answers false, the same as a value that differs from its default;
    // isPropertyPresent tells the two apart.
    return property ? property->isDefault(node) : false;
}

const char* UiPropertySet::getPropertyHelp(const char* name) const {
    UiProperty* property = getPropertyByName(name);
    return property ? property->getHelp() : s_emptyText;
}

const char* UiPropertySet::getPropertyDefault(const char* name) const {
    UiProperty* property = getPropertyByName(name);
    return property ? property->getDefault() : s_emptyText;
}

bool UiPropertySet::isPropertyWriteXml(const char* name) const {
    UiProperty* property = getPropertyByName(name);
    return property ? property->isWriteXml() : false;
}

std::vector<ZorvStackStringT<char, 64>> UiPropertySet::getPropertyNameArray() const {
    std::vector<ZorvStackStringT<char, 64>> names;
    names.reserve(m_properties.size());
    for (const auto& entry : m_properties) names.push_back(entry.first);
    return names;
}

void UiPropertySet::addRows(const UiPropertyRow* rows, std::size_t count, int classType) {
    // Each new object is handed over at once, so a repeated key is dropped on the spot: rows A, B,
    // A leave two properties, with the first A kept.
    for (std::size_t i = 0; i < count; ++i) addProperty(new UiRowProperty(rows[i], classType));
}
