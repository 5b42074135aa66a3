#pragma once
// A property set: the properties of one kind of UI node by key, the keys case-sensitive
// (hashed with the file-name hash, compared byte for byte). The set owns its properties. A
// concrete set registers its keys in Init, after its base set's Init; how a set is declared
// is shown in UiPropertyRow.h.
//
// A key the set does not hold is ignored by setProperty and answered with "", false or null
// by the queries, without a log line; a null name reads as the empty one. The node handed to
// setProperty and getProperty is a live node of the set's kind: it is not checked.
//
// Main thread only.
#include <cstddef>
#include <vector>

#include "base/StrKeyHash.h"
#include "base/ZorvStackStringT.h"
#include "ui/properties/UiPropertyRow.h"

namespace e2d {
class Node;
}

class UiProperty;

class UiPropertySet {
public:
    UiPropertySet() = default;
    UiPropertySet(const UiPropertySet&) = delete;
    UiPropertySet& operator=(const UiPropertySet&) = delete;

    virtual ~UiPropertySet();
    // Registers the set's keys.
    virtual void Init() = 0;
    virtual const char* getProperty(e2d::Node* node, const char* name) const;
    virtual void setProperty(e2d::Node* node, const char* name, const char* value);
    virtual bool isPropertyDefault(e2d::Node* node, const char* name) const;

    // Takes ownership. A null pointer logs "The given Property object pointer is invalid."; a
    // key already registered logs "already exists in the PropertySet.\n", keeps the first and
    // destroys the new one.
    void addProperty(UiProperty* property);
    void removeProperty(const char* name);
    void clearProperties();
    UiProperty* getPropertyByName(const char* name) const;
    bool isPropertyPresent(const char* name) const;
    const char* getPropertyHelp(const char* name) const;
    const char* getPropertyDefault(const char* name) const;
    bool isPropertyWriteXml(const char* name) const;
    // Every key once, in the table's order (which means nothing).
    std::vector<ZorvStackStringT<char, 64>> getPropertyNameArray() const;
    std::size_t getPropertyCount() const { return m_properties.size(); }

protected:
    // One property per row, in order, each of `classType` (see UiPropertyRow.h).
    void addRows(const UiPropertyRow* rows, std::size_t count, int classType);
    template <std::size_t N>
    void addRows(const UiPropertyRow (&rows)[N], int classType) {
        addRows(rows, N, classType);
    }
    void addRow(const UiPropertyRow& row, int classType) { addRows(&row, 1, classType); }

private:
    StrKeyHashMap<UiProperty*> m_properties;
};
