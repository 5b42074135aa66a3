#include "bindings/common/BindingDescription.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zvb {

namespace {

struct Entry {
    lua_CFunction fn;
    const FormDescription* description;
};

// Filled before main by the forms' static members, in no particular order; sorted on first
// lookup. Nothing adds to it after main has begun (every form is instantiated at build time).
std::vector<Entry>& entries() {
    static std::vector<Entry>* table = new std::vector<Entry>();
    return *table;
}
bool s_sorted = false;

bool byFunction(const Entry& a, const Entry& b) { return std::less<lua_CFunction>()(a.fn, b.fn); }

}  // namespace

void addFormDescription(lua_CFunction fn, const FormDescription* description) {
    entries().push_back(Entry{fn, description});
    s_sorted = false;
}

const FormDescription* formDescription(lua_CFunction fn) {
    std::vector<Entry>& table = entries();
    if (!s_sorted) {
        std::sort(table.begin(), table.end(), byFunction);
        s_sorted = true;
    }
    auto it = std::lower_bound(table.begin(), table.end(), Entry{fn, nullptr}, byFunction);
    return it != table.end() && it->fn == fn ? it->description : nullptr;
}

std::string nativeTypeName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    // The anonymous namespace says nothing to a script's author.
    const std::string anonymous = "(anonymous namespace)::";
    for (std::size_t at; (at = out.find(anonymous)) != std::string::npos;) out.erase(at, anonymous.size());
    return out;
}

std::string shortTypeName(const std::type_info& type) {
    // Without its library's namespace; a class it is nested in stays ("ProgressTimer::Type").
    const std::string full = nativeTypeName(type);
    const std::size_t colon = full.find("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string withoutSuffix(const std::string& text, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    if (text.size() >= n && text.compare(text.size() - n, n, suffix) == 0) return text.substr(0, text.size() - n);
    return text;
}

}  // namespace zvb
