// The layout walk of the named-control registry, and the two ways a registry is built from a
// layout: a cached file with its Lua function, and a caller's bytes.
#include <rapidxml.hpp>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/extension/TableView.h"
#include "platform/engine2d/extension/TableViewCell.h"
#include "platform/engine2d/nodes/Node.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "ui/layout/UiControlFactoryManager.h"
#include "ui/layout/UiControlLayoutAuxiliary.h"
#include "ui/layout/UiUIBaseFactory.h"
#include "ui/properties/UiControlPropertyManager.h"
#include "ui/properties/UiPropertySet.h"

namespace {

typedef rapidxml::xml_node<char> XmlNode;

// The layout types whose windows place their children their own way.
const int kScrollViewLayoutType = 12;
const int kTabLayoutType = 13;

const char* attributeText(XmlNode* element, const char* name) {
    rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    return attribute ? attribute->value() : "";
}

// The first element among the node's children: the document's root element.
XmlNode* firstElement(XmlNode* node) {
    for (XmlNode* child = node ? node->first_node() : nullptr; child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element) return child;
    return nullptr;
}

void applyProperty(XmlNode* element, e2d::Node* parent, int parentLayoutType) {
    UiPropertySet* set = UiControlPropertyManager::sharePropManger()->getPropertySet(parentLayoutType);
    const char* name = attributeText(element, "Name");
    const char* value = attributeText(element, "Value");
    if (set && set->isPropertyPresent(name)) set->setProperty(parent, name, value);
}

void attach(UiControlLayoutAuxiliary* registry, e2d::Node* control, e2d::Node* parent, int parentLayoutType) {
    if (!parent) {
        registry->setRootCtrl(control);
    } else if (parentLayoutType == kScrollViewLayoutType) {
        e2d::TableView* table = dynamic_cast<e2d::TableView*>(parent);
        if (e2d::TableViewCell* cell = table ? table->cellAtIndex(0) : nullptr) cell->addChild(control);
    } else if (parentLayoutType != kTabLayoutType) {
        parent->addChild(control);
    }
}

// `level` is the nesting level of `node` (the root element is 1); its children lie one below.
void walk(UiControlLayoutAuxiliary* registry, XmlNode* node, e2d::Node* parent, int parentLayoutType, int level) {
    UiControlFactoryManager* factories = UiControlFactoryManager::shareUiControlFactoryMgr();
    for (XmlNode* child = node->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) continue;
        const char kind = child->name()[0];
        if (kind == 'P') {
            if (parent) applyProperty(child, parent, parentLayoutType);
            continue;
        }
        if (kind != 'W') continue;

        const char* name = attributeText(child, "Name");
        const int layoutType = factories->getTypeByName(attributeText(child, "Type"));
        UiUIBaseFactory* factory = factories->getFactory(layoutType);
        e2d::Node* control = nullptr;
        if (!registry->isControlPresent(name) && factory) control = factory->CreateControl();
        if (!control) {
            e2d::log("Parse Layout File Error!WindowName[%s]", name);
            continue;
        }
        registry->addControl(name, control, layoutType);
        attach(registry, control, parent, parentLayoutType);

        if (level + 1 >= UiControlFactoryManager::kLayoutMaxDepth && firstElement(child)) {
            // The layout cache refuses such files; a document made otherwise stops here.
            e2d::log("Layout nests windows deeper than %d levels: what lies inside [%s] is skipped",
                     UiControlFactoryManager::kLayoutMaxDepth, name);
            continue;
        }
        walk(registry, child, control, layoutType, level + 1);
    }
}

// Calls the layout's Lua function with the registry, through the 2D script engine.
void callHandler(UiControlLayoutAuxiliary* registry, int handler) {
    e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance();
    if (!engine) return;
    registry->retain();  // whatever the function does, the registry outlives the call
    engine->pushUiObject(registry, "UiControlLayoutAuxiliary");
    engine->executeFunctionByHandler(handler, 1);
    engine->clean();
    registry->release();
}

void releaseHandler(int handler) {
    if (handler == 0) return;
    if (e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance()) engine->removeScriptHandler(handler);
}

}  // namespace

bool ParseLayoutRecursive(UiControlLayoutAuxiliary* registry, XmlNode* node, e2d::Node* parent) {
    if (!node) return false;
    if (!registry) return true;
    walk(registry, node, parent, parent ? parent->getGUIType() : 0, node->type() == rapidxml::node_document ? 0 : 1);
    return true;
}

UiControlLayoutAuxiliary* UiControlLayoutAuxiliary::createLayoutAuxiliaryByFile(const char* file, int handler) {
    UiControlLayoutAuxiliary* registry = create();
    if (!registry) {
        releaseHandler(handler);
        return nullptr;
    }
    registry->m_layoutFileName = file ? file : "";
    UiControlFactoryManager::LayoutDocument* document =
        UiControlFactoryManager::shareUiControlFactoryMgr()->getLayout(file);
    // The document stays the cache's; it is walked at once and not looked at again.
    const bool walked = document && ParseLayoutRecursive(registry, firstElement(document), nullptr);
    if (walked && handler != 0) callHandler(registry, handler);
    releaseHandler(handler);
    return registry;
}

bool UiControlLayoutAuxiliary::createLayoutAuxiliaryByData(const unsigned char* data, int length) {
    if (!data || length <= 0) {
        if (length < 0) e2d::log("Layout data of a negative length (%d) is refused", length);
        return false;
    }
    // The parser works in place and needs a terminator: it gets a copy of its own.
    char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (!text) {
        e2d::log("Layout data of %d bytes: no memory for its copy", length);
        return false;
    }
    std::memcpy(text, data, static_cast<std::size_t>(length));
    text[length] = '\0';
    UiControlFactoryManager::LayoutDocument* document = UiControlFactoryManager::parseLayoutText(text, "data");
    const bool walked = document && ParseLayoutRecursive(this, firstElement(document), nullptr);
    delete document;
    std::free(text);
    return walked;
}
