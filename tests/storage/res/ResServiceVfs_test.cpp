// The service reads through the 2D search table of the virtual file system first and falls
// back to the 2D file utilities' own search only when no mounted slot has the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "base/FileNameHash.h"
#include "storage/res/ResService.h"
#include "storage/vfs/Vfs.h"
#include "support/ResTestFiles.h"

namespace {

// Shows which of two places supplied a file's bytes. One temporary directory is mounted in
// vfsTable2D and another is the file utilities' search path; both hold both.txt with different
// text, so the content names its source. One test calls the static read function directly, the
// other follows a whole request through the service's thread to a listener. The table is global,
// so it is initialised again before and after each test.
class ResServiceVfsTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        vfsInit(&vfsTable2D);
        vfsDir.write("both.txt", "from the vfs");
        vfsDir.write("sub/deep.txt", "deep in the vfs");
        filesDir.write("both.txt", "from the file utilities");
        filesDir.write("files-only.txt", "fallback");
        // If the mount fails, SetUp stops here and the test body is not run, so a bad mount does
        // not show up as wrong file contents.
        ASSERT_EQ(1, vfsMount(&vfsTable2D, (vfsDir.path() + "/").c_str(), true, "", false, false));
        e2d::FileUtils::getInstance()->setSearchPaths({filesDir.path()});
    }
    void TearDown() override {
        // The service goes first because it reads through both the table and the file utilities
        // torn down after it.
        ResService::destroyInstance();
        vfsInit(&vfsTable2D);
        e2d::FileUtils::destroyInstance();
        e2d::Director::destroyInstance();
    }

    // The buffer belongs to the caller and is released with free once copied. Looking at
    // data[size] needs addNul to be true, which adds a byte that size does not count. For a
    // missing file terminated is left alone.
    static std::string read(const char* path, bool addNul, std::size_t* sizeOut, bool* terminated) {
        // Matches no file here, so a call that left the size unwritten would show: a missing file
        // must turn it into 0.
        std::size_t size = 12345;
        unsigned char* data = ResService::getFileDataFromFileSytem(path, &size, addNul);
        *sizeOut = size;
        if (!data) return "<none>";
        std::string s(reinterpret_cast<char*>(data), size);
        *terminated = data[size] == 0;
        std::free(data);
        return s;
    }

    restest::TempDir vfsDir, filesDir;
};

TEST_F(ResServiceVfsTest, TheSearchTableComesBeforeTheFileUtilities) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // sub/deep.txt exists only under the mount and files-only.txt only in the other directory, so
    // each has a single possible source; absent.txt is in neither and yields a null buffer.
    for (const Case& c : {Case{"both.txt", "from the vfs"}, Case{"sub/deep.txt", "deep in the vfs"},
                          Case{"files-only.txt", "fallback"}, Case{"absent.txt", "<none>"}}) {
        std::size_t size = 0;
        bool terminated = false;
        EXPECT_EQ(c.expected, read(c.path, true, &size, &terminated)) << c.path;
        if (std::string(c.expected) == "<none>") {
            EXPECT_EQ(0u, size);
        } else {
            // The added terminator is not counted: "from the vfs" must give 12.
            EXPECT_EQ(std::string(c.expected).size(), size) << c.path;
            EXPECT_TRUE(terminated) << c.path;
        }
    }
}

TEST_F(ResServiceVfsTest, LoadsThroughTheServiceComeFromTheSearchTable) {
    std::vector<restest::ListenerEvent> events;
    restest::RecordingListener listener("l", &events);
    ResService* service = ResService::getInstance();
    // Queued before Start, so the request has to wait until the threads run.
    service->RequestAsyncLoad("both.txt", hashFileName("both.txt"), &listener, 0, false, kResRequestFile, nullptr);
    service->Start();
    ASSERT_TRUE(restest::waitFor([&] { return service->GetDoneRequestCount() == 1; }));
    // The listener is called from here, on the test's own thread, so events needs no lock.
    service->update(0.f);
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(0, events[0].status);
    EXPECT_EQ("from the vfs", events[0].bytes);
}

}  // namespace
