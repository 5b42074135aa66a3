/*
 * Turns a table row into a property object: the base class receives the descriptive texts, while
 * the options list and the two function pointers are kept here and used on demand.
 */
#include "ui/properties/UiPropertyRow.h"

namespace {

ZorvStackStringT<char, 64> helpOf(const UiPropertyRow& row) {
    if (row.help) return ZorvStackStringT<char, 64>(row.help);
    ZorvStackStringT<char, 64> help("Property to get/set control ");
    help += row.key;
    return help;
}

}  // namespace

// The options list is kept by pointer, not copied, so the row's array must outlive the property.
UiRowProperty::UiRowProperty(const UiPropertyRow& row, int classType)
    : UiProperty(row.key, helpOf(row).c_str(), row.defaultText, row.writeXml, row.showType, classType),
      m_options(row.options), m_set(row.set), m_get(row.get) {}

std::vector<std::string> UiRowProperty::getOptionSelect() const {
    std::vector<std::string> options;
    if (m_options)
        for (const char* const* o = m_options; *o; ++o) options.emplace_back(*o);
    return options;
}

const char* UiRowProperty::get(e2d::Node* node) {
    const char* text = m_get ? m_get(node) : nullptr;
    return text ? text : "";
}

void UiRowProperty::set(e2d::Node* node, const char* text) {
    if (m_set) m_set(node, text ? text : "");
}
