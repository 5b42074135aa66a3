/*
 * Parses markup by mutual recursion and gives both this result and the real parser's a common form
 * to compare. Parser::dataParse walks text and calls atomParse at a '<'; atomParse calls dataParse
 * back for attribute values and for the tag's body. They share the stack of open tags, the segment
 * list and one pending piece of text, so each step must leave these as its caller expects.
 * fromParser converts the real parser's output to the same Segment list, and describe prints
 * either one.
 */
#pragma once
// The rich label's markup grammar written the plain way, for the parser's tests and its fuzz
// target to compare with: every tag tried where it stands, recursion for nested bodies, a
// failed tag rolled back and its '<' taken as text, the text before a tag inserted ahead of
// the tag's segments. It costs time exponential in the number of unclosed tags and has no
// nesting limit, so it is given small texts and a step budget. An empty quoted value reads
// as "". Header-only: the fuzz target includes it too.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "ui/richlabel/UiMiniHtmlParser.h"

namespace markupref {

struct Attr {
    std::string name, value;
    bool operator==(const Attr& o) const { return name == o.name && value == o.value; }
};
struct Atom {
    std::string name;
    std::vector<Attr> attrs;
    // Attributes compare in written order, and repeated names stay as separate entries.
    bool operator==(const Atom& o) const { return name == o.name && attrs == o.attrs; }
};
struct Segment {
    bool split = false;
    bool hasText = false;  // false for a self-closing tag's segment
    std::string text;
    std::vector<Atom> atoms;
    bool operator==(const Segment& o) const {
        return split == o.split && hasText == o.hasText && text == o.text && atoms == o.atoms;
    }
};

class Parser {
public:
    // False when the budget (scan steps) ran out before the end.
    bool parse(const std::string& text, std::vector<Segment>* out, long budget = 2000000) {
        // The members are reset here, so one Parser can be used for several texts.
        m_text = text;
        m_budget = budget;
        m_stack.clear();
        m_segments.clear();
        m_hasData = false;
        // With no terminator the scan runs to the end of the text, or to an embedded zero byte,
        // which at() cannot tell from the end.
        dataParse(0, "", true);
        *out = m_segments;
        return m_budget >= 0;
    }

private:
    // Reading past the end gives '\0', which no scan loop accepts, so the loops need no bounds
    // checks of their own.
    char at(std::size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }
    bool begins(std::size_t p, const std::string& prefix) const {
        // The position is clamped because compare throws when it lies beyond the end.
        return m_text.compare(std::min(p, m_text.size()), prefix.size(), prefix) == 0;
    }
    static bool nameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    std::size_t nameEnd(std::size_t p) const {
        while (nameChar(at(p))) ++p;
        return p;
    }
    std::size_t blanksEnd(std::size_t p) const {
        while (at(p) == ' ' || at(p) == '\t') ++p;
        return p;
    }
    // Holds text until addSegment or an attribute takes it; m_hasData tells an empty piece from
    // none.
    void toData(std::size_t start, std::size_t end) {
        m_data = m_text.substr(start, end - start);
        m_hasData = true;
    }
    void addSegment(std::size_t index, bool split) {
        Segment s;
        s.split = split;
        s.hasText = m_hasData;
        s.text = m_hasData ? m_data : std::string();
        // The whole stack of open tags is copied, so a segment keeps its tags after they close.
        s.atoms = m_stack;
        m_segments.insert(m_segments.begin() + static_cast<std::ptrdiff_t>(index), s);
        m_hasData = false;
    }

    std::size_t dataParse(std::size_t text, const std::string& terminator, bool tagsAllowed) {
        // slot is where the text before the next tag belongs. In "a<b>c</b>" the tag has already
        // added "c" when "a" is stored, so "a" goes in at slot 0, ahead of it.
        std::size_t p = text, start = text, slot = m_segments.size();
        while (at(p) != '\0') {
            if (--m_budget < 0) return p;
            // A backslash keeps the terminator from ending the text, and stays in the text itself.
            // At the first character the one before it lies outside this text and is not looked
            // at.
            if (!terminator.empty() && begins(p, terminator) && (p == text || m_text[p - 1] != '\\')) break;
            // Tested before atomParse, which would take <br> for an opening tag. It also applies
            // inside attribute values: x="a<br>b" adds segments for "a" and the break and leaves
            // "b" as the value.
            if (at(p) == '<' && (begins(p, "<br>") || begins(p, "<br/>"))) {
                const std::size_t n = begins(p, "<br>") ? 4 : 5;
                if (start < p) {
                    toData(start, p);
                    addSegment(slot, false);
                    ++slot;
                }
                toData(p, p + n);
                addSegment(slot, true);
                p += n;
                start = p;
                slot = m_segments.size();
                continue;
            }
            std::size_t end = 0;
            if (tagsAllowed && at(p) == '<' && atomParse(p, &end)) {
                toData(start, p);
                if (p > start) addSegment(slot, false);
                start = p = end;
                slot = m_segments.size();
                continue;
            }
            ++p;
        }
        if (start < p) {
            toData(start, p);
            // An attribute value stays pending in m_data for atomParse to collect instead of
            // becoming a segment.
            if (tagsAllowed) addSegment(slot, false);
        }
        return p;
    }

