// "ui.ResService" from real scripts in the full main Lua state: file reads joined by path,
// downloads and form posts against local servers, unzip, copies from the application
// package, patches, the live counts, and the texts of the hand-written convention.
// test-timeout: 120
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/android/ApkReader.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "support/HttpTestServers.h"
#include "support/TestFiles.h"
#include "support/UiBindingFixture.h"
#include "support/VfsFixtures.h"

namespace {

using zvtest::UiBindingTest;
using zvtest::withoutPosition;

// Requests answer through Lua callbacks some frames later, so a test starts one, lets callbacks
// store their arguments in Lua globals, runs frames until a condition on those globals holds, and
// then compares them.
class ResServiceLua : public UiBindingTest {
protected:
    void SetUp() override {
        UiBindingTest::SetUp();
        ASSERT_EQ("", run("svc = ui.ResService:getInstance(); frameNo = 0; calls = {}"));
    }
    void TearDown() override {
        // The package path is set through a free function and outlives the fixture object, so it
        // is cleared here even for tests that never set it.
        apkSetPackagePath(nullptr);
        UiBindingTest::TearDown();
    }
    // A frame that scripts can see the number of.
    void luaFrame() {
        // The number goes up before the frame runs, so callbacks answered within one frame record
        // the same frameNo.
        run("frameNo = frameNo + 1");
        frame();
    }
    // Frames a millisecond apart, so the service's threads get to run between them.
    bool framesUntil(const std::string& condition, int limit = 3000) {
        // The condition is tried before each frame, and once more after the last one, so an answer
        // in the final frame still counts. With the default limit the sleeps alone allow about
        // three seconds.
        for (int i = 0; i < limit; ++i) {
            if (eval(condition) == "true") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            luaFrame();
        }
        return eval(condition) == "true";
    }
    testfiles::TempDir tmp{"zv_resservice_lua"};
};

TEST_F(ResServiceLua, GetInstanceIsOneProxy) {
    EXPECT_EQ("ui.ResService,true", eval("tolua.type(svc), svc == ui.ResService:getInstance()"));
    // One argument after the colon is logged as 1, so the count leaves out the class table itself.
    EXPECT_EQ("ferror in function 'lua_ui2d_ResService_getInstance'.",
              withoutPosition(run("ui.ResService:getInstance(1)")));
    EXPECT_TRUE(logged("getInstance has wrong number of arguments: 1, was expecting 0\n "));
}

// Argument numbers include the object before the colon: a table given as the first written
// argument of svc:loadFileAsync is reported as argument #2.
TEST_F(ResServiceLua, HandWrittenErrorsShowTheArgumentLine) {
    struct Case {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"ui.ResService.loadFileAsync(5, 'a', print)",
         "error in function 'lua_engine_ResService_loadFileAsync'.\n     argument #1 is 'number'; 'ui.ResService' "
         "expected.\n"},
        {"svc:loadFileAsync({}, print)",
         "error in function 'lua_engine_ResService_loadFileAsync'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"svc:loadFileAsync('a', 5)",
         "error in function 'lua_engine_ResService_loadFileAsync'.\n     argument #3 is 'number'; 'function' "
         "expected.\n"},
        {"ui.ResService.getUiState(nil)", "invalid 'cobj' in function 'lua_engine_ResService_getUiState'"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error, withoutPosition(run(c.chunk))) << c.chunk;
}

// A wrong count raises no error and returns no values at all, which select('#') shows as 0 where a
// returned nil would give 1. The log lines are matched literally, including the member name and
// the numbers they print.
TEST_F(ResServiceLua, WrongCountsOnlyLog) {
    struct Case {
        const char* chunk;
        const char* line;
    } cases[] = {
        {"r = select('#', svc:addZVNVFSDir('/tmp/x/'))", "addZVNVFSDir has wrong number of arguments: 1, was expecting 2 \n"},
        {"r = select('#', svc:loadFileAsync('a'))", "loadFileAsync has wrong number of arguments: 1, was expecting 2 \n"},
        {"r = select('#', svc:unzip('a', 'b'))", "unzip has wrong number of arguments: 2, was expecting 3 \n"},
        {"r = select('#', svc:downHttpFile('a', 'b'))", "downHttpFile has wrong number of arguments: 3, was expecting 2 \n"},
        {"r = select('#', svc:cancelTask('x'))", "cancelAsynTask has wrong number of arguments: 0, was expecting 2 \n"},
    };
    for (const Case& c : cases) {
        // Without this, a line logged by an earlier case could satisfy the check of a later one.
        clearLog();
        EXPECT_EQ("", run(c.chunk)) << c.chunk;
        EXPECT_EQ("0", eval("r")) << c.chunk;
        EXPECT_TRUE(logged(c.line)) << c.chunk;
    }
}

TEST_F(ResServiceLua, TwoReadsOfOnePathJoinAndAnswerInOneFrame) {
    // The length is given because the text holds two zero bytes: 4 + 1 + 6 + 1 + 4 = 16. Built
    // from the literal alone, the string would stop after "head".
    const std::string bytes("head\0middle\0tail", 16);
    const std::string path = tmp.write("data.bin", bytes);
    // The counter is shared, so it starts from zero here for the single read expected at the end.
    e2d::FileUtils::resetReadCount();
    ASSERT_EQ("", run("path = '" + path + R"('
        id1 = svc:loadFileAsync(path, function(b) calls[#calls + 1] = {b, frameNo} end)
        id2 = svc:readFileAsync(path, function(b) calls[#calls + 1] = {b, frameNo} end)
        missing = svc:loadFileAsync(path .. '.none', function(b) calls[#calls + 1] = {'missing', frameNo} end)
    )"));
    EXPECT_EQ("number,number", eval("type(id1), type(missing)"));
    ASSERT_TRUE(framesUntil("#calls >= 2"));
    // The missing file has no answer to wait for, so these extra frames give a wrong callback time
    // to show up before the calls are counted.
    for (int i = 0; i < 30; ++i) luaFrame();
    EXPECT_EQ("2", eval("#calls"));  // the missing file called nothing
    // Both callbacks get all 16 bytes, past the zero bytes, and equal frame numbers show that they
    // ran in the same frame.
    EXPECT_EQ("16,16,true,true", eval("#calls[1][1], #calls[2][1], calls[1][1] == calls[2][1], calls[1][2] == calls[2][2]"));
    EXPECT_EQ("true", eval("calls[1][1] == 'head\\0middle\\0tail'"));
    // Two requests for one path cost one read of the file, and the missing path adds none.
    EXPECT_EQ(1u, e2d::FileUtils::getReadCount());
}

TEST_F(ResServiceLua, DownloadReportsProgressThenTheDigest) {
    zvtest::NginxTestServer server;
    ASSERT_TRUE(server.start());
    const std::string body = zvtest::patternBytes(300000);
    const std::string served = server.serve("big.bin", body);
    const std::string target = tmp / "down.bin";
    ASSERT_EQ("", run("progress = {}; done = nil\n"
                      "id = svc:downHttpFile('" + server.httpUrl("big.bin") + "', '" + target + R"(',
            function(a, b, c, d)
                if a == 2 then progress[#progress + 1] = {b, c} else done = {a, b, c, d} end
            end)
    )"));
    EXPECT_EQ("number", eval("type(id)"));
    ASSERT_TRUE(framesUntil("done ~= nil", 3000));
    // The download hands its digest over in capitals.
    EXPECT_EQ("1," + zvtest::md5sumOf(served) + ",1,0", eval("done[1], done[2]:lower(), done[3], done[4]"));
    EXPECT_EQ("true", eval("#progress >= 1"));
    // The last progress call carries the full body size as its third argument.
    EXPECT_EQ("300000", eval("progress[#progress][2]"));
    EXPECT_EQ(zvtest::md5sumOf(served), zvtest::md5sumOf(target));
}

TEST_F(ResServiceLua, FormPostFieldsReachTheServer) {
    zvtest::PythonHttpTestServer server;
    ASSERT_TRUE(server.start(zvtest::httpTestServerScript()));
    // The bare {} takes key 1, so the table has two number keys, 1 and 5, beside the two named
    // fields. The level is a Lua number and reaches the server as the text 7.
    ASSERT_EQ("", run("answer = nil\n"
                      "svc:postHttpTask('" + server.url("/form") + R"(', {name = 'zorv', level = 7, [5] = 'x', {}},
            function(ok, text) answer = {ok, text} end)
    )"));
    ASSERT_TRUE(framesUntil("answer ~= nil", 3000));
    EXPECT_EQ("true", eval("answer[1]"));
    const std::string text = eval("answer[2]");
    EXPECT_NE(std::string::npos, text.find("part name=name filename=- type=- size=4")) << text;
    EXPECT_NE(std::string::npos, text.find("text=zorv")) << text;
    EXPECT_NE(std::string::npos, text.find("part name=level")) << text;
    EXPECT_NE(std::string::npos, text.find("text=7")) << text;
    // Number keys are options, not fields, and only with more arguments than three.
    EXPECT_EQ(std::string::npos, text.find("name=5")) << text;
}

TEST_F(ResServiceLua, UnzipReportsProgressAndCompletes) {
    const std::string zip = tmp / "pack.zip";
    ASSERT_TRUE(vfstest::writeZipFile(zip, {{"a/one.txt", testfiles::bytesOf(std::string(5000, 'a')), true},
                                            {"two.txt", testfiles::bytesOf("two"), false}}));
    const std::string out = tmp / "out";
    // The second unzip names an archive that isn't there. It returns no values, and if its
    // callback ran it would replace done with a string and spoil the checks below.
    ASSERT_EQ("", run("progress = 0; done = nil\n"
                      "r = svc:unzip('" + zip + "', '" + out + R"(', function(a, b, c, d)
            if a == 2 then progress = progress + 1 else done = {a, b, c, d} end
        end)
        none = select('#', svc:unzip(')" + zip + R"(.none', 'x', function() done = 'wrong' end))
    )"));
    EXPECT_EQ("true,0", eval("r, none"));
    ASSERT_TRUE(framesUntil("done ~= nil", 3000));
    EXPECT_EQ("1,1,1,0", eval("done[1], done[2], done[3], done[4]"));
    EXPECT_EQ("true", eval("progress >= 1"));
    testfiles::Bytes got;
    ASSERT_TRUE(testfiles::readFileBytes(out + "/a/one.txt", &got));
    EXPECT_EQ(5000u, got.size());
    ASSERT_TRUE(testfiles::readFileBytes(out + "/two.txt", &got));
    EXPECT_EQ("two", std::string(got.begin(), got.end()));
}

TEST_F(ResServiceLua, CopiesFromTheApplicationPackage) {
    const std::string apk = tmp / "game.apk";
    // The entry sits under assets/, while the script asks for sound/hit.ogg: names given to
    // asynCopy are relative to that folder of the package.
    ASSERT_TRUE(vfstest::writeZipFile(apk, {{"assets/sound/hit.ogg", testfiles::bytesOf("OggS-bytes"), true}}));
    ASSERT_TRUE(apkSetPackagePath(apk.c_str()));
    const std::string target = tmp / "hit.ogg";
    // Progress calls, with a first argument of 2, are skipped, so done and missing are set only by
    // a final answer. Its first argument tells success from failure, and its fourth is 0 for the
    // copied file and 2 for the absent entry.
    ASSERT_EQ("", run("done = nil; missing = nil\n"
                      "r = svc:asynCopy('sound/hit.ogg', '" + target + R"(', function(a, b, c, d) if a ~= 2 then done = {a, d} end end)
        svc:asynCopy('sound/none.ogg', ')" + target + R"(.2', function(a, b, c, d) if a ~= 2 then missing = {a, d} end end)
    )"));
    EXPECT_EQ("true", eval("r"));
    ASSERT_TRUE(framesUntil("done ~= nil and missing ~= nil", 3000));
    EXPECT_EQ("1,0", eval("done[1], done[2]"));
    EXPECT_EQ("0,2", eval("missing[1], missing[2]"));  // no such entry
    testfiles::Bytes got;
    ASSERT_TRUE(testfiles::readFileBytes(target, &got));
    EXPECT_EQ("OggS-bytes", std::string(got.begin(), got.end()));
}

// The refusal is the immediate return value false; the frames after it check that no callback
// follows later.
TEST_F(ResServiceLua, APatchThatIsNoPackageIsRefused) {
    const std::string notPak = tmp.write("patch.pak", "this is not a package");
    ASSERT_EQ("", run("called = false; r = svc:patch('" + notPak + "', function() called = true end)"));
    EXPECT_EQ("false", eval("r"));
    for (int i = 0; i < 10; ++i) luaFrame();
    EXPECT_EQ("false", eval("called"));
}

// Counts are compared with those taken before, so nodes that already live don't matter. Each made
// node has the pool's reference and the script's retain; after the release the pool's is the last
// one, and the next frame drops it.
TEST_F(ResServiceLua, UiStateCountsLiveNodes) {
    ASSERT_EQ("", run(R"(
        before = svc:getUiState()
        made = {ui.Node:create(), ui.Layer:create(), ui.LayerColor:create()}
        for _, n in ipairs(made) do n:retain() end
        after = svc:getUiState()
    )"));
    EXPECT_EQ("3,0", eval("after.nodeCount - before.nodeCount, after.zspriteCount"));
    ASSERT_EQ("", run("for _, n in ipairs(made) do n:release() end; made = nil"));
    frame();  // the pool lets go of the made nodes
    EXPECT_EQ("0", eval("svc:getUiState().nodeCount - before.nodeCount"));
}

// A read still on its way when the Lua state closes: its answer and its release reach no
// closed state (the sanitizer builds see any use of it).
TEST_F(ResServiceLua, AReadOutlivingTheLuaStateCallsNothing) {
    const std::string path = tmp.write("late.bin", std::string(100000, 'x'));
    ASSERT_EQ("", run("svc:loadFileAsync('" + path + "', function(b) print('never') end)\n"
                      "svc:loadFileAsync('" + path + ".none', function(b) print('never') end)"));
    e2d::ScriptEngine::destroyInstance();
    // The state is closed now, so the fixture must not keep a pointer to it. The loop below calls
    // frame and not luaFrame for the same reason, as luaFrame would run a script.
    L = nullptr;
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame();
    }
    EXPECT_FALSE(logged("never"));
}

TEST_F(ResServiceLua, DumpResListsTheSheets) {
    clearLog();
    ASSERT_EQ("", run("svc:dumpRes()"));
    EXPECT_TRUE(logged("******************dump resource***************"));
}

TEST_F(ResServiceLua, MountsAtOnceAndInTheBackground) {
    // The folder path ends in a slash, while the package path used further down doesn't.
    const std::string dir = tmp.pathWithSlash() + "mount/";
    tmp.write("mount/hello.txt", "hello from the 3D table");
    ASSERT_EQ("", run("done = nil\n"
                      "r1 = svc:addUiVFSDir('" + dir + "', true)\n"
                      "r2 = svc:asynAddZVNVFSDir('" + dir + "', true, function(a, b, c, d) done = {a, d} end)\n"
                      "r3 = svc:asynAddZVNVFSDir('" + tmp.path() + "/nothing.pak', true, function(a, b, c, d) bad = {a, d} end)\n"
                      "empty = select('#', svc:addUiVFSDir('', true))"));
    // The absent package is accepted too, so r3 is true; its failure comes only through the
    // callback, as 0 with a fourth argument of 1. An empty path is turned away at once with no
    // return values.
    EXPECT_EQ("true,true,true,0", eval("r1, r2, r3, empty"));
    ASSERT_TRUE(framesUntil("done ~= nil and bad ~= nil", 3000));
    EXPECT_EQ("1,0,0,1", eval("done[1], done[2], bad[1], bad[2]"));
    // The 2D table now serves the folder's files to file reads.
    ASSERT_EQ("", run("text = nil; svc:loadFileAsync('hello.txt', function(b) text = b end)"));
    ASSERT_TRUE(framesUntil("text ~= nil"));
    EXPECT_EQ("hello from the 3D table", eval("text"));
}

}  // namespace
