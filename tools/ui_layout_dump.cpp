// ui_layout_dump: loads a UI layout file the way a game does and prints what the system made
// of it, so a layout can be checked without running the game.
// Exit codes: 0 the file gave a document, 1 it gave none, 2 wrong usage.
//
// The file is looked up like a game's layout name, with the current folder as the resource
// root (an absolute path works too). The output, one item a line:
//   layout <file>
//   log <text>                     each log line the load wrote (skipped windows and the like)
//   controls <count>, root "<name>"    (root none when there is no root control)
//   window "<name>": GUI type <n> (<Lua class>), layout type <t>, parent <parent>[, root]
//     <key> = <value>              every property of the window's layout type, keys in byte order
// where <parent> is "<name>" of the enclosing control, "<name>" through GUI types a, b when
// the control sits in nodes of the enclosing control's own (a table view's cell), none when
// it is in no scene, or outside the layout. Names and values show a backslash, a double
// quote (in names) and control characters escaped (\\, \", \n, \r, \t, \xHH).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/nodes/Node.h"
#include "ui/layout/UiControlFactoryManager.h"
#include "ui/layout/UiControlLayoutAuxiliary.h"
#include "ui/properties/UiControlPropertyManager.h"
#include "ui/properties/UiPropertySet.h"

namespace {

const char kUsage[] =
    "usage: ui_layout_dump <file>\n"
    "  loads the UI layout <file> as a game does (relative names from the current folder) and\n"
    "  prints each control's name, GUI type, layout type, parent and every property's value\n";

std::string escaped(const char* text, bool quote) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"' && quote) {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return quote ? "\"" + out + "\"" : out;
}

// The registered name of a node (the first registered, when it has several), or null.
const char* nameOf(const std::vector<UiControlLayoutAuxiliary::ControlEntry>& list, const e2d::Node* node) {
    for (const auto& entry : list)
        if (entry.node == node) return entry.name;
    return nullptr;
}

std::string parentText(const std::vector<UiControlLayoutAuxiliary::ControlEntry>& list, const e2d::Node* node) {
    const e2d::Node* parent = node ? node->getParent() : nullptr;
    if (!parent) return "none";
    std::vector<int> between;  // GUI types of the nodes between the control and its enclosing one
    for (const e2d::Node* up = parent; up; up = up->getParent()) {
        if (const char* name = nameOf(list, up)) {
            std::string text = escaped(name, true);
            if (!between.empty()) {
                text += " through GUI types ";
                for (std::size_t i = between.size(); i-- > 0;) {
                    text += std::to_string(between[i]);
                    if (i) text += ", ";
                }
            }
            return text;
        }
        between.push_back(up->getGUIType());
    }
    return "outside the layout";
}

void printControl(const std::vector<UiControlLayoutAuxiliary::ControlEntry>& list,
                  const UiControlLayoutAuxiliary::ControlEntry& entry, const e2d::Node* root) {
    e2d::Node* node = entry.node;
    if (!node) {
        std::printf("window %s: no node\n", escaped(entry.name, true).c_str());
        return;
    }
    const int guiType = node->getGUIType();
    const char* luaName = e2d::getGUIName(guiType);
    std::printf("window %s: GUI type %d (%s), layout type %d, parent %s%s\n", escaped(entry.name, true).c_str(),
                guiType, luaName && *luaName ? luaName : "-", entry.layoutType, parentText(list, node).c_str(),
                node == root ? ", root" : "");
    UiPropertySet* set = UiControlPropertyManager::sharePropManger()->getPropertySet(entry.layoutType);
    if (!set) return;
    std::vector<std::string> keys;
    for (const auto& key : set->getPropertyNameArray()) keys.emplace_back(key.c_str());
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys)
        std::printf("  %s = %s\n", escaped(key.c_str(), false).c_str(),
                    escaped(set->getProperty(node, key.c_str()), false).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    const char* file = argv[1];
    android::setLogEcho(false);
    android::clearLog();
    std::error_code ec;
    const std::string root = std::filesystem::current_path(ec).string();
    e2d::FileUtils::getInstance()->setSearchPaths({root + "/"});

    UiControlLayoutAuxiliary* registry = UiControlLayoutAuxiliary::createLayoutAuxiliaryByFile(file, 0);
    const bool hadDocument = UiControlFactoryManager::shareUiControlFactoryMgr()->findLayout(file) != nullptr;
    if (registry) registry->retain();
    const std::vector<android::LogEntry> logs = android::logEntries();

    std::printf("layout %s\n", escaped(file, false).c_str());
    for (const android::LogEntry& entry : logs) {
        std::string text = entry.text;
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        std::printf("log %s\n", escaped(text.c_str(), false).c_str());
    }
    if (registry && hadDocument) {
        const auto list = registry->getControlList();
        const char* rootName = nameOf(list, registry->getRootCtrl());
        std::printf("controls %zu, root %s\n", list.size(), rootName ? escaped(rootName, true).c_str() : "none");
        for (const auto& entry : list) printControl(list, entry, registry->getRootCtrl());
    } else {
        std::printf("no document: the file is missing, unreadable, not well-formed or nested too deep\n");
    }

    if (registry) registry->release();
    e2d::AutoreleasePool::getInstance()->clear();
    UiControlPropertyManager::releaseInstance();
    UiControlFactoryManager::releaseInstance();
    e2d::Director::destroyInstance();
    e2d::FileUtils::destroyInstance();
    return hadDocument ? 0 : 1;
}
