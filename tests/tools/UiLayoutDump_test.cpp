// The ui_layout_dump tool, run as a separate process on layouts written by Python's xml.etree
// (tests/ui/layout/write_layouts.py): its output compared line by line with what the layout
// says (names escaped, parents, the root, every node property in key order, the load's log
// lines), and its exit codes for files that give no document and for wrong usage.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/ShellCommand.h"
#include "support/TestFiles.h"

namespace {

// Each test hands a layout's file name to dump(), which runs the tool through the shell and
// returns its exit code and its output as lines. The layouts are written once for the suite into a
// shared temporary folder, and SetUp() stops a test if that step failed. Expected output is built
// as text, a line from window() followed by property lines from nodeProperties() or
// propertyLines(), and compared as a whole list. Order counts in that comparison, so the helpers
// must give properties in the tool's key order. withoutProperties() reduces the output to its
// other lines where only the tree and the log matter.
const std::string kTool = std::string(ZV_BINARY_DIR) + "/tools/ui_layout_dump";

// The folder and the script's result are static because GoogleTest builds a new fixture object for
// each test, while SetUpTestSuite() runs once before the first of them.
class UiLayoutDumpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new testfiles::TempDir("zv_layout_dump");
        const std::string script = std::string(ZV_SOURCE_DIR) + "/tests/ui/layout/write_layouts.py";
        std::string out;
        // The script's error output is merged into `out`, which is the text printed below when the
        // script returns a nonzero status.
        s_written = zvtest::runShell("python3 '" + script + "' '" + s_dir->path() + "' 2>&1", &out) == 0;
        if (!s_written) std::fprintf(stderr, "write_layouts.py failed: %s\n", out.c_str());
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so a script that failed is
    // reported as this check and not as a series of wrong dumps.
    void SetUp() override { ASSERT_TRUE(s_written); }

    // Runs the tool on `file` in the layouts' folder; its exit code, and its output lines.
    static int dump(const std::string& file, std::vector<std::string>* lines) {
        std::string out;
        // The tool runs inside the layouts' folder so that it gets the bare file name, which it
        // repeats in its first line. `file` is not quoted: an empty string therefore passes no
        // argument at all, which the usage test relies on, and a name with spaces would become
        // several arguments. Errors are merged into the same stream, so log lines are compared
        // too.
        const int status = zvtest::runShell("cd '" + s_dir->path() + "' && " + kTool + " " + file + " 2>&1", &out);
        // Tests reuse one vector for several runs; without this the lines of the run before would
        // stay in front.
        lines->clear();
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines->push_back(line);
        return status;
    }

    // The fifteen node properties of a plain node, in key order, with some values changed.
    static std::vector<std::string> nodeProperties(const std::map<std::string, std::string>& changed = {}) {
        // The order written here is the order expected from the tool. Keys sort by byte value,
        // capitals before small letters, which is why newRenderGroup comes after Zorder.
        const std::vector<std::pair<std::string, std::string>> defaults = {
            {"AnchorPoint", "{0.0, 0.0}"}, {"ContentSize", "{0, 0}"}, {"GlobalZorder", "0"},
            {"IgnoreAnchorPoint", "false"}, {"Position", "{0.0, 0.0}"}, {"RotationX", "0.0"},
            {"RotationY", "0.0"},          {"ScaleX", "1.0"},         {"ScaleY", "1.0"},
            {"SkewX", "0.0"},              {"SkewY", "0.0"},          {"Type", "UiNode"},
            {"Visible", "true"},           {"Zorder", "0"},           {"newRenderGroup", "false"},
        };
        std::vector<std::string> lines;
        for (const auto& d : defaults) {
            // A change replaces the default value in place: {"Visible", "false"} turns "  Visible
            // = true" into "  Visible = false". A key that is not among the defaults is ignored
            // without a message, so a misspelt one leaves the default line as it was.
            auto it = changed.find(d.first);
            lines.push_back("  " + d.first + " = " + (it == changed.end() ? d.second : it->second));
        }
        return lines;
    }
    static void append(std::vector<std::string>* to, const std::vector<std::string>& lines) {
        to->insert(to->end(), lines.begin(), lines.end());
    }
    // Both arguments go in as they are: the name must already carry its quotes and escapes, and
    // `rest` is either a quoted parent name, "none", or "none, root". Windows of other types are
    // spelt out in full by the tests, since the type numbers are fixed here.
    static std::string window(const std::string& quotedName, const std::string& rest) {
        return "window " + quotedName + ": GUI type 16 (ui.Node), layout type 16, parent " + rest;
    }
    // The lines that are not property lines.
    static std::vector<std::string> withoutProperties(const std::vector<std::string>& lines) {
        // A property line is recognised by its two leading spaces alone. compare() copes with
        // lines shorter than two characters, so an empty line is kept and would show up as a
        // difference.
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.compare(0, 2, "  ") != 0) out.push_back(line);
        return out;
    }

    static testfiles::TempDir* s_dir;
    static bool s_written;
};

