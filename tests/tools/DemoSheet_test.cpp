// The sample game's sheet is the demo_sheet tool's output: the committed file is made again
// and must match byte for byte, so the picture the screenshot test expects and the sheet the
// game plays never drift apart.
#include <gtest/gtest.h>

#include <string>

#include "support/ShellCommand.h"
#include "support/TestFiles.h"

namespace {

const std::string kTool = std::string(ZV_BINARY_DIR) + "/tools/demo_sheet";
const std::string kSheet = std::string(ZV_SOURCE_DIR) + "/samples/demo/sheets/demo.zsprite";

TEST(DemoSheet, TheCommittedSheetIsTheToolsOutput) {
    testfiles::TempDir tmp("zv_demo_sheet");
    const std::string made = tmp / "demo.zsprite";
    ASSERT_EQ(0, zvtest::runShell(kTool + " " + made));
    testfiles::Bytes fresh, committed;
    ASSERT_TRUE(testfiles::readFileBytes(made, &fresh));
    ASSERT_TRUE(testfiles::readFileBytes(kSheet, &committed));
    EXPECT_TRUE(fresh == committed) << "run: build/tools/demo_sheet samples/demo/sheets/demo.zsprite";
    EXPECT_EQ(0, fresh.size() > 141 ? std::string(fresh.begin(), fresh.begin() + 4).compare("TNES") : 1);
}

TEST(DemoSheet, UsageIsRefused) {
    std::string out;
    EXPECT_EQ(2, zvtest::runShell(kTool + " 2>&1", &out));
    EXPECT_NE(std::string::npos, out.find("usage: demo_sheet <file.zsprite>")) << out;
    EXPECT_EQ(1, zvtest::runShell(kTool + " /nonexistent/dir/x.zsprite 2>&1", &out));
}

}  // namespace