    // On success the tag's segments are in the list and *end is just past the tag. On failure the
    // stack and the list are as they were before the call.
    bool atomParse(std::size_t p, std::size_t* end) {
        const std::size_t before = m_segments.size();
        const std::size_t name = nameEnd(p + 1);
        if (name == p + 1) return false;
        m_stack.push_back(Atom{m_text.substr(p + 1, name - p - 1), {}});
        const std::size_t self = m_stack.size() - 1;
        p = name;
        for (;;) {
            if (m_budget < 0) break;
            p = blanksEnd(p);
            if (begins(p, "/>")) {
                // The last attribute's value may still be pending and would otherwise become this
                // segment's text.
                m_hasData = false;
                addSegment(m_segments.size(), false);
                m_stack.pop_back();
                *end = p + 2;
                return true;
            }
            if (at(p) == '>') {
                const std::size_t stop = dataParse(p + 1, "</", true);
                if (!begins(stop, "</")) break;
                // The closing name is skipped without comparing it, so "<b>x</i>" closes b.
                const std::size_t q = blanksEnd(nameEnd(stop + 2));
                if (at(q) != '>') break;
                m_stack.pop_back();
                *end = q + 1;
                return true;
            }
            const std::size_t attr = nameEnd(p);
            if (attr == p) break;
            const std::string attrName = m_text.substr(p, attr - p);
            p = blanksEnd(attr);
            if (at(p) != '=') break;
            p = blanksEnd(p + 1);
            const char quote = at(p);
            if (quote != '\'' && quote != '"') break;
            // Cleared so that an empty value, for which dataParse stores nothing, does not pick up
            // older text.
            m_hasData = false;
            const std::size_t stop = dataParse(p + 1, std::string(1, quote), false);
            if (at(stop) != quote) break;
            m_stack[self].attrs.push_back(Attr{attrName, m_hasData ? m_data : std::string()});
            p = stop + 1;
        }
        m_stack.pop_back();
        // Drops what the body added. For "<b>x" the segment "x" inside b goes away, and the caller
        // rescans from the '<' and ends with the single text "<b>x".
        m_segments.erase(m_segments.begin() + static_cast<std::ptrdiff_t>(before), m_segments.end());
        return false;
    }

    std::string m_text;
    long m_budget = 0;
    std::vector<Atom> m_stack;
    std::vector<Segment> m_segments;
    bool m_hasData = false;
    std::string m_data;
};

// The parser's segments in the same form.
inline std::vector<Segment> fromParser(const std::vector<UiMiniHtmlParser::Data>& data) {
    std::vector<Segment> out;
    for (const UiMiniHtmlParser::Data& d : data) {
        Segment s;
        s.split = d.split;
        // A null text and an empty one are kept apart, since the comparison checks hasText as well
        // as text.
        s.hasText = d.text != nullptr;
        if (d.text) s.text = d.text;
        for (const UiMiniHtmlParser::Atom& a : d.atoms) {
            Atom atom{a.name, {}};
            for (const UiMiniHtmlParser::Attr& attr : a.attributes) atom.attrs.push_back(Attr{attr.name, attr.value});
            s.atoms.push_back(atom);
        }
        out.push_back(s);
    }
    return out;
}

// Segments as one line each for test messages: "text"{name a=v ...}..., br"<br>", null{...}.
inline std::string describe(const std::vector<Segment>& segments) {
    std::string out;
    for (const Segment& s : segments) {
        if (!out.empty()) out += " | ";
        if (s.split) out += "br";
        out += s.hasText ? "\"" + s.text + "\"" : "null";
        for (const Atom& a : s.atoms) {
            out += "{" + a.name;
            for (const Attr& attr : a.attrs) out += " " + attr.name + "=" + attr.value;
            out += "}";
        }
    }
    return out;
}

}  // namespace markupref
