// The layout cache of the control-factory manager and the parse of layout texts.
#include <rapidxml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "base/FileNameHash.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "storage/fileutils/UiFileUtils.h"
#include "ui/layout/UiControlFactoryManager.h"

namespace {

const char* skipTo(const char* p, const char* end) {
    const char* found = std::strstr(p, end);
    return found ? found + std::strlen(end) : nullptr;
}

bool startsWith(const char* p, const char* prefix) { return std::strncmp(p, prefix, std::strlen(prefix)) == 0; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The deepest element nesting the parser would descend to, read the way it reads the text
// with its default flags: declarations and processing instructions, comments, character data
// and DOCTYPEs hold no elements; quoted attribute values may hold '>'. The parser recurses
// once per level, so a deeper text is refused before it runs. Ends early (and answers more
// than `limit`) once the limit is passed.
int elementDepth(const char* text, int limit) {
    int depth = 0, deepest = 0;
    const char* p = text;
    while (p && *p) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (p[1] == '?') {
            p = skipTo(p + 2, "?>");
        } else if (startsWith(p, "<!--")) {
            p = skipTo(p + 4, "-->");
        } else if (startsWith(p, "<![CDATA[")) {
            p = skipTo(p + 9, "]]>");
        } else if (startsWith(p, "<!DOCTYPE") && isBlank(p[9])) {
            p += 9;
            while (*p && *p != '>') {
                if (*p == '[') {
                    int brackets = 1;
                    ++p;
                    while (*p && brackets > 0) {
                        if (*p == '[') ++brackets;
                        if (*p == ']') --brackets;
                        ++p;
                    }
                } else {
                    ++p;
                }
            }
            if (*p) ++p;
        } else if (p[1] == '!') {
            p = skipTo(p + 2, ">");
        } else if (p[1] == '/') {
            if (depth > 0) --depth;
            p = skipTo(p + 2, ">");
        } else {
            // An element's tag, to its '>' outside quotes; "/>" closes it at once.
            ++p;
            char last = 0;
            while (*p && *p != '>') {
                if (*p == '"' || *p == '\'') {
                    const char quote = *p++;
                    while (*p && *p != quote) ++p;
                    if (!*p) break;
                }
                last = *p++;
            }
            if (last != '/') {
                if (++depth > deepest) deepest = depth;
                if (deepest > limit) return deepest;
            }
            if (*p) ++p;
        }
    }
    return deepest;
}

}  // namespace

UiControlFactoryManager::LayoutDocument* UiControlFactoryManager::parseLayoutText(char* text, const char* nameForLog) {
    if (!text) return nullptr;
    const char* name = nameForLog ? nameForLog : "";
    char* start = text;
    if (static_cast<unsigned char>(start[0]) == 0xEF && static_cast<unsigned char>(start[1]) == 0xBB &&
        static_cast<unsigned char>(start[2]) == 0xBF)
        start += 3;
    if (elementDepth(start, kLayoutMaxDepth) > kLayoutMaxDepth) {
        e2d::log("Layout %s nests elements deeper than %d levels", name, kLayoutMaxDepth);
        return nullptr;
    }
    LayoutDocument* document = new (std::nothrow) LayoutDocument();
    if (!document) return nullptr;
    // The parser reports malformed text by throwing: this is where that stops.
    try {
        document->parse<0>(start);
    } catch (const rapidxml::parse_error& error) {
        e2d::log("Layout %s is not well-formed XML: %s", name, error.what());
        delete document;
        return nullptr;
    } catch (const std::exception& error) {
        e2d::log("Layout %s could not be parsed: %s", name, error.what());
        delete document;
        return nullptr;
    }
    return document;
}

UiControlFactoryManager::LayoutDocument* UiControlFactoryManager::getLayout(const char* file) {
    if (!file) return nullptr;
    const uint32_t key = hashFileName(file);
    auto hit = m_layouts.find(key);
    if (hit != m_layouts.end() && hit->second.fileName == file) {
        hit->second.lastUse = static_cast<int32_t>(e2d::Director::getInstance()->getEngTimeI());
        return hit->second.document;
    }
    e2d::Data data = UiFileUtils::getFileDataFromFileSytem(file, true);
    if (data.isNull()) return nullptr;
    LayoutDocument* document = parseLayoutText(reinterpret_cast<char*>(data.getBytes()), file);
    if (!document) return nullptr;
    char* buffer = reinterpret_cast<char*>(data.takeBuffer());
    addLayout(key, file, document, buffer);
    return document;
}

void UiControlFactoryManager::freeLayout(LayoutValue& value) {
    delete value.document;
    value.document = nullptr;
    std::free(value.buffer);
    value.buffer = nullptr;
}

void UiControlFactoryManager::addLayout(uint32_t key, const char* file, LayoutDocument* document, char* buffer) {
    const uint32_t now = e2d::Director::getInstance()->getEngTimeI();
    auto old = m_layouts.find(key);
    if (old != m_layouts.end()) {
        freeLayout(old->second);
        m_layouts.erase(old);
    }
    LayoutValue& value = m_layouts[key];
    value.lastUse = static_cast<int32_t>(now);
    value.document = document;
    value.buffer = buffer;
    value.fileName = file ? file : "";

    if (m_layouts.size() <= kLayoutCacheHigh) return;
    // Idle entries, the longest idle first (equal idle times by key, so the order does not
    // depend on the table's).
    std::vector<std::pair<uint32_t, uint32_t>> idle;  // (idle milliseconds, key)
    for (const auto& entry : m_layouts) {
        if (entry.first == key) continue;
        const uint32_t age = now - static_cast<uint32_t>(entry.second.lastUse);
        if (age > kLayoutIdleMs) idle.emplace_back(age, entry.first);
    }
    std::sort(idle.begin(), idle.end(), [](const std::pair<uint32_t, uint32_t>& a, const std::pair<uint32_t, uint32_t>& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (const auto& candidate : idle) {
        if (m_layouts.size() <= kLayoutCacheLow) break;
        auto it = m_layouts.find(candidate.second);
        freeLayout(it->second);
        m_layouts.erase(it);
    }
}

const UiControlFactoryManager::LayoutValue* UiControlFactoryManager::findLayout(const char* file) const {
    if (!file) return nullptr;
    auto it = m_layouts.find(hashFileName(file));
    return (it != m_layouts.end() && it->second.fileName == file) ? &it->second : nullptr;
}
