// The fixed-size fields the 2D side's bindings fill from scripts, at their edges: a key of the
// resource service's records keeps its first 63 bytes, a path there holds at most 255 bytes
// (a longer one is refused, never cut), and the data buffer's AMR encoding grows a block
// smaller than the six bytes of the AMR magic before it writes (the sanitizer suite sees a
// block written past its end).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "storage/vfs/Vfs.h"
#include "support/TestFiles.h"
#include "support/UiBindingFixture.h"
#include "support/VfsFixtures.h"

namespace {

using zvtest::UiBindingTest;

class BindingFieldLimits : public UiBindingTest {
protected:
    void SetUp() override {
        UiBindingTest::SetUp();
        ASSERT_EQ("", run("svc = ui.ResService:getInstance(); done = {}"));
    }
    void TearDown() override {
        UiBindingTest::TearDown();
        vfsInit(&vfsTable3D);
    }
    bool framesUntil(const std::string& condition) {
        return frameUntil([&] { return eval(condition) == "true"; });
    }
    std::string read3D(const std::string& name) {
        std::size_t size = 0;
        unsigned char* data = vfsReadFileData(&vfsTable3D, name.c_str(), &size, false);
        if (!data) return "(none)";
        std::string text(reinterpret_cast<const char*>(data), size);
        std::free(data);
        return text;
    }
    testfiles::TempDir tmp{"zv_binding_limits"};
};

TEST_F(BindingFieldLimits, AMountKeyKeepsItsFirst63Bytes) {
    std::string key64;
    for (int i = 0; i < 64; ++i) key64 += static_cast<char>('a' + i % 26);
    const std::string key63 = key64.substr(0, 63);
    struct Case {
        const char* file;
        std::string scriptKey;  // what the script mounts with
        std::string fileKey;    // what the folder's files were keyed with
        bool found;
    };
    const Case cases[] = {
        {"exact.txt", key63, key63, true},     // 63 bytes fit whole
        {"cut.txt", key64, key63, true},       // the 64th byte is dropped
        {"whole.txt", key64, key64, false},    // so a folder keyed with all 64 is not read
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string dir = tmp.pathWithSlash() + "keyed" + std::to_string(n) + "/";
        vfstest::writeKeyedFile(dir, c.file, c.fileKey, vfstest::bytesOf(std::string("in ") + c.file));
        ASSERT_EQ("", run("assert(svc:asynAddZVNVFSDir('" + dir + "', true, function(s) done[" + std::to_string(n + 1) +
                          "] = s end, '" + c.scriptKey + "'))"));
        ++n;
    }
    ASSERT_TRUE(framesUntil("done[1] ~= nil and done[2] ~= nil and done[3] ~= nil"));
    for (const Case& c : cases)
        EXPECT_EQ(c.found ? std::string("in ") + c.file : std::string("(none)"), read3D(c.file)) << c.file;
}

TEST_F(BindingFieldLimits, RecordPathsHoldAtMost255Bytes) {
    const std::string path255 = "/" + std::string(254, 'p');
    const std::string path256 = path255 + "q";
    struct Case {
        const char* member;
        std::string call;  // %P stands for the path under test
    };
    const Case cases[] = {
        {"asynAddZVNVFSDir", "svc:asynAddZVNVFSDir('%P', true, function() end)"},
        {"asynCopy", "svc:asynCopy('%P', '" + tmp.path() + "/copy', function() end)"},
        {"asynCopy", "svc:asynCopy('music.ogg', '%P', function() end)"},
        {"unzip", "svc:unzip('%P', '" + tmp.path() + "', function() end)"},
        {"unzip", "svc:unzip('" + tmp.path() + "/a.zip', '%P', function() end)"},
    };
    for (const Case& c : cases) {
        for (const std::string& path : {path255, path256}) {
            std::string call = c.call;
            call.replace(call.find("%P"), 2, path);
            clearLog();
            ASSERT_EQ("", run(call)) << call;
            const bool refused = logged(std::string(c.member) + ": the path " + path + " is longer than 255 bytes");
            EXPECT_EQ(path.size() > 255, refused) << c.member << " with " << path.size() << " bytes";
        }
    }
}

TEST_F(BindingFieldLimits, AnAmrImageGetsSixBytesWhateverThePcm) {
    for (int bytes : {5, 6, 7}) {
        const std::string pcm(static_cast<std::size_t>(bytes), '\x02');
        const std::string path = tmp.write("pcm" + std::to_string(bytes), pcm);
        ASSERT_EQ("", run("d = ui.Data:new(); ui.FileUtils:getInstance():setDataFromFile(d, '" + path +
                          "'); d:pcmToAmrEndode(); size = d:getSize(); d = nil; collectgarbage()"));
        EXPECT_EQ("6", eval("size")) << bytes << " bytes of PCM";
    }
}

}  // namespace