testfiles::TempDir* UiLayoutDumpTest::s_dir = nullptr;
bool UiLayoutDumpTest::s_written = false;

// Expected as the last line whenever the tool ends with exit code 1 in these tests.
const char kNoDocument[] = "no document: the file is missing, unreadable, not well-formed or nested too deep";

// Window "c" is expected with Visible true although its parent "a" has it false: the dump shows a
// node's own values, not ones inherited from its parent.
TEST_F(UiLayoutDumpTest, EveryControlWithItsParentAndEveryProperty) {
    std::vector<std::string> lines;
    ASSERT_EQ(0, dump("property_after_child.xml", &lines));
    std::vector<std::string> expected = {"layout property_after_child.xml", "controls 3, root \"a\"",
                                         window("\"a\"", "none, root")};
    append(&expected, nodeProperties({{"Position", "{5.0, 6.0}"}, {"Visible", "false"}}));
    expected.push_back(window("\"b\"", "\"a\""));
    append(&expected, nodeProperties({{"Visible", "false"}}));
    expected.push_back(window("\"c\"", "\"a\""));
    append(&expected, nodeProperties());
    EXPECT_EQ(expected, lines);
}

TEST_F(UiLayoutDumpTest, NamesAreShownEscapedAsTheEntitiesGaveThem) {
    std::vector<std::string> lines;
    ASSERT_EQ(0, dump("markup.xml", &lines));
    // Once the C++ escapes are read, the expected text is "a & <b> \"c\"": inner quotes get a
    // backslash, while the ampersand and angle brackets stay as they are. The same text serves as
    // the root's name and as the parent in the lines of its children.
    const std::string a = "\"a & <b> \\\"c\\\"\"";
    std::vector<std::string> expected = {"layout markup.xml", "controls 4, root " + a, window(a, "none, root")};
    append(&expected, nodeProperties({{"Position", "{7.5, 8.0}"}}));
    // Bytes of UTF-8 letters are expected unchanged, not as escapes.
    expected.push_back(window("\"caf\xC3\xA9 \xC3\xBC\xE4\xB8\xAD\"", a));
    append(&expected, nodeProperties());
    // The newline in this name must come out as a backslash and an n. A raw one would split the
    // window's line in two, as dump() cuts the output at newlines.
    expected.push_back(window("\"two\\nlines\\ttab\"", a));
    append(&expected, nodeProperties());
    expected.push_back(window("\"holder\"", a));
    append(&expected, nodeProperties());
    EXPECT_EQ(expected, lines);
}

TEST_F(UiLayoutDumpTest, SkippedWindowsAreLoggedAndPlacesShown) {
    std::vector<std::string> lines;
    ASSERT_EQ(0, dump("unknown_types.xml", &lines));
    // The log lines stand before the "controls" line because windows are skipped during the load,
    // before the tree is printed. An empty name occurs twice with different outcomes: one window
    // is skipped and logged as [], another is loaded and listed as "".
    const std::vector<std::string> expected = {
        "layout unknown_types.xml",
        "log Parse Layout File Error!WindowName[unknown]",
        "log Parse Layout File Error!WindowName[no_type]",
        "log Parse Layout File Error!WindowName[slider]",
        "log Parse Layout File Error!WindowName[display_name]",
        "log Parse Layout File Error!WindowName[]",
        "controls 3, root \"a\"",
        window("\"a\"", "none, root"),
        window("\"lower_case_type\"", "\"a\""),
        window("\"\"", "\"a\""),
    };
    EXPECT_EQ(expected, withoutProperties(lines));
    // The comparison above leaves the property lines out, so they are counted here: 10 other lines
    // and 3 windows of 15 properties make 55.
    EXPECT_EQ(expected.size() + 3 * 15, lines.size());

    // With two windows at the top level the second one is the root, while the first keeps its
    // child and is listed with no parent and no root mark.
    ASSERT_EQ(0, dump("two_roots.xml", &lines));
    EXPECT_EQ((std::vector<std::string>{"layout two_roots.xml", "controls 3, root \"second\"", window("\"first\"", "none"),
                                        window("\"first_child\"", "\"first\""), window("\"second\"", "none, root")}),
              withoutProperties(lines));

    // The list keeps its GUI type for scripts and its layout type for the walk; its row,
    // with no cell to go into, is in no scene.
    ASSERT_EQ(0, dump("scroll.xml", &lines));
    EXPECT_EQ((std::vector<std::string>{
                  "layout scroll.xml", "controls 4, root \"a\"", window("\"a\"", "none, root"),
                  "window \"list\": GUI type 25 (ui.TableView), layout type 12, parent \"a\"",
                  window("\"row\"", "none"), window("\"row_child\"", "\"row\"")}),
              withoutProperties(lines));
}

