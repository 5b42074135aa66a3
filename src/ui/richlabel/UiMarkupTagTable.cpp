#include "ui/richlabel/UiMarkupTagTable.h"

#include <cstring>

namespace {

const uint32_t kUnknown = 0xFFFFFFFFu;
const uint32_t kFail = 0xFFFFFFFEu;

// Tables larger than this are not kept for the next text.
const std::size_t kKeptEntries = 4096;

bool isNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

const char* nameEnd(const char* p) {
    while (isNameChar(*p)) ++p;
    return p;
}

const char* blanksEnd(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

bool startsWith(const char* p, const char* prefix) {
    while (*prefix)
        if (*p++ != *prefix++) return false;
    return true;
}

bool isBreak(const char* p) { return startsWith(p, "<br>") || startsWith(p, "<br/>"); }

enum HeadKind { kHeadFails, kHeadCloses, kHeadOpensBody };

// The head of the tag at text[at] ('<'): its name, then attributes, up to "/>" (the tag ends
// at *pos) or '>' (its body starts at *pos).
HeadKind scanHead(const char* text, uint32_t length, uint32_t at, uint32_t* pos) {
    const char* end = text + length;
    const char* p = nameEnd(text + at + 1);
    if (p == text + at + 1) return kHeadFails;
    for (;;) {
        p = blanksEnd(p);
        if (p[0] == '/' && p[1] == '>') {
            *pos = static_cast<uint32_t>(p + 2 - text);
            return kHeadCloses;
        }
        if (p[0] == '>') {
            *pos = static_cast<uint32_t>(p + 1 - text);
            return kHeadOpensBody;
        }
        const char* name = nameEnd(p);
        if (name == p) return kHeadFails;
        p = blanksEnd(name);
        if (*p != '=') return kHeadFails;
        p = blanksEnd(p + 1);
        const char quote = *p;
        if (quote != '\'' && quote != '"') return kHeadFails;
        // The value ends at the first quote of its kind that does not follow a backslash
        // (the one right at its start ends it whatever comes before).
        const char* first = p + 1;
        const char* v = first;
        for (;;) {
            v = static_cast<const char*>(std::memchr(v, quote, static_cast<std::size_t>(end - v)));
            if (!v) return kHeadFails;
            if (v == first || v[-1] != '\\') break;
            ++v;
        }
        p = v + 1;
    }
}

}  // namespace

void UiMarkupTagTable::reset(const char* text, uint32_t length) {
    m_text = text;
    m_length = length;
    m_entries.clear();
    m_frames.clear();
    m_visited.clear();
    const char* end = text + length;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p))));
         ++p)
        m_entries.push_back(Entry{static_cast<uint32_t>(p - text), kUnknown, kUnknown});
}

void UiMarkupTagTable::release() {
    m_text = nullptr;
    m_length = 0;
    if (m_entries.capacity() > kKeptEntries) std::vector<Entry>().swap(m_entries);
    if (m_frames.capacity() > kKeptEntries) std::vector<Frame>().swap(m_frames);
    if (m_visited.capacity() > kKeptEntries) std::vector<uint32_t>().swap(m_visited);
    m_entries.clear();
}

uint32_t UiMarkupTagTable::tagEnd(uint32_t index) {
    if (m_entries[index].tag == kUnknown && open(index)) run();
    const uint32_t tag = m_entries[index].tag;
    return tag == kFail ? kNoTag : tag;
}

// Reads the head of tag `index`. A tag without a body (or with a bad head) is settled here;
// for one with a body, a frame that scans the body is pushed and true returned.
bool UiMarkupTagTable::open(uint32_t index) {
    uint32_t pos = 0;
    switch (scanHead(m_text, m_length, m_entries[index].at, &pos)) {
    case kHeadFails:
        m_entries[index].tag = kFail;
        return false;
    case kHeadCloses:
        m_entries[index].tag = pos;
        return false;
    case kHeadOpensBody:
        break;
    }
    m_frames.push_back(Frame{index, static_cast<uint32_t>(m_visited.size()), firstAtOrAfter(index + 1, pos)});
    return true;
}

// Scans the bodies on the frame stack until every one has settled. Between two '<' a body
// scan only steps over text, so it goes from '<' to '<'.
void UiMarkupTagTable::run() {
    const uint32_t count = this->count();
    while (!m_frames.empty()) {
        const uint32_t j = m_frames.back().next;
        if (j >= count) {  // the text ended inside the body
            finish(kFail);
            continue;
        }
        Entry& e = m_entries[j];
        if (e.chain != kUnknown) {  // an earlier scan went on from here: this one goes the same way
            finish(e.chain);
            continue;
        }
        m_visited.push_back(j);
        const char* p = m_text + e.at;
        // Bodies start after a '>', so the byte before a '<' here is in the text.
        if (p[1] == '/' && p[-1] != '\\') {
            finish(closing(j));
            continue;
        }
        if (isBreak(p)) {
            m_frames.back().next = j + 1;  // a break holds no other '<'
            continue;
        }
        if (e.tag == kUnknown && open(j)) continue;  // its body first; this frame waits at j
        const uint32_t tag = m_entries[j].tag;
        m_frames.back().next = tag == kFail ? j + 1 : firstAtOrAfter(j + 1, tag);
    }
}

// The body on top of the stack has settled: so has every place its scan passed, and its tag.
void UiMarkupTagTable::finish(uint32_t outcome) {
    const Frame done = m_frames.back();
    m_frames.pop_back();
    for (std::size_t i = done.visitedBase; i < m_visited.size(); ++i) m_entries[m_visited[i]].chain = outcome;
    m_visited.resize(done.visitedBase);
    m_entries[done.tag].tag = outcome;
    if (!m_frames.empty())
        m_frames.back().next = outcome == kFail ? done.tag + 1 : firstAtOrAfter(done.tag + 1, outcome);
}

// A body stopped at the "</" of '<' number `index`: a closing name (any, or none), blanks,
// then '>' end the tag.
uint32_t UiMarkupTagTable::closing(uint32_t index) const {
    const char* p = blanksEnd(nameEnd(m_text + m_entries[index].at + 2));
    return *p == '>' ? static_cast<uint32_t>(p + 1 - m_text) : kFail;
}

// The first '<' from number `from` on whose offset is not below `offset`; count() when none.
uint32_t UiMarkupTagTable::firstAtOrAfter(uint32_t from, uint32_t offset) const {
    const uint32_t count = this->count();
    if (from >= count || m_entries[from].at >= offset) return from;
    // Galloping, then halving: most answers are near.
    uint32_t low = from, step = 1, high;
    for (;;) {
        high = low + step;
        if (high >= count) {
            high = count;
            break;
        }
        if (m_entries[high].at >= offset) break;
        low = high;
        step *= 2;
    }
    while (high - low > 1) {
        const uint32_t mid = low + (high - low) / 2;
        if (m_entries[mid].at < offset)
            low = mid;
        else
            high = mid;
    }
    return high;
}
