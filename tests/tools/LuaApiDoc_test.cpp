// The script API's reference: docs/lua-api.md is what lua_api_doc makes of the registered
// bindings (so a changed binding or note without the reference made again fails here, saying
// how to make it), and the reference says of each kind of row what its form or its declared
// signature says: kinds, by-count variants, properties, constants, error forms, notes.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>

#include "bindings/common/Binding.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxTypes.h"
#include "luaapi/LuaApiMarkdown.h"
#include "luaapi/LuaApiWalker.h"
#include "platform/engine2d/nodes/Node.h"
#include "platform/runtime/scene/GameObject.h"
#include "support/LuaTestState.h"
#include "support/ShellCommand.h"
#include "support/TestFiles.h"

namespace {

// The first three tests run the built lua_api_doc program in a shell, on the repository's own
// reference and on notes and copies in a temporary directory. The fixture tests work in-process
// instead: SetUp registers a small set of classes in a fresh Lua state, readLuaApi walks it, and
// writeReference joins the result with parsed notes into markdown plus lists of errors and
// undeclared rows. The last test feeds the signature parser alone.
const std::string kTool = std::string(ZV_BINARY_DIR) + "/tools/lua_api_doc";
const std::string kReference = std::string(ZV_SOURCE_DIR) + "/docs/lua-api.md";

TEST(LuaApiDoc, TheCommittedReferenceIsWhatTheBindingsGive) {
    std::string out;
    // No notes file is named here, so the tool has to find the notes by itself.
    const int status = zvtest::runShell(kTool + " --check " + kReference + " 2>&1", &out);
    EXPECT_EQ(0, status) << out << "\nmake it again from the repository's root: build/tools/lua_api_doc docs/lua-api.md";
    EXPECT_NE(std::string::npos, out.find("is current")) << out;
}

// A fresh copy is made with the notes named, checked as current, then spoilt by one inserted line
// and checked again. The notes option is given both as two words and with an equals sign, so both
// spellings are covered.
TEST(LuaApiDoc, CheckNamesTheFirstDifferenceAndHowToMakeItAgain) {
    testfiles::TempDir tmp("zv_lua_api_doc");
    const std::string notes = std::string(ZV_SOURCE_DIR) + "/docs/lua-api-notes.md";
    const std::string made = tmp / "api.md";
    std::string out;
    ASSERT_EQ(0, zvtest::runShell(kTool + " --notes " + notes + " " + made + " 2>&1", &out)) << out;
    EXPECT_EQ(testfiles::readFileText(kReference), testfiles::readFileText(made));
    ASSERT_EQ(0, zvtest::runShell(kTool + " --notes=" + notes + " --check " + made + " 2>&1", &out)) << out;

    std::string text = testfiles::readFileText(made);
    const std::size_t line3 = text.find('\n', text.find('\n') + 1) + 1;
    text.insert(line3, "an edit by hand\n");
    ASSERT_TRUE(testfiles::writeFileText(made, text));
    EXPECT_EQ(1, zvtest::runShell(kTool + " --notes " + notes + " --check " + made + " 2>&1", &out));
    EXPECT_NE(std::string::npos, out.find("from line 3:")) << out;
    EXPECT_NE(std::string::npos, out.find("it has:   an edit by hand")) << out;
    // The hint repeats the program path and the file path just as this command gave them.
    EXPECT_NE(std::string::npos, out.find("to make it again: " + kTool + " " + made)) << out;
}

// Status 1 stands for notes that are wrong or cannot be read, 2 for a command line that makes no
// sense, and 0 for a request for help.
TEST(LuaApiDoc, BadNotesAndUsageAreRefused) {
    testfiles::TempDir tmp("zv_lua_api_doc");
    const std::string notes = tmp.write("notes.md", "# intro\n## ui.NoSuchClass\nA note for nothing.\n");
    std::string out;
    // The order of the redirections matters: the error stream first takes over the captured
    // output, and only then is standard output thrown away. What is captured is the messages
    // alone, without the reference that - would print. The other way round, both would be lost.
    EXPECT_EQ(1, zvtest::runShell(kTool + " --notes " + notes + " - 2>&1 >/dev/null", &out));
    EXPECT_NE(std::string::npos, out.find("a note for \"ui.NoSuchClass\", which the reference has no entry of")) << out;

    const std::string twice = tmp.write("twice.md", "## ui\none\n## ui\ntwo\n");
    EXPECT_EQ(1, zvtest::runShell(kTool + " --notes " + twice + " - 2>&1 >/dev/null", &out));
    EXPECT_NE(std::string::npos, out.find("line 3: a second note for \"ui\"")) << out;

    // The / binds tighter than the +, so the path is joined before the command text is put
    // together.
    EXPECT_EQ(1, zvtest::runShell(kTool + " --notes " + tmp / "none.md" + " - 2>&1", &out));
    EXPECT_EQ(2, zvtest::runShell(kTool + " 2>&1", &out));
    EXPECT_NE(std::string::npos, out.find("usage: lua_api_doc")) << out;
    // Checking needs a file to compare with, so - is refused as wrong usage.
    EXPECT_EQ(2, zvtest::runShell(kTool + " --check - 2>&1", &out));
    EXPECT_EQ(0, zvtest::runShell(kTool + " --help", &out));
}

// ---- what the reference says of each kind of row ------------------------------------------

using e2d::Node;

// These functions are data for the tests: the reference is derived from their parameter and result
// types, so the bodies only need to compile. The leading Node* is the receiver and is not listed
// among the arguments, and a Vec2 is shown as {x, y}.
void kinds(Node*, int, float, bool, std::string, e2d::Vec2) {}
e2d::Size sizeOf(Node*) { return e2d::Size(); }
void resize1(Node*, float) {}
void resize2(Node*, float, float) {}
Node* makeNode() { return nullptr; }
float width(Node*) { return 0; }
void setWidth(Node*, float) {}
// A function that takes the raw Lua state says nothing about its script arguments in its type, so
// its row has to carry a written signature to be documented.
int body(lua_State*) { return 0; }
int tbxBody(lua_State*, const char*) { return 0; }
float scale(int) { return 0; }

// SetActive and Exactly bind the same native function, so any difference between their rows in the
// reference comes from the binding form alone. Only Body needs the fourth field, as its native
// function has no readable signature.
const zvb::Member kEngineRows[] = {
    {"SetActive", tbx::method<&rt::GameObject::SetActive>, "Probe_SetActive"},
    {"Exactly", tbx::methodExact<&rt::GameObject::SetActive>, "Probe_Exactly"},
    {"Scale", tbx::function<&scale>, "Probe_Scale"},
    {"Body", tbx::body<&tbxBody>, "Probe_Body", "function (name: string) -> ZVNEngine.GameObject or nothing"},
};

class ReferenceOfRows : public ::testing::Test {
protected:
    // Each tolua_beginmodule needs its tolua_endmodule, and the classes must be registered while
    // their module is open. Probe goes in before its base ui.Node on purpose or not, yet the
    // reference is expected to open the module with ui.Node, so its order is not the order of
    // registration.
    void SetUp() override {
        lua_State* L = state.L();
        tolua_open(L);
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_module(L, "ui", 0);
        tolua_beginmodule(L, "ui");
        // Rows without a native name of their own get the prefix from the ClassSpec plus the
        // member name, as in lua_test_Probe_kinds.
        zvb::registerClass(L, zvb::ClassSpec{"Probe", "ui.Probe", "ui.Node", "lua_test_Probe_", nullptr, nullptr},
                           {
                               {"kinds", zvb::method<&kinds>},
                               {"size", zvb::method<&sizeOf>},
                               {"resize", zvb::methodByArity<1, &resize1, &resize2>},
                               {"make", zvb::classFn<&makeNode>},
                               zvb::property("width", nullptr, zvb::method<&width>, nullptr, zvb::method<&setWidth>),
                               {"hand", body, nullptr, "method (a: string) | (a: string, b: integer) -> boolean"},
                               {"handIn", body, nullptr, "class () -> ui.Probe; ui"},
                               {"undeclared", body},
                           });
        zvb::registerClass(L, zvb::ClassSpec{"Node", "ui.Node", "", "lua_test_Node_", nullptr, nullptr}, {});
        tolua_endmodule(L);
        tolua_module(L, "ZVNEngine", 0);
        tolua_beginmodule(L, "ZVNEngine");
        tbx_registerClass(L, "Probe", "ZVNEngine.Probe", "", -1, nullptr, kEngineRows);
        tolua_endmodule(L);
        tolua_endmodule(L);
        // The constant finds its class by the registered name, so the class has to exist first.
        // Clearing the stack afterwards leaves nothing of the setup behind for the reader.
        zvb::addConstants(L, "ui.Probe", {{"KIND_TWO", 2}});
        lua_settop(L, 0);
    }

