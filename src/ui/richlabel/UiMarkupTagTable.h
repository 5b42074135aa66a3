#pragma once
// Which '<' of a markup text begins a well-formed tag, and where that tag ends: what the
// markup parser asks before it takes a tag, so that it never tries one that fails.
//
// Whether a tag at a given '<' is well-formed, and where it ends, depends on the text alone:
// every body is scanned the same way (up to a "</" that no backslash protects, with nested
// tags skipped whole), whatever is open around it. So each answer is worked out once and
// kept, for every '<' and for every place a body scan passed; a later scan that reaches such
// a place knows at once where it stops. The work is linear in the number of '<' (and the
// bytes of the tag heads), with an explicit stack instead of recursion, so no text can make
// it slow or deep. How deep tags may nest is the parser's business: the table knows none.
//
// Main thread only (part of one parser).
#include <cstdint>
#include <vector>

class UiMarkupTagTable {
public:
    static constexpr uint32_t kNoTag = 0xFFFFFFFFu;

    // Finds every '<' of text[0, length); text[length] is the terminating zero. Answers of
    // an earlier text are dropped.
    void reset(const char* text, uint32_t length);
    // Drops the text and, when they grew large, the tables' memory.
    void release();

    uint32_t count() const { return static_cast<uint32_t>(m_entries.size()); }
    // The offset of '<' number `index`.
    uint32_t offset(uint32_t index) const { return m_entries[index].at; }
    // The offset just past the tag that begins at '<' number `index`, or kNoTag when that
    // '<' begins no well-formed tag.
    uint32_t tagEnd(uint32_t index);

private:
    struct Entry {
        uint32_t at;     // offset of the '<'
        uint32_t tag;    // the tag's end, kFail, or kUnknown
        uint32_t chain;  // where a body scan that reaches this '<' leads: the tag's end, kFail, or kUnknown
    };
    struct Frame {
        uint32_t tag;          // the '<' whose body is being scanned
        uint32_t visitedBase;  // its part of m_visited
        uint32_t next;         // the '<' the scan is at
    };

    bool open(uint32_t index);
    void run();
    void finish(uint32_t outcome);
    uint32_t closing(uint32_t index) const;
    uint32_t firstAtOrAfter(uint32_t from, uint32_t offset) const;

    const char* m_text = nullptr;
    uint32_t m_length = 0;
    std::vector<Entry> m_entries;
    std::vector<Frame> m_frames;
    std::vector<uint32_t> m_visited;
};
