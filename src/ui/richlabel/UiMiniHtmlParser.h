#pragma once
// The rich label's markup parser: turns a markup text into a flat list of segments, each a
// run of text with copies of the tags open around it, or a line break.
//
// The markup looks like a very small HTML: <name attr='v' attr2="w">body</name>, <name/>,
// and the line breaks "<br>" and "<br/>". Names are runs of ASCII letters and underscores;
// values are quoted with ' or "; blanks and tabs may stand around '=' and between parts.
// The closing name is not compared with the opening one ("</>" closes too). A backslash
// keeps the "</" that would end a body, or the quote that would end a value, from doing so,
// and stays in the text; nothing else is escaped and no entities are read. The parser gives
// no meaning to names: the rich label does.
//
// It never fails. A '<' that does not begin a well-formed tag is text, and the scan goes on
// with the byte after it, so later tags inside that text still count.
//
// Markup can carry text of other players (chat lines), so the parse is linear in the text:
// before a tag is taken, a table knows whether it is well-formed and where it ends (computed
// once for every '<', with no recursion), so no tag is ever tried twice and 40 unclosed "<a>"
// parse at once. At most 256 tags are open at a time: a well-formed tag that would be the
// 257th stays text, all of it through its closing tag, and the tags around it keep their
// meaning.
//
// Strings (names, values, texts) live in the parser's pool: a first block of 1024 bytes
// inside the parser, so short markup needs no heap for them, then blocks of 1024 bytes (or of
// the string's length + 23 when longer), each string zero-terminated at an 8-byte boundary.
// The segments' atom and attribute lists live in the parser too. All of it stays valid until
// the next Parse or the parser's end.
//
// Main thread only (each rich label owns its parser).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/richlabel/UiMarkupTagTable.h"

// True for a blank or a tab only (a line feed is not one).
bool IsSpace(char c);
// The pointer past leading blanks and tabs; null stays null.
const char* Eat(const char* text);
// True when `text` starts with `prefix`; an empty prefix always matches.
bool BeginWith(const char* text, const char* prefix);

class UiMiniHtmlParser {
public:
    // A read-only run of records in the parser's storage.
    template <class T>
    class List {
    public:
        List() = default;
        List(const T* items, uint32_t count) : m_items(items), m_count(count) {}
        uint32_t size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        const T& operator[](uint32_t i) const { return m_items[i]; }
        const T* begin() const { return m_items; }
        const T* end() const { return m_items + m_count; }

    private:
        const T* m_items = nullptr;
        uint32_t m_count = 0;
    };

    // One attribute of a tag.
    struct Attr {
        const char* name;
        const char* value;  // "" for an empty quoted value
    };

    // One open tag, with its attributes in the order written (a repeated name is kept).
    struct Atom {
        const char* name;
        List<Attr> attributes;
    };

    // One segment.
    struct Data {
        bool split;        // true for a line break
        const char* text;  // the run's text; the break tag ("<br>", "<br/>"); null for a self-closing tag
        List<Atom> atoms;  // the tags open at the segment, outermost first (a self-closing one included)
    };

    static constexpr uint32_t kMaxOpenAtoms = 256;
    static constexpr std::size_t kPoolBlock = 1024;

    UiMiniHtmlParser();
    ~UiMiniHtmlParser();
    UiMiniHtmlParser(const UiMiniHtmlParser&) = delete;
    UiMiniHtmlParser& operator=(const UiMiniHtmlParser&) = delete;

    // Parses a zero-terminated text (null reads as the empty one) and returns the segments,
    // valid until the next Parse. The previous result is released first. A text longer than
    // 2^31 - 1 bytes gives no segments and a log line.
    const std::vector<Data>& Parse(const char* text);

    // The value of the first attribute whose name is exactly `name`, else `fallback`.
    static const char* GetAtomListValue(const List<Attr>& attributes, const char* name, const char* fallback);

private:
    struct OpenAtom {
        const char* name;
        uint32_t firstAttr;     // in m_openAttrs
        List<Attr> frozen;      // the attributes as last copied out for a segment
    };

    // The string pool.
    const char* PoolCopy(const char* start, std::size_t length);
    void PoolRelease();

    // The scanner's steps.
    void ToData(const char* start, const char* end);
    const char* Str(const char* start, const char* end);
    const char* AtomNameParse(const char* p, const char** name);
    const char* AttrNameParse(const char* p, const char** name);
    void ResetData();
    void AddDataSegment(std::size_t index, bool split);
    const char* DataParse(const char* text, const char* terminator, bool tagsAllowed);
    bool AtomParse(const char* p, const char** end);

    // Records for the segments' lists, in chunks kept until the next Parse.
    template <class T>
    class Arena {
    public:
        T* take(uint32_t count);
        void release();  // keeps the first chunk

    private:
        std::vector<std::unique_ptr<T[]>> m_chunks;
        uint32_t m_used = 0, m_size = 0;
        uint32_t m_firstSize = 0;
    };

    // The next '<' at or after p (m_end when none); the scan only moves forward.
    const char* NextOpen(const char* p);
    // The open tags as a segment's list.
    List<Atom> OpenAtoms();

    // string pool: the first block, then the chain of further ones
    alignas(8) char m_firstBlock[kPoolBlock];
    std::size_t m_blockUsed = 0;
    std::size_t m_blockSize = kPoolBlock;
    char* m_block = m_firstBlock;
    std::vector<std::unique_ptr<char[]>> m_blocks;

    // current data: the last text cut out
    const char* m_data = nullptr;
    int32_t m_dataLength = 0;

    std::vector<OpenAtom> m_stack;
    std::vector<Data> m_segments;

    // The text being parsed and the '<' table over it.
    const char* m_text = nullptr;
    const char* m_end = nullptr;
    UiMarkupTagTable m_tags;
    uint32_t m_cursor = 0;  // the next '<' in m_tags that the scan must look at

    // Attributes of the open tags, and the records the segments' lists point at.
    std::vector<Attr> m_openAttrs;
    Arena<Atom> m_atomRecords;
    Arena<Attr> m_attrRecords;
    // The open tags' list as last copied out, reused while the stack has not changed.
    List<Atom> m_openList;
    bool m_openListValid = false;
};
