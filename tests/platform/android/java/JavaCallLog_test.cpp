// The fakes' call log stays small in a long run: it keeps the latest calls only, while the
// count of each method's calls still covers every call since the log was cleared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/android/java/JavaCallLog.h"

namespace {

using javaside::JavaCallLog;

TEST(JavaCallLog, KeepsTheLatestCallsAndCountsThemAll) {
    JavaCallLog log;
    const int frames = 200000;
    log.add("nativeFile(/a/b.apk)");
    for (int i = 0; i < frames; ++i) log.add("nativeRender");
    log.add("nativeResize(1, 2, 1, 2)");

    const std::vector<std::string> kept = log.calls();
    ASSERT_EQ(JavaCallLog::kKeptCalls, kept.size());
    EXPECT_EQ("nativeRender", kept.front());
    EXPECT_EQ("nativeResize(1, 2, 1, 2)", kept.back());
    EXPECT_EQ(frames, log.count("nativeRender"));
    EXPECT_EQ(1, log.count("nativeFile")) << "counted although no longer kept";
    EXPECT_EQ(1, log.count("nativeResize"));
    EXPECT_EQ(0, log.count("native"));

    log.clear();
    EXPECT_TRUE(log.calls().empty());
    EXPECT_EQ(0, log.count("nativeRender"));
}

TEST(JavaCallLog, AShortLogIsKeptWhole) {
    JavaCallLog log;
    for (const char* c : {"openPhoto()", "openCamera()", "openPhoto()"}) log.add(c);
    EXPECT_EQ((std::vector<std::string>{"openPhoto()", "openCamera()", "openPhoto()"}), log.calls());
    EXPECT_EQ(2, log.count("openPhoto"));
    EXPECT_EQ(1, log.count("openCamera"));
}

}  // namespace
