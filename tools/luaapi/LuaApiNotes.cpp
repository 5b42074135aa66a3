/*
 * Splits a Markdown text into notes by its "## " headings. parseNotes reads line by line, gathers
 * the lines under the current heading and stores them, trimmed, when the next heading or the end
 * arrives. Lines before the first heading are dropped.
 */
#include "luaapi/LuaApiNotes.h"

#include <sstream>
#include <vector>

namespace luaapi {

namespace {

// Blank lines inside the block stay; a block of nothing but blanks gives "".
std::string trimmedBlock(const std::vector<std::string>& lines) {
    std::size_t first = 0, last = lines.size();
    while (first < last && lines[first].find_first_not_of(" \t") == std::string::npos) ++first;
    while (last > first && lines[last - 1].find_first_not_of(" \t") == std::string::npos) --last;
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        out += lines[i];
        if (i + 1 < last) out += "\n";
    }
    return out;
}

}  // namespace

bool parseNotes(const std::string& text, Notes* notes, std::string* error) {
    std::istringstream in(text);
    std::string line, key;
    std::vector<std::string> body;
    bool inNote = false;
    int number = 0, keyLine = 0;
    auto finish = [&]() -> bool {
        if (!inNote) return true;
        // emplace leaves the first note in place for a repeated key, and the error names the later
        // heading's line.
        if (!notes->byKey.emplace(key, trimmedBlock(body)).second) {
            *error = "line " + std::to_string(keyLine) + ": a second note for \"" + key + "\"";
            return false;
        }
        return true;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 3, "## ") == 0) {
            if (!finish()) return false;
            key = line.substr(3);
            while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
            // Backticks are optional: `ui` and ui are the same key.
            if (key.size() >= 2 && key.front() == '`' && key.back() == '`') key = key.substr(1, key.size() - 2);
            if (key.empty()) {
                *error = "line " + std::to_string(number) + ": a note heading without a key";
                return false;
            }
            keyLine = number;
            body.clear();
            inNote = true;
        } else if (inNote) {
            body.push_back(line);
        }
    }
    // The last note has no heading after it to close it.
    return finish();
}

}  // namespace luaapi
