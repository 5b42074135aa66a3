// The markup dump tool, run as a separate process: its JSON lines for markup given on the
// command line, in a file and on standard input (breaks, self-closing tags, nesting,
// attributes in order with duplicates, texts that stay text), the escaping of quotes,
// backslashes, control and non-UTF-8 bytes, a text cut at a zero byte, and its exit codes.
#include <gtest/gtest.h>

#include <string>

#include "support/ShellCommand.h"
#include "support/TestFiles.h"

namespace {

const std::string kTool = std::string(ZV_BINARY_DIR) + "/tools/ui_markup_dump";

// Single-quotes a text for the shell.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int run(const std::string& args, std::string* out) {
    return zvtest::runShell("ZV_LOG_ECHO=0 " + kTool + " " + args, out);
}

TEST(UiMarkupDump, PrintsOneJsonLinePerSegment) {
    struct Case {
        const char* markup;
        const char* lines;
    } cases[] = {
        {"a<br>b<br/>",
         "{\"split\":false,\"text\":\"a\",\"atoms\":[]}\n"
         "{\"split\":true,\"text\":\"<br>\",\"atoms\":[]}\n"
         "{\"split\":false,\"text\":\"b\",\"atoms\":[]}\n"
         "{\"split\":true,\"text\":\"<br/>\",\"atoms\":[]}\n"},
        {"<u><f size='30' c=\"1\" c=''>big</f>rest</u><i c='3'/>",
         "{\"split\":false,\"text\":\"big\",\"atoms\":[{\"name\":\"u\",\"attrs\":[]},"
         "{\"name\":\"f\",\"attrs\":[[\"size\",\"30\"],[\"c\",\"1\"],[\"c\",\"\"]]}]}\n"
         "{\"split\":false,\"text\":\"rest\",\"atoms\":[{\"name\":\"u\",\"attrs\":[]}]}\n"
         "{\"split\":false,\"text\":null,\"atoms\":[{\"name\":\"i\",\"attrs\":[[\"c\",\"3\"]]}]}\n"},
        {"<a><b>x</b>",
         "{\"split\":false,\"text\":\"<a>\",\"atoms\":[]}\n"
         "{\"split\":false,\"text\":\"x\",\"atoms\":[{\"name\":\"b\",\"attrs\":[]}]}\n"},
        {"<a href='say \"hi\" \\ to'>q\"\\\t\x01\x7f</a>",
         "{\"split\":false,\"text\":\"q\\\"\\\\\\t\\u0001\\u007F\",\"atoms\":[{\"name\":\"a\",\"attrs\":"
         "[[\"href\",\"say \\\"hi\\\" \\\\ to\"]]}]}\n"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xFF\xC3 \xED\xA0\x80",
         "{\"split\":false,\"text\":\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \\u00FF\\u00C3 "
         "\\u00ED\\u00A0\\u0080\",\"atoms\":[]}\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(run("--text " + quoted(c.markup), &out), 0) << c.markup;
        EXPECT_EQ(out, c.lines) << c.markup;
    }
}

TEST(UiMarkupDump, ReadsFilesAndStandardInput) {
    testfiles::TempDir dir("markup_dump");
    const std::string markup = "<f c='1'>one\ntwo</f>\n";
    const std::string expected =
        "{\"split\":false,\"text\":\"one\\ntwo\",\"atoms\":[{\"name\":\"f\",\"attrs\":[[\"c\",\"1\"]]}]}\n"
        "{\"split\":false,\"text\":\"\\n\",\"atoms\":[]}\n";
    ASSERT_TRUE(testfiles::writeFileText(dir.file("chat.txt"), markup));
    std::string out;
    EXPECT_EQ(run(dir.file("chat.txt"), &out), 0);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(zvtest::runShell(kTool + " - < " + dir.file("chat.txt"), &out), 0);
    EXPECT_EQ(out, expected);

    // The label's text ends at a zero byte: so does the tool's, and it says so.
    ASSERT_TRUE(testfiles::writeFileText(dir.file("zero.txt"), std::string("<u>a</u>\0<u>b</u>", 17)));
    EXPECT_EQ(run(dir.file("zero.txt") + " 2>" + dir.file("err"), &out), 0);
    EXPECT_EQ(out, "{\"split\":false,\"text\":\"a\",\"atoms\":[{\"name\":\"u\",\"attrs\":[]}]}\n");
    EXPECT_EQ(testfiles::readFileText(dir.file("err")), "ui_markup_dump: the text ends at the zero byte at offset 8\n");
}

TEST(UiMarkupDump, ExitCodes) {
    std::string out;
    EXPECT_EQ(run("--help", &out), 0);
    EXPECT_NE(out.find("usage: ui_markup_dump"), std::string::npos);
    EXPECT_EQ(run("/nonexistent/markup.txt 2>&1", &out), 1);
    EXPECT_NE(out.find("cannot read /nonexistent/markup.txt"), std::string::npos) << out;
    EXPECT_EQ(run("2>&1", &out), 2);
    EXPECT_NE(out.find("usage:"), std::string::npos);
    EXPECT_EQ(run("--text 2>/dev/null", &out), 2);
    EXPECT_EQ(run("--bogus x 2>/dev/null", &out), 2);
    EXPECT_EQ(run("a b 2>/dev/null", &out), 2);
}

}  // namespace
