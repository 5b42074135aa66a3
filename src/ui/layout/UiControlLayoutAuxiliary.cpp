/*
 * Maps control names to nodes for one screen, holding one reference per named node and a separate
 * one for the root. The layout walk asks isControlPresent before it makes a control, then adds it
 * with its layout type. The hash map keeps no order, so each entry carries a rising number by
 * which getControlList sorts.
 */
#include "ui/layout/UiControlLayoutAuxiliary.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/engine2d/nodes/Node.h"

namespace {

// Adding, finding and removing all build their key here, so a null name reaches the same entry as
// the empty one.
ZorvStackStringT<char, 64> keyOf(const char* name) { return ZorvStackStringT<char, 64>(name ? name : ""); }

}  // namespace

UiControlLayoutAuxiliary* UiControlLayoutAuxiliary::create() {
    UiControlLayoutAuxiliary* registry = new (std::nothrow) UiControlLayoutAuxiliary();
    if (registry) registry->autorelease();
    return registry;
}

UiControlLayoutAuxiliary::~UiControlLayoutAuxiliary() {
    // A root that is also registered by name holds two references, and each of these calls drops
    // one.
    removeAllControl();
    setRootCtrl(nullptr);
}

void UiControlLayoutAuxiliary::addControl(const char* name, e2d::Node* node) {
    addControl(name, node, node ? node->getGUIType() : 0);
}

void UiControlLayoutAuxiliary::addControl(const char* name, e2d::Node* node, int layoutType) {
    // A taken name leaves the entry, the counter and the node's reference count untouched: after
    // "a" (0) and "b" (1), a second "a" is refused and "c" gets 2.
    auto inserted = m_controls.emplace(keyOf(name), Entry{node, layoutType, m_nextOrder});
    if (!inserted.second) return;  // the first node keeps the name
    ++m_nextOrder;
    if (node) node->retain();
}

e2d::Node* UiControlLayoutAuxiliary::getControl(const char* name) const {
    auto it = m_controls.find(keyOf(name));
    return it == m_controls.end() ? nullptr : it->second.node;
}

void UiControlLayoutAuxiliary::removeControl(const char* name) {
    auto it = m_controls.find(keyOf(name));
    if (it == m_controls.end()) return;
    // The pointer is copied out because erasing destroys the entry, and the release comes last so
    // that a node destroyed by it is no longer listed.
    e2d::Node* node = it->second.node;
    m_controls.erase(it);
    if (node) node->release();
}

bool UiControlLayoutAuxiliary::isControlPresent(const char* name) const {
    return name && m_controls.find(keyOf(name)) != m_controls.end();
}

void UiControlLayoutAuxiliary::removeAllControl() {
    // Emptied before the releases: a control that goes now finds the table as it will stay.
    StrKeyHashMap<Entry> controls;
    controls.swap(m_controls);
    for (auto& entry : controls)
        if (entry.second.node) entry.second.node->release();
}

std::vector<UiControlLayoutAuxiliary::ControlEntry> UiControlLayoutAuxiliary::getControlList() const {
    std::vector<std::pair<unsigned, ControlEntry>> ordered;
    ordered.reserve(m_controls.size());
    // The names point into the map's keys and the nodes are not retained, so the list must be used
    // before its entries are removed.
    for (const auto& entry : m_controls)
        ordered.push_back({entry.second.order, ControlEntry{entry.first.c_str(), entry.second.node, entry.second.layoutType}});
    std::sort(ordered.begin(), ordered.end(),
              [](const std::pair<unsigned, ControlEntry>& a, const std::pair<unsigned, ControlEntry>& b) {
                  return a.first < b.first;
              });
    std::vector<ControlEntry> list;
    list.reserve(ordered.size());
    for (const auto& entry : ordered) list.push_back(entry.second);
    return list;
}

void UiControlLayoutAuxiliary::setRootCtrl(e2d::Node* node) {
    if (node == m_rootCtrl) return;
    // Retained before the old root is released, since that release may drop the last other
    // reference to the new one, for example when it is the old root's child.
    if (node) node->retain();
    e2d::Node* old = m_rootCtrl;
    m_rootCtrl = node;
    if (old) old->release();
}
