#pragma once
// Which '<' of a markup text begins a well-formed tag, and where that tag ends: what the
// markup parser asks before it takes a tag, so that it never tries one that fails.
//
// Whether a tag at a given '<' is well-formed, and where it ends, depends on the text alone:
// every body is scanned the same way (up to a "</" that no backslash protects, with nested
// well-formed tags stepped over whole), whatever is open around it. A body scan that reaches
// a '<' therefore goes on from there the same way every time, to the same stop. So the table
// is worked out from the last '<' back to the first: for each one, whether a tag starts
// there, and where a body scan that reaches it stops, both from answers already known for
// the '<' after it. That is linear in the number of '<' (and the bytes of the tag heads),
// with no recursion and no stack, whatever the text. How deep tags may nest is the parser's
// business: the table knows none.
//
// Main thread only (part of one parser).
#include <cstdint>
#include <memory>

class UiMarkupTagTable {
public:
    static constexpr uint32_t kNoTag = 0xFFFFFFFFu;

    UiMarkupTagTable() = default;
    UiMarkupTagTable(const UiMarkupTagTable&) = delete;
    UiMarkupTagTable& operator=(const UiMarkupTagTable&) = delete;

    // Finds every '<' of text[0, length) and works out the table; text[length] is the
    // terminating zero. Answers of an earlier text are dropped. When the memory for the table
    // (16 bytes a '<') cannot be had, it is logged and every '<' counts as text.
    void reset(const char* text, uint32_t length);
    // Drops the text and, when it grew large, the table's memory.
    void release();

    uint32_t count() const { return m_count; }
    // The offset of '<' number `index`.
    uint32_t offset(uint32_t index) const { return m_entries[index].at; }
    // The offset just past the tag that begins at '<' number `index`, or kNoTag when that
    // '<' begins no well-formed tag.
    uint32_t tagEnd(uint32_t index) const {
        return m_text[m_entries[index].at + 1] == '/' ? kNoTag : m_entries[index].tag;
    }
    // The first '<' from number `index` on that a scan must look at: a line break, a "</"
    // that no backslash protects, or the start of a well-formed tag; count() when none.
    // Every other '<' is text wherever a scan meets it.
    uint32_t nextMark(uint32_t index) const { return m_entries[index].mark; }

private:
    struct Entry {
        uint32_t at;    // offset of the '<'
        uint32_t tag;   // end of the tag starting here, or kNoTag; for a "</", end of the closing tag it begins
        uint32_t stop;  // the "</" where a body scan that reaches this '<' stops (m_count: the text's end)
        uint32_t mark;  // see nextMark
    };

    void work(uint32_t index);
    uint32_t firstAtOrAfter(uint32_t from, uint32_t offset) const;

    const char* m_text = nullptr;
    uint32_t m_length = 0;
    uint32_t m_count = 0;
    Entry* m_entries = &m_end;  // m_count + 1, the last one standing for the text's end
    std::unique_ptr<Entry[]> m_owned;
    uint32_t m_capacity = 0;
    Entry m_end{0, kNoTag, 0, 0};  // the table of a text without '<'s
};
