// lua_api_doc: the script API's reference. Builds the Lua state a game gets (every
// registration, in order), reads what is registered in modules "ui" and "ZVNEngine" and among
// the globals, and writes it as Markdown with the hand-written notes beside the entries they
// name. Each entry says what its binding says of itself (bindings/common/BindingDescription.h):
// generated rows from their native call's signature, hand-written ones from the signature their
// row declares.
// Exit codes: 0 written (or, with --check, the same), 1 a problem, 2 wrong usage.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "library/Subsystems.h"
#include "luaapi/LuaApiMarkdown.h"
#include "luaapi/LuaApiWalker.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/script/ScriptEngine.h"

namespace {

// Sent to standard output for --help and to standard error for wrong usage.
const char kUsage[] =
    "usage: lua_api_doc [--notes FILE] [--check] OUTPUT\n"
    "  builds the Lua state a game gets, reads every class of modules ui and ZVNEngine and the\n"
    "  globals, and writes the script API reference in Markdown to OUTPUT (\"-\": standard output)\n"
    "  --notes FILE  the notes beside the entries (default: lua-api-notes.md beside OUTPUT)\n"
    "  --check       compare with OUTPUT instead of writing it; exit 1 when it differs\n"
    "exit codes: 0 done, 1 a problem (a note for nothing, a hand-written binding without a declared\n"
    "signature or with one that does not read, a file that cannot be read or written, a difference\n"
    "with --check), 2 wrong usage\n";

// Binary mode hands over the bytes as they are, without changing line ends. An empty file gives an
// empty string and true; out is left alone when the file cannot be opened.
bool readFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// Keeps the output's directory, slash included: docs/api.md gives docs/ plus the name. Without a
// slash the bare name is returned, which means the current directory.
std::string besideOutput(const std::string& output, const char* name) {
    const std::size_t slash = output.rfind('/');
    return slash == std::string::npos ? name : output.substr(0, slash + 1) + name;
}

// The first line where the texts part, 1-based, with both lines.
int firstDifference(const std::string& a, const std::string& b, std::string* lineA, std::string* lineB) {
    std::istringstream ia(a), ib(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        // Both texts move on in each round, even when one has already ended, so the line numbers
        // stay in step.
        const bool moreA = static_cast<bool>(std::getline(ia, la));
        const bool moreB = static_cast<bool>(std::getline(ib, lb));
        // Zero means no difference; real line numbers start at 1, so the caller can use the result
        // as a condition.
        if (!moreA && !moreB) return 0;
        // A text that ends early counts as different at that point: two lines against the same two
        // and a third give 3, with "(the end)" for the shorter one.
        if (!moreA || !moreB || la != lb) {
            *lineA = moreA ? la : "(the end)";
            *lineB = moreB ? lb : "(the end)";
            return line;
        }
    }
}

}  // namespace

// Works in stages: arguments, notes, Lua state, reference, then compare or write. The notes are
// parsed before the state is built, so a mistake in them is reported without that work.
int main(int argc, char** argv) {
    std::string output, notesPath;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--notes" && i + 1 < argc) {
            notesPath = argv[++i];
        } else if (arg.compare(0, 8, "--notes=") == 0) {
            notesPath = arg.substr(8);
        } else if (!arg.empty() && (arg[0] != '-' || arg == "-") && output.empty()) {
            // A lone "-" is an output name, not an option. A second output name, an unknown option
            // or a --notes with nothing after it falls through to the usage text.
            output = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // --check needs a file to compare with, which standard output is not.
    if (output.empty() || (check && output == "-")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // For standard output the directory is empty, so the notes are looked for in the current
    // directory.
    if (notesPath.empty()) notesPath = besideOutput(output == "-" ? "" : output, "lua-api-notes.md");

    std::string notesText;
    if (!readFile(notesPath, &notesText)) {
        std::fprintf(stderr, "lua_api_doc: cannot read the notes %s\n", notesPath.c_str());
        return 1;
    }
    luaapi::Notes notes;
    std::string error;
    if (!luaapi::parseNotes(notesText, &notes, &error)) {
        std::fprintf(stderr, "lua_api_doc: %s: %s\n", notesPath.c_str(), error.c_str());
        return 1;
    }

    android::setLogEcho(false);  // the set-up's log lines are not the reference's
    installSubsystems();
    lua_State* L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
    if (!L) {
        std::fprintf(stderr, "lua_api_doc: no Lua state could be made\n");
        return 1;
    }
    // The reference holds its own strings and counts and nothing that belongs to the Lua state, so
    // the engine can be destroyed right after it is made.
    const luaapi::Reference ref = luaapi::writeReference(luaapi::readLuaApi(L, {"ui", "ZVNEngine"}), notes);
    e2d::ScriptEngine::destroyInstance();
    e2d::Director::destroyInstance();

    // Problems found in the reference do not stop the run: the output is still written or
    // compared, and the exit code becomes 1 at the end.
    int status = 0;
    for (const std::string& e : ref.errors) {
        std::fprintf(stderr, "lua_api_doc: %s\n", e.c_str());
        status = 1;
    }
    for (const std::string& u : ref.undeclared) {
        std::fprintf(stderr, "lua_api_doc: no signature declared beside the row of %s\n", u.c_str());
        status = 1;
    }

    if (check) {
        std::string committed;
        if (!readFile(output, &committed)) {
            std::fprintf(stderr, "lua_api_doc: cannot read %s\n", output.c_str());
            return 1;
        }
        std::string was, now;
        // The file's text goes in first, so was holds its line and now the generated one.
        if (const int line = firstDifference(committed, ref.markdown, &was, &now)) {
            std::fprintf(stderr,
                         "lua_api_doc: %s is not what the registered bindings give (from line %d:\n"
                         "  it has:   %s\n  they give: %s)\n"
                         "to make it again: %s %s\n",
                         output.c_str(), line, was.c_str(), now.c_str(), argv[0], output.c_str());
            return 1;
        }
        // The file can be up to date and the exit code still 1, when problems were listed above.
        std::printf("lua_api_doc: %s is current: %d classes, %d members, %zu notes\n", output.c_str(), ref.classes,
                    ref.members, notes.byKey.size());
        return status;
    }
    // No summary line here, as it would end up inside the Markdown.
    if (output == "-") {
        std::fwrite(ref.markdown.data(), 1, ref.markdown.size(), stdout);
        return status;
    }
    {
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(ref.markdown.data(), static_cast<std::streamsize>(ref.markdown.size()));
        // This one test covers a failed open as well, because writing to a stream that did not
        // open leaves it in the failed state. The inner block closes the file before the summary
        // is printed.
        if (!out) {
            std::fprintf(stderr, "lua_api_doc: cannot write %s\n", output.c_str());
            return 1;
        }
    }
    std::printf("lua_api_doc: %d classes, %d members, %zu notes -> %s\n", ref.classes, ref.members,
                notes.byKey.size(), output.c_str());
    return status;
}