    // The Lua state is walked anew on each call, and only the two modules named here are read.
    // Notes that do not parse fail the test but do not stop it.
    luaapi::Reference reference(const std::string& notesText = "") {
        luaapi::Notes notes;
        std::string error;
        EXPECT_TRUE(luaapi::parseNotes(notesText, &notes, &error)) << error;
        return luaapi::writeReference(luaapi::readLuaApi(state.L(), {"ui", "ZVNEngine"}), notes);
    }
    // The newlines on both sides make this match a whole line, so a row with an extra or missing
    // cell does not pass.
    static bool has(const luaapi::Reference& r, const std::string& line) {
        return r.markdown.find("\n" + line + "\n") != std::string::npos;
    }

    zvtest::LuaTestState state{zvtest::LuaTestState::Open::ClassRuntime};
};

TEST_F(ReferenceOfRows, GeneratedRowsSayTheirKindsFromTheNativeSignature) {
    const luaapi::Reference r = reference();
    // The last column is filled only where a row departs from its class's heading: Exactly adds
    // the exact count, while SetActive stays blank. The by-count binding starts at one argument,
    // so resize lists one number first and then two, parted by <br>.
    const char* rows[] = {
        "| `kinds` | method | (integer, number, boolean, string, {x, y}) | - | `lua_test_Probe_kinds` |  |",
        "| `size` | method | () | {width, height} | `lua_test_Probe_size` |  |",
        "| `resize` | method | (number)<br>(number, number) | - | `lua_test_Probe_resize` |  |",
        "| `make` | class function | () | ui.Node (as its UI kind's class) or nil | `lua_test_Probe_make` |  |",
        "| `width` | property | number | number | `lua_test_Probe_width` |  |",
        "| `KIND_TWO` | constant | - | 2 | - |  |",
        "| `SetActive` | method | (boolean) | - | `Probe_SetActive` |  |",
        "| `Exactly` | method | (boolean) | - | `Probe_Exactly` | ZVNEngine, nil receiver: invalid 'cobj', exact count |",
        "| `Scale` | static function | (integer) | number | `Probe_Scale` |  |",
    };
    for (const char* row : rows) EXPECT_TRUE(has(r, row)) << row << "\n" << r.markdown;
    EXPECT_TRUE(has(r, "Base [`ui.Node`](#uinode); errors: ui.")) << r.markdown;
    EXPECT_TRUE(has(r, "Errors: ZVNEngine, nil receiver: invalid 'cobj'.")) << r.markdown;
    // Each convention used says its error forms once.
    EXPECT_NE(std::string::npos, r.markdown.find("- **ui**: A receiver that is not of the class raises `ferror in"));
    EXPECT_NE(std::string::npos, r.markdown.find("- **ZVNEngine**: A receiver that is not of the class"));
}

TEST_F(ReferenceOfRows, HandWrittenRowsSayWhatTheyDeclareAndUndeclaredOnesAreListed) {
    // The | in a written signature parts the variants. handIn ends in "; ui", the same convention
    // as its class, so its last cell is blank; hand names none and is marked as hand-written. A
    // row with no signature is listed in undeclared and is not an error.
    const luaapi::Reference r = reference();
    EXPECT_TRUE(has(r, "| `hand` | method | (a: string)<br>(a: string, b: integer) | boolean | `lua_test_Probe_hand` "
                       "| ui hand-written |"))
        << r.markdown;
    EXPECT_TRUE(has(r, "| `handIn` | class function | () | ui.Probe | `lua_test_Probe_handIn` |  |")) << r.markdown;
    EXPECT_TRUE(has(r, "| `Body` | static function | (name: string) | ZVNEngine.GameObject or nothing | `Probe_Body` |  |"))
        << r.markdown;
    ASSERT_EQ(1u, r.undeclared.size());
    EXPECT_EQ("ui.Probe.undeclared (lua_test_Probe_undeclared)", r.undeclared[0]);
    EXPECT_TRUE(r.errors.empty());
}

TEST_F(ReferenceOfRows, NotesGoBesideTheirEntriesAndANoteForNothingIsAnError) {
    // Text before the first heading belongs to no entry and is dropped, and a heading may wrap its
    // name in backticks. A module's note goes under the module heading, a class's before its
    // member table, and a member's after the table. The stale note is reported in errors while the
    // others are still placed.
    const luaapi::Reference r = reference(
        "intro, not a note\n## ui.Probe\nA class note.\n\n## `ui.Probe.hand`\nIt surprises.\n\n"
        "## ui\nThe module's.\n## ui.Probe.gone\nStale.\n");
    EXPECT_NE(std::string::npos, r.markdown.find("## Module `ui`\n\nThe module's.\n\n### ui.Node")) << r.markdown;
    EXPECT_NE(std::string::npos, r.markdown.find("errors: ui.\n\nA class note.\n\n| Member |")) << r.markdown;
    EXPECT_NE(std::string::npos, r.markdown.find("|\n\n**`hand`**: It surprises.\n")) << r.markdown;
    EXPECT_EQ(std::string::npos, r.markdown.find("intro, not a note"));
    ASSERT_EQ(1u, r.errors.size());
    EXPECT_EQ("a note for \"ui.Probe.gone\", which the reference has no entry of", r.errors[0]);
}

TEST(LuaApiSignature, HandWrittenSignaturesRead) {
    struct Case {
        const char* text;
        bool ok;
        const char* kind;
        int variants;
        const char* results;
        const char* convention;
    };
    // An optional argument in brackets stays within one variant; only | starts another. The
    // refused texts lack an argument list, use an unknown kind, leave a parenthesis open, or end
    // right after ->, | or ; with nothing following.
    const Case cases[] = {
        {"method ()", true, "method", 1, "", ""},
        {"class (a: string) | (a: string, b: {x, y}) -> ui.Node or nil; ui", true, "class", 2, "ui.Node or nil", "ui"},
        {"function (from: Vector3 [, mask: integer]) -> boolean, Vector3 or nothing", true, "function", 1,
         "boolean, Vector3 or nothing", ""},
        {"method", false, "", 0, "", ""},
        {"getter ()", false, "", 0, "", ""},
        {"method (a", false, "", 0, "", ""},
        {"method () ->", false, "", 0, "", ""},
        {"method () -> ", false, "", 0, "", ""},
        {"method () | ", false, "", 0, "", ""},
        {"method (); ", false, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        // A new Signature for each case keeps one text's results from showing up in the next.
        // After a refusal its fields are not looked at.
        luaapi::Signature s;
        EXPECT_EQ(c.ok, luaapi::parseSignature(c.text, &s)) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(c.kind, s.kind) << c.text;
        EXPECT_EQ(c.variants, static_cast<int>(s.variants.size())) << c.text;
        EXPECT_EQ(c.results, s.results) << c.text;
        EXPECT_EQ(c.convention, s.convention) << c.text;
    }
}

}  // namespace
