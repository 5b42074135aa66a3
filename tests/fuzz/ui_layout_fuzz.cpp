// A layout file of outside bytes, as the factory manager's cache parses it (a byte-order mark
// skipped, nesting past the limit refused, malformed XML refused, names pointing into the
// parsed text), and as the named-control registry walks it from a caller's bytes: controls
// made by every factory, every property element applied, each control's properties read
// back, the caller's bytes left alone, a second walk of the same bytes adding nothing, and
// every control the registry names still alive once its parent has let go of it.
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
#include "ui/layout/UiControlLayoutAuxiliary.h"
#include "ui/properties/UiControlPropertyManager.h"
#include "ui/properties/UiPropertySet.h"

namespace {

typedef rapidxml::xml_node<char> XmlNode;

void checkParse(XmlNode* parent, int depth, const char* begin, const char* end) {
    ZV_FUZZ_CHECK(depth <= UiControlFactoryManager::kLayoutMaxDepth);
    for (XmlNode* child = parent->first_node(); child; child = child->next_sibling()) {
        // Names point into the parsed buffer (or are the parser's empty text).
        const char* name = child->name();
        ZV_FUZZ_CHECK(child->name_size() == 0 || (name >= begin && name < end));
        checkParse(child, depth + 1, begin, end);
    }
}

// A key reads back a number or a geometry text (under 100 bytes), or text the layout gave it
// (a title, an image name): never more than the input and a little.
void readBack(UiControlLayoutAuxiliary* registry, size_t inputSize) {
    for (const auto& entry : registry->getControlList()) {
        ZV_FUZZ_CHECK(entry.node != nullptr);
        ZV_FUZZ_CHECK(registry->getControl(entry.name) == entry.node);
        UiPropertySet* set = UiControlPropertyManager::sharePropManger()->getPropertySet(entry.layoutType);
        if (!set) continue;
        for (const auto& key : set->getPropertyNameArray()) {
            const char* text = set->getProperty(entry.node, key.c_str());
            ZV_FUZZ_CHECK(text != nullptr && std::strlen(text) < inputSize + 100);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    if (size > static_cast<size_t>(INT32_MAX)) return 0;

    std::vector<char> text(data, data + size);
    text.push_back('\0');
    UiControlFactoryManager::LayoutDocument* document =
        UiControlFactoryManager::parseLayoutText(text.data(), "fuzz.xml");
    bool hasElement = false;
    if (document) {
        checkParse(document, 0, text.data(), text.data() + text.size());
        for (XmlNode* child = document->first_node(); child; child = child->next_sibling())
            hasElement = hasElement || child->type() == rapidxml::node_element;
        delete document;
    }

    // The registry's walk, from bytes that are not terminated and must not change.
    const std::vector<unsigned char> bytes(data, data + size);
    const std::vector<unsigned char> before = bytes;
    UiControlLayoutAuxiliary* registry = UiControlLayoutAuxiliary::create();
    registry->retain();
    const bool walked = registry->createLayoutAuxiliaryByData(bytes.data(), static_cast<int>(bytes.size()));
    ZV_FUZZ_CHECK(bytes == before);
    ZV_FUZZ_CHECK(walked == hasElement);
    ZV_FUZZ_CHECK(walked || registry->getControlCount() == 0);
    e2d::Node* root = registry->getRootCtrl();
    if (root) {
        bool named = false;
        for (const auto& entry : registry->getControlList()) named = named || entry.node == root;
        ZV_FUZZ_CHECK(named);
    }
    readBack(registry, size);

    // The same bytes again: every window's name is taken now.
    const std::size_t count = registry->getControlCount();
    registry->createLayoutAuxiliaryByData(bytes.data(), static_cast<int>(bytes.size()));
    ZV_FUZZ_CHECK(registry->getControlCount() == count);

    // The scene lets go of every control; the registry still holds each one.
    for (const auto& entry : registry->getControlList()) entry.node->removeFromParent();
    e2d::AutoreleasePool::getInstance()->clear();
    readBack(registry, size);

    registry->release();
    e2d::AutoreleasePool::getInstance()->clear();
    zvfuzz::clearLogs();
    return 0;
}