// Property lines in key order from key-value pairs, with some values changed.
std::vector<std::string> propertyLines(const std::map<std::string, std::string>& values,
                                       const std::map<std::string, std::string>& changed) {
    // The map sorts its keys by byte value, which gives the tool's order whatever order the
    // callers write them in. Unlike nodeProperties(), a changed key that is not in `values` adds a
    // line of its own.
    std::map<std::string, std::string> all = values;
    for (const auto& c : changed) all[c.first] = c.second;
    std::vector<std::string> lines;
    for (const auto& v : all) lines.push_back("  " + v.first + " = " + v.second);
    return lines;
}

TEST_F(UiLayoutDumpTest, ControlsButtonsAndPicturesWithTheirSetsKeys) {
    std::vector<std::string> lines;
    ASSERT_EQ(0, dump("controls.xml", &lines));
    // Every node key, as the factories' nodes have them (all centred on their positions).
    const std::map<std::string, std::string> node = {
        {"AnchorPoint", "{0.5, 0.5}"}, {"ContentSize", "{0, 0}"}, {"GlobalZorder", "0"}, {"IgnoreAnchorPoint", "false"},
        {"Position", "{0.0, 0.0}"},    {"RotationX", "0.0"},      {"RotationY", "0.0"},  {"ScaleX", "1.0"},
        {"ScaleY", "1.0"},             {"SkewX", "0.0"},          {"SkewY", "0.0"},      {"Visible", "true"},
        {"Zorder", "0"},               {"newRenderGroup", "false"}};
    // `node` holds 14 keys and leaves out Type, because each kind built from it inserts a Type of
    // its own. The 10 keys added here make the 24 checked at the end.
    std::map<std::string, std::string> control = node;
    control.insert({{"TouchEnabled", "false"}, {"TouchSwallow", "true"}, {"TouchPriority", "0"},
                    {"Highlighted", "false"}, {"Selected", "false"}, {"Enabled", "true"},
                    {"OpacityModifyRGB", "false"}, {"Color", "FFFFFFFF"}, {"Opacity", "255"}, {"Type", "UiControl"}});
    std::map<std::string, std::string> button = control;
    // insert() never replaces a key that is already there, so only the 17 keys new to a button can
    // go in this way. Values that differ from the control's are assigned one by one below.
    button.insert({{"AdjustBackgroundImage", "false"}, {"EnabledScale9", "false"}, {"ZoomOnTouchDown", "true"},
                   {"LabelAnchorPoint", "{0.5, 0.5}"}, {"HorizontalMargin", "8"}, {"VerticalMargin", "2"},
                   {"StateNormalTitle", ""}, {"StateNormalTitleColor", "FFFFFFFF"}, {"StateNormalTitleSize", "32.0"},
                   {"StateNormalBackgroundSprite", ""}, {"StateNormalResTitle", ""},
                   {"StateSelectedBackgroundSprite", ""}, {"StateHighlightedBackgroundSprite", ""},
                   {"StateDisabledBackgroundSprite", ""}, {"TitleStrokeColor", "FF000000"},
                   {"TitleStrokeEnable", "false"}, {"Dimensions", "{0, 0}"}});
    // A button initialises itself: touches on, opacity modifying its colours.
    button["Type"] = "UiControlButton";
    button["TouchEnabled"] = "true";
    button["OpacityModifyRGB"] = "true";
    std::map<std::string, std::string> sprite = node;
    // Built from `node` and not from `control`, so a picture is expected without touch, selection
    // or enabling keys.
    sprite.insert({{"FlipX", "false"}, {"FlipY", "false"}, {"OpacityModifyRGB", "false"}, {"Color", "FFFFFFFF"},
                   {"Opacity", "255"}, {"Image", ""}, {"Type", "UiSpriteUI"}});
    std::map<std::string, std::string> ninePatch = node;
    ninePatch.insert({{"CapInsets", "{{0, 0},{0, 0}}"}, {"OpacityModifyRGB", "false"}, {"Opacity", "255"},
                      {"Color", "FFFFFFFF"}, {"Image", ""}, {"Type", "UiScale9SpriteUI"}});

    // Without the resource service the tool binds no picture: the images read "" (logged).
    std::vector<std::string> expected = {"layout controls.xml",
                                         "log UIResUser: no zsprite manager for ui.zsprite",
                                         "log UIResUser: no zsprite manager for ui.zsprite",
                                         "log UIResUser: no zsprite manager for ui.zsprite",
                                         "log UIResUser: no zsprite manager for frame.png",
                                         "controls 4, root \"panel\"",
                                         "window \"panel\": GUI type 1 (ui.Control), layout type 1, parent none, root"};
    // Only the values named here differ from the defaults; the other lines check that the load
    // left the remaining properties alone.
    append(&expected, propertyLines(control, {{"ContentSize", "{300, 200}"},
                                              {"TouchEnabled", "true"},
                                              {"Enabled", "false"},
                                              {"Color", "FF336699"}}));
    expected.push_back("window \"ok\": GUI type 5 (ui.ControlButton), layout type 5, parent \"panel\"");
    append(&expected, propertyLines(button, {{"EnabledScale9", "true"},
                                             {"ContentSize", "{120, 40}"},
                                             {"StateNormalTitle", "OK"},
                                             {"HorizontalMargin", "12"},
                                             {"ZoomOnTouchDown", "false"}}));
    expected.push_back("window \"icon\": GUI type 18 (ui.SpriteUI), layout type 18, parent \"panel\"");
    append(&expected, propertyLines(sprite, {{"FlipX", "true"}, {"Opacity", "128"}}));
    expected.push_back("window \"frame\": GUI type 19 (ui.Scale9SpriteUI), layout type 19, parent \"panel\"");
    append(&expected, propertyLines(ninePatch, {{"CapInsets", "{{4, 4},{8, 8}}"}, {"ContentSize", "{64, 32}"}}));
    EXPECT_EQ(expected, lines);
    // These count the default sets, not the printed lines: 14 + 10 = 24, 24 + 17 = 41, 14 + 7 = 21
    // and 14 + 6 = 20. A key dropped from a table above or written twice shows up here.
    EXPECT_EQ(24u, control.size());
    EXPECT_EQ(41u, button.size());
    EXPECT_EQ(21u, sprite.size());
    EXPECT_EQ(20u, ninePatch.size());
}

