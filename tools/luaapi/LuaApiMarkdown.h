#pragma once
// The reference in Markdown: per module, per class (base, aliases, class id, a table of its
// members: kind, arguments, result, binding, error form), the other globals, and the notes
// beside the entries they name.
#include <string>
#include <vector>

#include "luaapi/LuaApiModel.h"
#include "luaapi/LuaApiNotes.h"

namespace luaapi {

struct Reference {
    std::string markdown;
    std::vector<std::string> errors;      // a note for nothing, a signature that does not read
    std::vector<std::string> undeclared;  // hand-written bindings without a declared signature
    int classes = 0;
    int members = 0;
};

Reference writeReference(const ApiModel& model, const Notes& notes);

// A hand-written signature (BindingDescription.h) read into its parts; false when it does not
// read so.
struct Signature {
    std::string kind;                    // "method", "class", "function"
    std::vector<std::string> variants;   // "(a: string)", ...
    std::string results;                 // "" for none
    std::string convention;              // "" for the default
};
bool parseSignature(const std::string& text, Signature* out);

}  // namespace luaapi
