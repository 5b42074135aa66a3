/*
 * Reads JSON text by recursive descent into a tree of nodes that tests can index directly. One
 * position, passed by reference, moves through the text while read() picks the kind of value from
 * its first character and calls itself for nested ones. A syntax error travels up as false, and
 * parse() then drops the half-built tree and returns a null value. Lookups that miss also give a
 * null, so a chain of them can be written without checks and tested at its end.
 */
#pragma once
// A small JSON reader for tests that check what a tool printed: objects, arrays, strings
// (escapes \" \\ \/ \n \t \uXXXX below 0x80), numbers, true, false and null. Header-only.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zvtest {

// `kind` tells which of the other fields holds the value; the rest keep their defaults, so num()
// on a string gives 0 and str() on a number gives an empty text.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    bool isNull() const { return kind == Null; }
    // A missing member or index reads as null.
    const Json& operator[](const std::string& name) const {
        auto it = members.find(name);
        return it == members.end() ? none() : it->second;
    }
    const Json& operator[](std::size_t i) const { return i < items.size() ? items[i] : none(); }
    // Counts array items or object members; it is 0 for the other kinds, strings included.
    std::size_t size() const { return kind == Array ? items.size() : members.size(); }
    double num() const { return number; }
    const std::string& str() const { return text; }

    // The value of `source`, or a Null with *ok false when it is not one JSON value.
    static Json parse(const std::string& source, bool* ok = nullptr) {
        std::size_t at = 0;
        Json value;
        bool good = read(source, at, value);
        skipBlanks(source, at);
        // Only blanks may follow the value: "1 2" reads the 1, stops at the 2 and fails.
        good = good && at == source.size();
        if (ok) *ok = good;
        return good ? value : Json();
    }

private:
    static const Json& none() {
        // Static, so the reference handed out for a miss outlives the call; all misses share this
        // one object.
        static const Json empty;
        return empty;
    }
    static void skipBlanks(const std::string& s, std::size_t& at) {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) ++at;
    }
    static bool literal(const std::string& s, std::size_t& at, const char* word) {
        const std::string w(word);
        // compare() clamps to the end of the text, so a cut-off word is just unequal. The position
        // moves on a match alone, which lets read() try one word after another.
        if (s.compare(at, w.size(), w) != 0) return false;
        at += w.size();
        return true;
    }
    static bool readString(const std::string& s, std::size_t& at, std::string& out) {
        if (at >= s.size() || s[at] != '"') return false;
        ++at;
        while (at < s.size() && s[at] != '"') {
            char c = s[at++];
            if (c == '\\') {
                if (at >= s.size()) return false;
                const char e = s[at++];
                // Escapes other than n, t and u stand for the character itself, which covers the
                // quote, the backslash and the slash.
                if (e == 'n') c = '\n';
                else if (e == 't') c = '\t';
                else if (e == 'u') {
                    if (at + 4 > s.size()) return false;
                    c = static_cast<char>(std::strtol(s.substr(at, 4).c_str(), nullptr, 16));
                    at += 4;
                } else c = e;
            }
            out += c;
        }
        // The loop also ends when the text runs out, which means the closing quote is missing.
        if (at >= s.size()) return false;
        ++at;
        return true;
    }
    static bool read(const std::string& s, std::size_t& at, Json& out) {
        skipBlanks(s, at);
        if (at >= s.size()) return false;
        const char c = s[at];
        if (c == '{') {
            out.kind = Object;
            ++at;
            skipBlanks(s, at);
            // The empty object is handled before the loop, because each round of the loop demands
            // a name; for the same reason a comma before the closing brace fails.
            if (at < s.size() && s[at] == '}') return ++at, true;
            for (;;) {
                skipBlanks(s, at);
                std::string name;
                if (!readString(s, at, name)) return false;
                skipBlanks(s, at);
                if (at >= s.size() || s[at] != ':') return false;
                ++at;
                if (!read(s, at, out.members[name])) return false;
                skipBlanks(s, at);
                if (at < s.size() && s[at] == ',') { ++at; continue; }
                if (at < s.size() && s[at] == '}') return ++at, true;
                return false;
            }
        }
        if (c == '[') {
            out.kind = Array;
            ++at;
            skipBlanks(s, at);
            if (at < s.size() && s[at] == ']') return ++at, true;
            for (;;) {
                // The item is added first and filled in place. The nested read appends to that
                // item's own list, not to this one, so the reference from back() stays valid.
                out.items.emplace_back();
                if (!read(s, at, out.items.back())) return false;
                skipBlanks(s, at);
                if (at < s.size() && s[at] == ',') { ++at; continue; }
                if (at < s.size() && s[at] == ']') return ++at, true;
                return false;
            }
        }
        if (c == '"') {
            out.kind = String;
            return readString(s, at, out.text);
        }
        if (literal(s, at, "true")) { out.kind = Bool; out.boolean = true; return true; }
        // `boolean` already is false by default, so setting the kind is enough.
        if (literal(s, at, "false")) { out.kind = Bool; return true; }
        if (literal(s, at, "null")) { out.kind = Null; return true; }
        const char* start = s.c_str() + at;
        char* end = nullptr;
        out.number = std::strtod(start, &end);
        // strtod leaves `end` at the start when nothing there reads as a number, and this is where
        // unknown words and stray punctuation are refused. For "12.5e1," it yields 125 and the
        // position moves six characters, up to the comma.
        if (end == start) return false;
        out.kind = Number;
        at += static_cast<std::size_t>(end - start);
        return true;
    }
};

// Each non-empty line of `text` read as one value; *ok false when any line is not one.
inline std::vector<Json> parseJsonLines(const std::string& text, bool* ok = nullptr) {
    std::vector<Json> out;
    bool good = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty()) {
            bool lineOk = false;
            // A bad line still adds a null, so results keep step with the non-empty lines. A line
            // of blanks alone is not empty and counts as bad.
            out.push_back(Json::parse(line, &lineOk));
            good = good && lineOk;
        }
        start = end + 1;
    }
    if (ok) *ok = good;
    return out;
}

}  // namespace zvtest