TEST_F(UiLayoutDumpTest, FilesWithoutADocumentAndWrongUsage) {
    std::vector<std::string> lines;
    EXPECT_EQ(1, dump("malformed.xml", &lines));
    // Fatal, because the lines are read by index next.
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("layout malformed.xml", lines[0]);
    // Only the start of the line is compared; the text after it describes the error and is left
    // open.
    EXPECT_EQ(0u, lines[1].find("log Layout malformed.xml is not well-formed XML: ")) << lines[1];
    EXPECT_EQ(kNoDocument, lines[2]);

    EXPECT_EQ(1, dump("missing.xml", &lines));
    EXPECT_EQ((std::vector<std::string>{"layout missing.xml", kNoDocument}), lines);

    EXPECT_EQ(1, dump("deep_257_open.xml", &lines));
    EXPECT_EQ((std::vector<std::string>{"layout deep_257_open.xml",
                                        "log Layout deep_257_open.xml nests elements deeper than 256 levels", kNoDocument}),
              lines);

    // A document without elements still counts as a document: the exit code is 0 and the tree is
    // empty.
    EXPECT_EQ(0, dump("no_element.xml", &lines));
    EXPECT_EQ((std::vector<std::string>{"layout no_element.xml", "controls 0, root none"}), lines);

    // The empty name leaves the command without an argument, which is wrong usage and gives 2,
    // apart from the 1 for a file that cannot be loaded.
    EXPECT_EQ(2, dump("", &lines));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("usage: ui_layout_dump <file>", lines[0]);
}

}  // namespace
