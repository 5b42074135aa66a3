/*
 * Turns XML text into named template systems kept by the particle data manager. ParseFile loads
 * the bytes and passes them to ParseBuffer, which checks the nesting, parses the text in place and
 * hands the document to ParseScript. ParseScript answers from the manager's cache or has the
 * manager create a template. A failing step returns null, so later steps run only on input that
 * passed the earlier ones.
 */
#include "effects/particle/UiParticleSystemReader.h"

#include <cstring>

#include "rapidxml.hpp"

#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/UiParticleDataManager.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/base/Data.h"
#include "storage/fileutils/UiFileUtils.h"

namespace {

// Whether no element of the text lies deeper than `limit`. Counts start tags that are not
// self-closing against end tags, skipping comments, character data, declarations and
// processing instructions, and quoted attribute values (which may hold '>' or "/>"). Text
// that is not well-formed may be counted too deep, never too shallow.
bool nestingWithin(const char* p, int limit) {
    int depth = 0;
    while (*p) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (std::strncmp(p, "<!--", 4) == 0 || std::strncmp(p, "<![CDATA[", 9) == 0) {
            const char* end = std::strstr(p + 4, p[2] == '-' ? "-->" : "]]>");
            if (!end) return true;
            p = end + 3;
            continue;
        }
        if (p[1] == '?' || p[1] == '!') {
            const char* end = std::strchr(p, '>');
            if (!end) return true;
            p = end + 1;
            continue;
        }
        const bool closing = p[1] == '/';
        char quote = 0;
        char before = 0;
        for (++p; *p; ++p) {
            if (quote) {
                if (*p == quote) quote = 0;
            } else if (*p == '"' || *p == '\'') {
                quote = *p;
            } else if (*p == '>') {
                break;
            }
            // Updated inside quotes too, so at the '>' it holds the character right before it. An
            // attribute value of "/" at the end of a tag leaves the closing quote here, and the
            // tag still counts as open.
            before = *p;
        }
        if (closing) {
            // A stray end tag must not take the depth below 0, or later elements could nest past
            // the limit unnoticed.
            if (depth > 0) --depth;
        } else if (!(*p == '>' && before == '/')) {
            // With a limit of 2, three start tags in a row count 1, 2, 3 and the third returns
            // false.
            if (++depth > limit) return false;
        }
        if (*p) ++p;
    }
    return true;
}

}  // namespace

MyParticleSystem* UiParticleSystemReader::ParseFile(const char* path, const char* name) {
    if (!path || !*path) return nullptr;
    e2d::Data data = UiFileUtils::getFileDataFromFileSytem(path, true);
    if (data.isNull()) {
        e2d::log("UiParticleSystemReader: cannot read the particle template file %s", path);
        return nullptr;
    }
    return ParseBuffer(reinterpret_cast<char*>(data.getBytes()), name, data.getSize());
}

MyParticleSystem* UiParticleSystemReader::ParseBuffer(char* text, const char* name, std::size_t length) {
    if (!text) return nullptr;
    (void)length;  // the text is zero-terminated; the parser stops at the zero
    // Has to run before the parse: running out of stack in the recursive parser is no parse_error,
    // so the catch below would not turn it into a null result.
    if (!nestingWithin(text, MAX_NESTING)) {
        e2d::log("UiParticleSystemReader: particle template %s: elements nested deeper than %d", name ? name : "",
                 MAX_NESTING);
        return nullptr;
    }
    rapidxml::xml_document<char> document;
    try {
        // The nodes point into the text and the parser writes terminators there, so the text must
        // outlive the document and cannot be parsed a second time.
        document.parse<0>(text);
    } catch (const rapidxml::parse_error& e) {
        e2d::log("UiParticleSystemReader: particle template %s is not well-formed XML: %s", name ? name : "",
                 e.what());
        return nullptr;
    }
    return ParseScript(&document, name);
}

MyParticleSystem* UiParticleSystemReader::ParseScript(rapidxml::xml_document<char>* document, const char* name) {
    if (!document || !document->first_node()) return nullptr;
    UiParticleDataManager* manager = UiParticleDataManager::SharedParticleDataMgr();
    if (MyParticleSystem* cached = manager->GetTemplate(name)) return cached;
    MyParticleSystem* system = manager->CreateTemplate(name);
    if (!system) return nullptr;
    // Reached only by a newly created system; a cached one is returned as it stands.
    system->SetIsTemplate(true);
    return system;
}

void UiParticleSystemReader::SaveScript(MyParticleSystem* system, const char* path) {
    (void)system;
    (void)path;
}
