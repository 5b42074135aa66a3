// A layout file of outside bytes, as the factory manager's cache parses it (a byte-order mark
// skipped, nesting past the limit refused, malformed XML refused), then every element of the
// document walked and every property element's value applied to a node through the node
// property set and read back.
#include <rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/nodes/Node.h"
#include "ui/layout/UiControlFactoryManager.h"
#include "ui/properties/UiControlPropertyManager.h"
#include "ui/properties/UiPropertySet.h"

namespace {

typedef rapidxml::xml_node<char> XmlNode;

const char* attribute(XmlNode* node, const char* name) {
    rapidxml::xml_attribute<char>* a = node->first_attribute(name);
    return a ? a->value() : "";
}

void walk(XmlNode* parent, int depth, UiPropertySet* set, e2d::Node* target, const char* begin, const char* end) {
    ZV_FUZZ_CHECK(depth <= UiControlFactoryManager::kLayoutMaxDepth);
    for (XmlNode* child = parent->first_node(); child; child = child->next_sibling()) {
        // Names and values point into the parsed buffer (or are the parser's empty text).
        const char* name = child->name();
        ZV_FUZZ_CHECK(child->name_size() == 0 || (name >= begin && name < end));
        if (child->type() != rapidxml::node_element) continue;
        if (name[0] == 'P') {
            const char* key = attribute(child, "Name");
            set->setProperty(target, key, attribute(child, "Value"));
            const char* text = set->getProperty(target, key);
            ZV_FUZZ_CHECK(text != nullptr && std::strlen(text) < 100);
        }
        walk(child, depth + 1, set, target, begin, end);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    UiControlFactoryManager::LayoutDocument* document =
        UiControlFactoryManager::parseLayoutText(text.data(), "fuzz.xml");
    if (document) {
        UiPropertySet* set = UiControlPropertyManager::sharePropManger()->getPropertySet(16);
        e2d::Node* node = e2d::Node::create();
        walk(document, 0, set, node, text.data(), text.data() + text.size());
        delete document;
        e2d::AutoreleasePool::getInstance()->clear();
    }
    zvfuzz::clearLogs();
    return 0;
}
