/*
 * Turns markup into segments by two functions that call each other: DataParse cuts runs of text
 * and hands each tag to AtomParse, which calls DataParse again for attribute values and for the
 * body. They share the stack of open tags, the flat attribute list, the current data and a cursor
 * into the tag table. Parse must clear that state and build the table before the scan starts.
 * Segments point into the string pool and the record arenas, so these are released at the start of
 * a Parse and not at its end.
 */
#include "ui/richlabel/UiMiniHtmlParser.h"

#include <cstring>

#include "platform/engine2d/base/DebugLog.h"

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

const char* Eat(const char* text) {
    if (!text) return nullptr;
    while (IsSpace(*text)) ++text;
    return text;
}

bool BeginWith(const char* text, const char* prefix) {
    // A mismatch ends the loop, so a text shorter than the prefix stops at its terminating zero
    // and is not read beyond it.
    while (*prefix)
        if (*text++ != *prefix++) return false;
    return true;
}

namespace {

const uint32_t kMaxText = 0x7FFFFFFFu;

// Records per chunk of the segments' lists.
const uint32_t kArenaChunk = 256;

// Lists longer than this are not kept from one text to the next.
const std::size_t kKeptRecords = 4096;

bool isNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

const char* nameEnd(const char* p) {
    while (isNameChar(*p)) ++p;
    return p;
}

// The scanner's own copies of Eat and BeginWith, which it can inline.
const char* blanksEnd(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

bool startsWith(const char* text, const char* prefix) {
    while (*prefix)
        if (*text++ != *prefix++) return false;
    return true;
}

}  // namespace

template <class T>
T* UiMiniHtmlParser::Arena<T>::take(uint32_t count) {
    if (count == 0) return nullptr;
    // A request that does not fit leaves the rest of the chunk unused: with 250 of 256 records
    // taken, a request for 10 opens a new chunk and 6 stay empty. Earlier chunks do not move, so
    // lists already handed out stay valid. A kept chunk still holds old records, so the caller
    // must fill all it takes.
    if (count > m_size - m_used) {
        const uint32_t size = count > kArenaChunk ? count : kArenaChunk;
        m_chunks.emplace_back(new T[size]);
        if (m_chunks.size() == 1) m_firstSize = size;
        m_size = size;
        m_used = 0;
    }
    T* records = m_chunks.back().get() + m_used;
    m_used += count;
    return records;
}

template <class T>
void UiMiniHtmlParser::Arena<T>::release() {
    if (m_firstSize > kArenaChunk) m_chunks.clear();  // a large first chunk is not kept either
    if (m_chunks.size() > 1) m_chunks.resize(1);
    m_size = m_chunks.empty() ? 0 : m_firstSize;
    m_used = 0;
}

UiMiniHtmlParser::UiMiniHtmlParser() = default;
UiMiniHtmlParser::~UiMiniHtmlParser() = default;

const std::vector<UiMiniHtmlParser::Data>& UiMiniHtmlParser::Parse(const char* text) {
    // A label keeps its parser for life: what a long text needed is not kept for short ones.
    if (m_segments.capacity() > kKeptRecords) std::vector<Data>().swap(m_segments);
    if (m_openAttrs.capacity() > kKeptRecords) std::vector<Attr>().swap(m_openAttrs);
    m_segments.clear();
    m_stack.clear();
    m_openAttrs.clear();
    // The cached list points into the records released just below, so it must not survive into
    // this text.
    m_openListValid = false;
    m_atomRecords.release();
    m_attrRecords.release();
    PoolRelease();
    ResetData();

    if (!text) text = "";
    const std::size_t length = std::strlen(text);
    // The limit lets lengths fit the signed 32-bit data length and keeps offsets below the table's
    // kNoTag value.
    if (length > kMaxText) {
        e2d::log("Markup of %zu bytes is too long to parse (at most %u)", length, kMaxText);
        m_tags.release();
        return m_segments;
    }
    m_text = text;
    m_end = text + length;
    m_tags.reset(text, static_cast<uint32_t>(length));
    // The cursor starts on the first '<' that matters, which needs the table to be complete.
    m_cursor = m_tags.nextMark(0);
    DataParse(text, "", true);
    // The segments hold copies of their strings, so neither the table nor the caller's text is
    // needed from here on.
    m_tags.release();
    m_text = m_end = nullptr;
    return m_segments;
}

const char* UiMiniHtmlParser::GetAtomListValue(const List<Attr>& attributes, const char* name,
                                               const char* fallback) {
    if (!name) return fallback;
    for (const Attr& a : attributes)
        if (std::strcmp(a.name, name) == 0) return a.value;
    return fallback;
}

const char* UiMiniHtmlParser::PoolCopy(const char* start, std::size_t length) {
    // Rounds up to a multiple of 8, so 5 bytes used puts the next string at 8. The result can pass
    // the end of a block whose size is no such multiple: with 1050 of 1053 bytes used it is 1056,
    // and the first test below keeps the subtraction from wrapping.
    std::size_t at = (m_blockUsed + 7) & ~static_cast<std::size_t>(7);
    if (at > m_blockSize || m_blockSize - at < length + 1) {
        const std::size_t size = length + 1 > kPoolBlock ? length + 23 : kPoolBlock;
        m_blocks.emplace_back(new char[size]);
        m_block = m_blocks.back().get();
        m_blockSize = size;
        at = 0;
    }
    char* copy = m_block + at;
    std::memcpy(copy, start, length);
    copy[length] = '\0';
    m_blockUsed = at + length + 1;
    return copy;
}

// Returns to the block inside the parser, so strings handed out earlier are freed or will be
// overwritten.
void UiMiniHtmlParser::PoolRelease() {
    m_blocks.clear();
    m_block = m_firstBlock;
    m_blockSize = kPoolBlock;
    m_blockUsed = 0;
}

void UiMiniHtmlParser::ToData(const char* start, const char* end) {
    m_data = Str(start, end);
    m_dataLength = static_cast<int32_t>(end - start);
}

const char* UiMiniHtmlParser::Str(const char* start, const char* end) {
    return PoolCopy(start, static_cast<std::size_t>(end - start));
}

const char* UiMiniHtmlParser::AtomNameParse(const char* p, const char** name) {
    const char* end = nameEnd(p);
    *name = end == p ? nullptr : Str(p, end);
    return end;
}

const char* UiMiniHtmlParser::AttrNameParse(const char* p, const char** name) { return AtomNameParse(p, name); }

void UiMiniHtmlParser::ResetData() {
    m_data = nullptr;
    m_dataLength = 0;
}

// The open tags are read at the moment of the call, so text must be added before a following tag
// is pushed and before its own tag is popped. Clearing the data afterwards keeps this text from
// being taken for a later value.
void UiMiniHtmlParser::AddDataSegment(std::size_t index, bool split) {
    const Data segment{split, m_data, OpenAtoms()};
    if (index >= m_segments.size())
        m_segments.push_back(segment);
    else
        m_segments.insert(m_segments.begin() + static_cast<std::ptrdiff_t>(index), segment);
    m_data = nullptr;
}

// A segment's copy of the open tags. Consecutive segments under the same tags share one copy,
// and a tag's attributes are copied once, so the lists cost a record per open tag only where
// the tags change.
UiMiniHtmlParser::List<UiMiniHtmlParser::Atom> UiMiniHtmlParser::OpenAtoms() {
    if (m_openListValid) return m_openList;
    const uint32_t depth = static_cast<uint32_t>(m_stack.size());
    Atom* atoms = depth ? m_atomRecords.take(depth) : nullptr;
    for (uint32_t i = 0; i < depth; ++i) {
        OpenAtom& open = m_stack[i];
        // The attributes of all open tags lie in one list in stack order, so a tag's share ends
        // where the next one's begins. Two tags with 2 and 1 attributes start at 0 and 2, and the
        // list's size, 3, closes the second.
        const uint32_t end = i + 1 < depth ? m_stack[i + 1].firstAttr : static_cast<uint32_t>(m_openAttrs.size());
        const uint32_t count = end - open.firstAttr;
        // Attributes are only appended while their tag is open, so an equal count means the
        // earlier copy is still current. A tag without attributes matches at once and takes no
        // records.
        if (open.frozen.size() != count) {
            Attr* attrs = m_attrRecords.take(count);
            std::memcpy(static_cast<void*>(attrs), &m_openAttrs[open.firstAttr], count * sizeof(Attr));
            open.frozen = List<Attr>(attrs, count);
        }
        atoms[i] = Atom{open.name, open.frozen};
    }
    m_openList = List<Atom>(atoms, depth);
    m_openListValid = true;
    return m_openList;
}

inline const char* UiMiniHtmlParser::NextOpen(const char* p) {
    const uint32_t at = static_cast<uint32_t>(p - m_text);
    const uint32_t count = m_tags.count();
    while (m_cursor < count && m_tags.offset(m_cursor) < at) m_cursor = m_tags.nextMark(m_cursor + 1);
    return m_cursor < count ? m_text + m_tags.offset(m_cursor) : m_end;
}

// Returns the terminator's position without stepping over it, or m_end when there is none. In
// "a<b>c</b>d" the outer call adds "a", the call for the body adds "c" while b is still open, and
// the outer call then adds "d" without tags.
const char* UiMiniHtmlParser::DataParse(const char* text, const char* terminator, bool tagsAllowed) {
    const char* p = text;
    const char* start = text;
    std::size_t slot = m_segments.size();
    // Only a '<' (a break, a tag, the "</" that ends a body) or a value's quote can stop
    // or cut a run; the bytes between are stepped over at once.
    const char quote = terminator[0] == '\'' || terminator[0] == '"' ? terminator[0] : '\0';
    const char* nextQuote = nullptr;
    while (p < m_end) {
        const char* next = NextOpen(p);
        if (quote) {
            // The found quote is kept until the scan passes it, so the same bytes are not searched
            // again for each '<' before it.
            if (!nextQuote || nextQuote < p) {
                nextQuote = static_cast<const char*>(std::memchr(p, quote, static_cast<std::size_t>(m_end - p)));
                if (!nextQuote) nextQuote = m_end;
            }
            if (nextQuote < next) next = nextQuote;
        }
        p = next;
        if (p >= m_end) break;
        if (*terminator && startsWith(p, terminator) && (p == text || p[-1] != '\\')) break;
        if (*p == '<') {
            const std::size_t brk = p[1] != 'b' || p[2] != 'r' ? 0 : p[3] == '>' ? 4 : p[3] == '/' && p[4] == '>' ? 5 : 0;
            if (brk) {
                if (start < p) {
                    ToData(start, p);
                    AddDataSegment(slot, false);
                }
                ToData(p, p + brk);
                AddDataSegment(m_segments.size(), true);
                p += brk;
                start = p;
                slot = m_segments.size();
                continue;
            }
            // NextOpen has just stopped at this '<', so the cursor is its number in the table.
            const uint32_t end = tagsAllowed ? m_tags.tagEnd(m_cursor) : UiMarkupTagTable::kNoTag;
            if (end != UiMarkupTagTable::kNoTag) {
                if (m_stack.size() >= kMaxOpenAtoms) {  // one tag too deep: text, all of it
                    // The run's start stays where it was, so the skipped tag joins the text around
                    // it.
                    p = m_text + end;
                    continue;
                }
                // The text before the tag comes ahead of every segment the tag makes.
                if (start < p) {
                    ToData(start, p);
                    AddDataSegment(slot, false);
                }
                start = p;
                slot = m_segments.size();
                const char* after = nullptr;
                if (AtomParse(p, &after)) {
                    p = start = after;
                    slot = m_segments.size();
                    continue;
                }
            }
        }
        ++p;
    }
    // The tail of a body or of the whole text becomes a segment; that of an attribute value stays
    // in the current data, where AtomParse picks it up.
    if (start < p) {
        ToData(start, p);
        if (tagsAllowed) AddDataSegment(slot, false);
    }
    return p;
}

bool UiMiniHtmlParser::AtomParse(const char* p, const char** end) {
    const std::size_t segmentsBefore = m_segments.size();
    const char* name = nullptr;
    p = AtomNameParse(p + 1, &name);
    // Nothing has been pushed yet, so there is nothing to undo.
    if (!name) return false;
    m_stack.push_back(OpenAtom{name, static_cast<uint32_t>(m_openAttrs.size()), List<Attr>()});
    m_openListValid = false;
    bool ok = false;
    for (;;) {
        p = blanksEnd(p);
        if (startsWith(p, "/>")) {
            // Leaves the segment's text null, which marks a self-closing tag.
            ResetData();
            AddDataSegment(m_segments.size(), false);
            p += 2;
            ok = true;
            break;
        }
        if (*p == '>') {
            // This recursion goes no deeper than kMaxOpenAtoms, since DataParse checks the stack
            // before it enters a tag.
            const char* stop = DataParse(p + 1, "</", true);
            if (!startsWith(stop, "</")) break;
            p = blanksEnd(nameEnd(stop + 2));
            if (*p != '>') break;
            ++p;
            ok = true;
            break;
        }
        const char* attrName = nullptr;
        p = AttrNameParse(p, &attrName);
        if (!attrName) break;
        p = blanksEnd(p);
        if (*p != '=') break;
        p = blanksEnd(p + 1);
        if (*p != '\'' && *p != '"') break;
        const char quote[2] = {*p, '\0'};
        // The value is what its run leaves as the current data: nothing read gives "".
        ResetData();
        const char* stop = DataParse(p + 1, quote, false);
        if (*stop != quote[0]) break;
        m_openAttrs.push_back(Attr{attrName, m_data ? m_data : Str(stop, stop)});
        m_openListValid = false;
        p = stop + 1;
    }
    // The tag's first attribute is read from the stack, so this comes before the pop. Segments
    // keep their own copies of the attributes.
    m_openAttrs.resize(m_stack.back().firstAttr);
    m_stack.pop_back();
    m_openListValid = false;
    if (!ok) {
        // Takes back the segments added during the failed attempt; their strings stay in the pool
        // until the next Parse.
        m_segments.resize(segmentsBefore);
        return false;
    }
    *end = p;
    return true;
}
