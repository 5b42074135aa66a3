// Rich-label markup (chat lines and game texts, so outside bytes) through the markup parser:
// every segment is well-formed (breaks are break tags, texts are not empty, at most 256 open
// tags, names are letters and underscores), a reused parser gives what a fresh one gives, and
// on small texts the segments are those of the plain recursive reading of the grammar.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../support/MarkupReference.h"
#include "FuzzSupport.h"
#include "ui/richlabel/UiMiniHtmlParser.h"

namespace {

bool isName(const char* s) {
    if (!s || !*s) return false;
    for (; *s; ++s)
        if (!((*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z') || *s == '_')) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string text = raw.c_str();  // a label's markup ends at its first zero byte

    static UiMiniHtmlParser* reused = new UiMiniHtmlParser();  // kept from input to input, as a label keeps its own
    const std::vector<markupref::Segment> got = markupref::fromParser(reused->Parse(text.c_str()));
    for (const markupref::Segment& s : got) {
        if (s.split) ZV_FUZZ_CHECK(s.hasText && (s.text == "<br>" || s.text == "<br/>"));
        else ZV_FUZZ_CHECK(!s.hasText || !s.text.empty());
        ZV_FUZZ_CHECK(s.atoms.size() <= UiMiniHtmlParser::kMaxOpenAtoms);
        ZV_FUZZ_CHECK(s.hasText || !s.atoms.empty());  // a self-closing tag is among its atoms
        for (const markupref::Atom& a : s.atoms) {
            ZV_FUZZ_CHECK(isName(a.name.c_str()));
            for (const markupref::Attr& attr : a.attrs) ZV_FUZZ_CHECK(isName(attr.name.c_str()));
        }
    }

    UiMiniHtmlParser fresh;
    ZV_FUZZ_CHECK(markupref::fromParser(fresh.Parse(text.c_str())) == got);

    // The plain reading takes time exponential in unclosed tags: only small texts, within a budget.
    std::size_t opens = 0;
    for (char c : text) opens += c == '<';
    if (opens <= 32) {
        markupref::Parser reference;
        std::vector<markupref::Segment> expected;
        if (reference.parse(text, &expected, 20000)) ZV_FUZZ_CHECK(got == expected);
    }
    zvfuzz::clearLogs();
    return 0;
}
