/*
 * Sends messages through the log front end and the long-text writer, then reads back the entries
 * the Android log keeps in memory and checks their priority, tag and text. A message leaves an
 * entry only if its kind has a priority, the hook lets it through and the Android output switch is
 * on. Hook, switch and entry list are shared by the whole process, so the fixture resets them
 * around each test. Tests that look at the list several times either clear it in between or count
 * on from the earlier entries.
 */
#include "host/ConsoleLog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/android/AndroidLog.h"
#include "platform/runtime/core/LogFrontEnd.h"

namespace {

class ConsoleLogTest : public ::testing::Test {
protected:
    // Clearing comes last, so that nothing logged during set-up is counted by a test.
    void SetUp() override {
        android::setLogEcho(false);
        host::InstallConsoleLog();
        rt::SetLogHook(nullptr);
        rt::SetAndroidOutputEnabled(true);
        android::clearLog();
    }
    // Hook and switch outlive the fixture; left alone, they would pass CountingHook or a silenced
    // output on to other tests in the process.
    void TearDown() override {
        rt::SetLogHook(nullptr);
        rt::SetAndroidOutputEnabled(true);
    }
};

TEST_F(ConsoleLogTest, KindToPriority) {
    struct Case {
        int kind;
        // Android's own numbers: 4 is info, 5 warning, 6 error.
        int priority;  // -1: nothing written
    } cases[] = {{0, 6}, {1, 6}, {2, 5}, {3, 4}, {4, 6}, {5, -1}, {-1, -1}, {99, -1}};
    for (const Case& c : cases) {
        android::clearLog();
        rt::LogMessage(c.kind, "message %d", c.kind);
        auto entries = android::logEntries();
        if (c.priority < 0) {
            EXPECT_TRUE(entries.empty()) << "kind " << c.kind;
            continue;
        }
        ASSERT_EQ(entries.size(), 1u) << "kind " << c.kind;
        EXPECT_EQ(entries[0].priority, c.priority) << "kind " << c.kind;
        EXPECT_EQ(entries[0].tag, "Zorvane");
        EXPECT_EQ(entries[0].text, "message " + std::to_string(c.kind));
    }
}

// What CountingHook answers: true passes the message on to the log, false takes it.
bool g_hookResult = true;
int g_hookCalls = 0;
bool CountingHook(int, const char*, va_list) {
    ++g_hookCalls;
    return g_hookResult;
}

TEST_F(ConsoleLogTest, HookRunsFirstAndCanTakeTheMessage) {
    rt::SetLogHook(&CountingHook);
    g_hookCalls = 0;
    g_hookResult = false;
    rt::LogMessage(rt::kLogError, "taken");
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(android::logCount(), 0u);

    g_hookResult = true;
    rt::LogMessage(rt::kLogError, "passed on");
    EXPECT_EQ(g_hookCalls, 2);
    EXPECT_EQ(android::logCount(), 1u);

    // Kind 5 still reaches the hook, though never the log.
    rt::LogMessage(5, "hook only");
    EXPECT_EQ(g_hookCalls, 3);
    EXPECT_EQ(android::logCount(), 1u);
}

TEST_F(ConsoleLogTest, AndroidOutputSwitch) {
    rt::SetAndroidOutputEnabled(false);
    rt::LogMessage(rt::kLogError, "silent");
    EXPECT_EQ(android::logCount(), 0u);
}

TEST_F(ConsoleLogTest, HandlerWritesInfoAndGoesOn) {
    EXPECT_TRUE(rt::LogToHandlers("handled %s", "text"));
    auto entries = android::logEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].priority, android::LOG_INFO);
    EXPECT_EQ(entries[0].tag, "Zorvane");
    EXPECT_EQ(entries[0].text, "handled text");
}

// Clears the log first, so the lengths belong to this call alone, in the order written.
std::vector<size_t> pieceLengths(const char* text, int limit) {
    android::clearLog();
    host::ConsoleWriteLongText(text, limit);
    std::vector<size_t> lens;
    for (const auto& e : android::logEntries()) {
        EXPECT_EQ(e.priority, android::LOG_DEBUG);
        EXPECT_EQ(e.tag, "Zorvane");
        lens.push_back(e.text.size());
    }
    return lens;
}

TEST_F(ConsoleLogTest, LongTextSplitting) {
    // 2500 is 1023 + 1023 + 454: a limit of 5000 is cut down to 1023, while 1000 is taken as
    // given.
    std::string line2500(2500, 'x');
    EXPECT_EQ(pieceLengths(line2500.c_str(), -1), (std::vector<size_t>{1023, 1023, 454}));
    EXPECT_EQ(pieceLengths(line2500.c_str(), 5000), (std::vector<size_t>{1023, 1023, 454}));
    EXPECT_EQ(pieceLengths(line2500.c_str(), 1000), (std::vector<size_t>{1000, 1000, 500}));
    // A line of exactly two pieces gives no empty third one.
    EXPECT_EQ(pieceLengths(std::string(2046, 'y').c_str(), -1), (std::vector<size_t>{1023, 1023}));
    EXPECT_EQ(pieceLengths(std::string(1024, 'y').c_str(), 1023), (std::vector<size_t>{1023, 1}));
    EXPECT_EQ(pieceLengths("abc", 1), (std::vector<size_t>{1, 1, 1}));
    // Limits below 1 other than -1 behave as the default instead of looping.
    EXPECT_EQ(pieceLengths(line2500.c_str(), 0), (std::vector<size_t>{1023, 1023, 454}));
    EXPECT_EQ(pieceLengths(line2500.c_str(), -7), (std::vector<size_t>{1023, 1023, 454}));

    // Both "\r" and "\n" end a line, and runs of them give no empty entries: the third text leaves
    // just "a" and "bb".
    EXPECT_EQ(pieceLengths("one\r\ntwo\r\nthree", -1), (std::vector<size_t>{3, 3, 5}));
    EXPECT_EQ(pieceLengths("\r\n\n\r\r\n", -1), (std::vector<size_t>{}));
    EXPECT_EQ(pieceLengths("\n\na\n\n\nbb\r", -1), (std::vector<size_t>{1, 2}));
    EXPECT_EQ(pieceLengths("", -1), (std::vector<size_t>{}));

    android::clearLog();
    host::ConsoleWriteLongText("100% %s %d\nnext", -1);
    auto entries = android::logEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "100% %s %d");  // written as "%s", never as a format
    EXPECT_EQ(entries[1].text, "next");
}

}  // namespace
