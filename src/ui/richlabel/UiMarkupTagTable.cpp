#include "ui/richlabel/UiMarkupTagTable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/engine2d/base/DebugLog.h"

namespace {

// Tables larger than this are not kept for the next text.
const uint32_t kKeptEntries = 4096;

// Letters A to Z, a to z and the underscore.
struct NameChars {
    bool is[256] = {};
    NameChars() {
        for (int c = 'A'; c <= 'Z'; ++c) is[c] = is[c + 'a' - 'A'] = true;
        is[static_cast<unsigned char>('_')] = true;
    }
};
const NameChars kNameChars;

inline bool isNameChar(char c) { return kNameChars.is[static_cast<unsigned char>(c)]; }

const char* nameEnd(const char* p) {
    while (isNameChar(*p)) ++p;
    return p;
}

const char* blanksEnd(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

bool isBreak(const char* p) { return p[1] == 'b' && p[2] == 'r' && (p[3] == '>' || (p[3] == '/' && p[4] == '>')); }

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
    const uint32_t count = static_cast<uint32_t>(std::count(text, text + length, '<'));
    m_count = 0;
    m_end = Entry{length, kNoTag, 0, 0};
    m_entries = &m_end;
    if (count == 0) return;
    if (m_capacity < count + 1) {
        m_owned.reset();
        m_capacity = 0;
        m_owned.reset(new (std::nothrow) Entry[count + 1]);
        if (!m_owned) {
            e2d::log("Markup with %u '<' is read as plain text: no memory for its tag table", count);
            return;
        }
        m_capacity = count + 1;
    }
    m_entries = m_owned.get();
    m_count = count;
    // Every '<', in order: eight bytes at a time, each '<' among them found by its bit.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte of a word is its low byte");
    const uint64_t lows = 0x7F7F7F7F7F7F7F7Full;
    uint32_t n = 0, i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, text + i, 8);
        const uint64_t x = word ^ 0x3C3C3C3C3C3C3C3Cull;           // '<' bytes become zero
        uint64_t zeros = ~(((x & lows) + lows) | x | lows);     // the high bit of each zero byte
        while (zeros) {
            m_entries[n++].at = i + static_cast<uint32_t>(__builtin_ctzll(zeros)) / 8;
            zeros &= zeros - 1;
        }
    }
    for (; i < length; ++i)
        if (text[i] == '<') m_entries[n++].at = i;
    m_entries[count] = Entry{length, kNoTag, count, count};
    for (uint32_t i = count; i-- > 0;) work(i);
}

void UiMarkupTagTable::release() {
    m_text = nullptr;
    m_length = 0;
    m_count = 0;
    m_entries = &m_end;
    if (m_capacity > kKeptEntries) {
        m_owned.reset();
        m_capacity = 0;
    }
}

// The answers for '<' number `index`, from those of every later '<'.
inline void UiMarkupTagTable::work(uint32_t index) {
    Entry& e = m_entries[index];
    const Entry& after = m_entries[index + 1];
    const char* p = m_text + e.at;
    if (p[1] == '/') {
        // Never a tag. Unless a backslash protects it, a body scan stops here, and the tag
        // whose body it ends closes with it: a closing name (any, or none), blanks, '>'.
        if (e.at > 0 && p[-1] == '\\') {
            e.tag = kNoTag;
            e.stop = after.stop;
            e.mark = after.mark;
        } else {
            const char* q = blanksEnd(nameEnd(p + 2));
            e.tag = *q == '>' ? static_cast<uint32_t>(q + 1 - m_text) : kNoTag;
            e.stop = index;
            e.mark = index;
        }
        return;
    }
    if (isBreak(p)) {  // a break holds no other '<'
        e.tag = kNoTag;
        e.stop = after.stop;
        e.mark = index;
        return;
    }
    uint32_t pos = 0;
    switch (scanHead(m_text, m_length, e.at, &pos)) {
    case kHeadFails:
        break;
    case kHeadCloses:
        e.tag = pos;
        e.stop = m_entries[firstAtOrAfter(index + 1, pos)].stop;
        e.mark = index;
        return;
    case kHeadOpensBody: {
        const uint32_t stop = m_entries[firstAtOrAfter(index + 1, pos)].stop;
        if (stop < m_count && m_entries[stop].tag != kNoTag) {
            e.tag = m_entries[stop].tag;
            e.stop = m_entries[stop + 1].stop;  // nothing between the "</" and its '>' is a '<'
            e.mark = index;
            return;
        }
        break;
    }
    }
    e.tag = kNoTag;
    e.stop = after.stop;
    e.mark = after.mark;
}

// The first '<' from number `from` on whose offset is not below `offset`; m_count when none.
uint32_t UiMarkupTagTable::firstAtOrAfter(uint32_t from, uint32_t offset) const {
    if (from >= m_count || m_entries[from].at >= offset) return from;
    // Galloping, then halving: most answers are near.
    uint32_t low = from, step = 1, high;
    for (;;) {
        high = low + step;
        if (high >= m_count) {
            high = m_count;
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
