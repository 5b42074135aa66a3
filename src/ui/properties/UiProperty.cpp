/*
 * Holds a property's describing texts and flags, and tests a node's current text against the
 * stored default.
 */
#include "ui/properties/UiProperty.h"

#include <cstring>

UiProperty::UiProperty(const char* name, const char* help, const char* defaultText, bool writeXml, int showType,
                       int classType)
    : m_name(name), m_help(help), m_default(defaultText), m_writeXml(writeXml), m_showType(showType),
      m_classType(classType) {}

UiProperty::~UiProperty() = default;

bool UiProperty::isDefault(e2d::Node* node) {
    // A null from get counts as empty text, so it matches an empty default.
    const char* text = get(node);
    return std::strcmp(text ? text : "", m_default.c_str()) == 0;
}

void UiProperty::setDefault(const char* text) { m_default = text; }
