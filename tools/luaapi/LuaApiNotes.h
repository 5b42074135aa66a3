#pragma once
// The hand-written notes that go beside the generated entries (docs/lua-api-notes.md): a
// Markdown file whose "## <key>" headings each start one note, up to the next such heading.
// A key names a module ("ui"), a class ("ZVNEngine.GameObject", "Time"), a member
// ("ZVNEngine.GameObject.tag"), a global ("log") or the globals as a whole ("globals").
// Text before the first heading is the file's own introduction and goes nowhere.
#include <map>
#include <string>

namespace luaapi {

struct Notes {
    std::map<std::string, std::string> byKey;  // the note's text, without its heading and outer blank lines
};

// False, with the problem in `error`, for a key given twice or an empty key.
bool parseNotes(const std::string& text, Notes* notes, std::string* error);

}  // namespace luaapi
