// The 2D engine's classes and the system's methods on them, driven by real scripts: actions
// and their targets, touch listeners and events, the file operations, the game scene and
// its cameras, the scheduler's script functions, the application's queries.
#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "support/UiBindingFixture.h"

namespace {

using zvtest::UiBindingTest;
using zvtest::withoutPosition;

// Drives the engine from Lua and checks it from both sides of the binding. A test hands a chunk to
// run, which gives an empty string on success and the error text otherwise, then reads state back
// with eval, whose results arrive as one comma-joined string. Chunks of a test share the Lua
// globals, so values needed later are assigned without local. Time passes only where a test calls
// frame, and log checks start from clearLog so that earlier lines cannot satisfy them.
class UiLayerClasses : public UiBindingTest {
protected:
    // The test framework builds a new fixture object for each test, so each gets a folder of its
    // own.
    testfiles::TempDir tmp{"zv_uilayer_classes"};
};

// The sequence runs on node, while the targeted action is added for node but scales other. This
// tells the target an action is added for from the one it acts on.
TEST_F(UiLayerClasses, ActionsMoveTheirTargetsAndCallBack) {
    ASSERT_EQ("", run(R"(
        node = keep(ui.Node:create())
        other = keep(ui.LayerColor:create())
        calls = {}
        local seq = ui.Sequence:create(ui.MoveTo:create(0.5, {x = 100, y = 50}),
                                       ui.CallFunc:create(function(t) calls[#calls + 1] = t end))
        local manager = ui.Director:getInstance():getActionManager()
        manager:addAction(seq, node, false)
        targeted = keep(ui.TargetedAction:create(other, ui.ScaleTo:create(0.25, 2)))
        manager:addAction(targeted, node, false)
    )"));
    // The forced target is the object given to TargetedAction, and the plain target is the one
    // given to addAction.
    EXPECT_EQ("ui.LayerColor", eval("tolua.type(targeted:getForcedTarget())"));
    EXPECT_EQ("ui.Node", eval("tolua.type(targeted:getTarget())"));
    // These frames have to add up to more than the 0.5 seconds of the move, because the callback
    // comes after it in the sequence.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ("100,50", eval("node:getPosition().x, node:getPosition().y"));
    EXPECT_EQ("2", eval("other:getScale()"));
    // One entry shows that the callback ran once and did not repeat in the frames left over. The
    // entry is the node itself, passed as the callback's argument.
    EXPECT_EQ("1,true", eval("#calls, calls[1] == node"));
    // A table of actions is a sequence too; a value that is no action makes nothing.
    EXPECT_EQ("ui.Sequence,0", eval("tolua.type(ui.Sequence:create({ui.DelayTime:create(1)})), "
                                    "select('#', ui.Sequence:create(ui.DelayTime:create(1), 5))"));
}

// The five-second delay keeps an action running on the layer, so pausing has a target to report.
// The returned table holds the same Lua object the script made, not a second wrapper, and can be
// handed back to resumeTargets as it is.
TEST_F(UiLayerClasses, PausedTargetsComeBackAsTheirClasses) {
    ASSERT_EQ("", run(R"(
        a = keep(ui.LayerColor:create())
        local manager = ui.Director:getInstance():getActionManager()
        manager:addAction(ui.DelayTime:create(5), a, false)
        paused = manager:pauseAllRunningActions()
    )"));
    EXPECT_EQ("1,ui.LayerColor,true", eval("#paused, tolua.type(paused[1]), paused[1] == a"));
    ASSERT_EQ("", run("ui.Director:getInstance():getActionManager():resumeTargets(paused)"));
}

// The began handler returns true to claim the touch, which a one-by-one listener needs before it
// hears the touch end. The ended handler returns nothing.
TEST_F(UiLayerClasses, TouchListenersHearScriptEvents) {
    ASSERT_EQ("", run(R"(
        heard = {}
        listener = ui.EventListenerTouchOneByOne:create()
        listener:registerScriptHandler(function(touch, event)
            heard[#heard + 1] = {'began', touch:getId(), touch:getLocation().x, tolua.type(event)}
            return true
        end, ui.EventListenerTouchOneByOne.EVENT_TOUCH_BEGAN)
        listener:registerScriptHandler(function(touch, event)
            heard[#heard + 1] = {'ended', touch:getId()}
        end, ui.EventListenerTouchOneByOne.EVENT_TOUCH_ENDED)
        dispatcher = ui.Director:getInstance():getEventDispatcher()
        dispatcher:addEventListenerWithFixedPriority(listener, -1)
        event = keep(ui.EventTouch:new())
        local touch = ui.Touch:new(); touch:setTouchInfo(3, 40, 60)
        event:pushTouch(touch)
    )"));
    // The event keeps the touch it was given past the pool's clear.
    frame();
    EXPECT_EQ("1,3", eval("#event:getTouches(), event:getTouches()[1]:getId()"));
    // The same event object is sent twice. Code 0 reaches the began handler and code 2 the ended
    // handler.
    ASSERT_EQ("", run("event:setEventCode(0); dispatcher:dispatchEvent(event)\n"
                      "event:setEventCode(2); dispatcher:dispatchEvent(event)"));
    // The values follow from setTouchInfo(3, 40, 60): id 3 and x 40. The event type is noted only
    // by the began handler, so the second entry is checked by its name alone.
    EXPECT_EQ("2,began,3,40,ui.EventTouch,ended", eval("#heard, heard[1][1], heard[1][2], heard[1][3], heard[1][4], heard[2][1]"));
    EXPECT_EQ("true", eval("dispatcher:getTouchTime() >= 0"));
    // 9 matches no handler kind of this listener, so the registration raises an error instead of
    // being ignored.
    EXPECT_EQ("ferror in function 'lua_uiLayer_EventListenerTouchOneByOne_registerScriptHandler'.",
              withoutPosition(run("listener:registerScriptHandler(print, 9)")));
}

// Covers the length argument of writeDataToFile against a string of six bytes: 100 is cut to 6, 3
// is taken as given, and -1 is refused. The folder path asks for two new levels at once, and the
// later write into it needs both.
TEST_F(UiLayerClasses, FileOperationsWriteWhatTheyAreGiven) {
    const std::string dir = tmp.path();
    ASSERT_EQ("", run("fu = ui.FileUtils:getInstance(); dir = '" + dir + R"('
        made = fu:createDirectory(dir .. '/a/b')
        w1 = fu:WriteBytesToFile('x\0y\0z', dir .. '/a/b/bytes.bin')
        w2 = fu:writeDataToFile('abcdef', 100, dir .. '/long.txt')
        w3 = fu:writeDataToFile('abcdef', 3, dir .. '/short.txt')
        w4 = fu:writeDataToFile('abcdef', -1, dir .. '/negative.txt')
        bytes = fu:readFile(dir .. '/a/b/bytes.bin', false, true)
        len = fu:getFileLength(dir .. '/long.txt', false)
        moved = fu:moveFile(dir .. '/short.txt', dir .. '/moved.txt')
        gone = fu:removeFile(dir .. '/moved.txt')
    )"));
    // Only the write with the negative length reports false.
    EXPECT_EQ("true,true,true,true,false", eval("made, w1, w2, w3, w4"));
    // The five bytes include two zeros, so the length must come from Lua's own string size and not
    // from a search for a terminator. The backslashes are doubled here because this is an ordinary
    // C++ literal, unlike the raw one above.
    EXPECT_EQ("5,true", eval("#bytes, bytes == 'x\\0y\\0z'"));
    EXPECT_EQ("6,true,true", eval("len, moved, gone"));
    testfiles::Bytes got;
    // Read from C++ rather than through the bindings, so a mistake shared by the script's write
    // and read would still show.
    ASSERT_TRUE(testfiles::readFileBytes(dir + "/long.txt", &got));
    EXPECT_EQ("abcdef", std::string(got.begin(), got.end()));  // never past the string
    EXPECT_FALSE(testfiles::readFileBytes(dir + "/negative.txt", &got));
    // The count lines name the counts of the original bindings.
    clearLog();
    // The result of run is dropped on purpose, since only the log line is checked here.
    run("fu:WriteBytesToFile('x')");
    EXPECT_TRUE(logged("WriteBytesToFile has wrong number of arguments: 1, was expecting 1 \n"));
    run("fu:writeDataToFile('x')");
    EXPECT_TRUE(logged("writeDataToFile has wrong number of arguments: 1, was expecting 2 \n"));
}

// The content does not become a direct child of the scene: it goes under a group node, found here
// by tag 5, the second argument of addToRenderGroup.
TEST_F(UiLayerClasses, GameSceneTakesContentThroughItsGroups) {
    ASSERT_EQ("", run(R"(
        scene = keep(ui.GameScene:create())
        layer = ui.LayerColor:create()
        scene:addToRenderGroup(layer, 5, 2)
        group = scene:getChildByTag(5)
    )"));
    EXPECT_EQ("ui.GameScene,ui.Node,true", eval("tolua.type(scene), tolua.type(group), layer:getParent() == group"));
    EXPECT_EQ("ui.Camera,ui.Camera,false", eval("tolua.type(scene:getCamera()), tolua.type(scene:getUICamera()), "
                                                "scene:getCamera() == scene:getUICamera()"));
    clearLog();
    // A plain addChild call does not fail, it only logs where to go instead. Too many arguments,
    // as below, do raise an error.
    EXPECT_EQ("", run("scene:addChild(ui.Node:create())"));
    EXPECT_TRUE(logged("UiGameScene::addChild is not avaliable, please call UiGameScene::addToRenderGroup"));
    EXPECT_EQ("ferror in function 'lua_ui2d_GameScene_addChild'.", withoutPosition(run("scene:addChild(layer, 1, 2, 3)")));
    EXPECT_TRUE(logged("addChild has wrong number of arguments: 4, was expecting 3 \n"));
    EXPECT_EQ("ferror in function 'lua_ui2d_GameScene_addToRenderGroup'.",
              withoutPosition(run("scene:addToRenderGroup(layer)")));
    EXPECT_EQ("", run("scene:addToRenderGroup(layer, 'x')"));  // does nothing
    // The hand-written cull mask: a count only logs.
    clearLog();
    EXPECT_EQ("", run("scene:setCullMask(1, 2)"));
    EXPECT_TRUE(logged("setCullMask has wrong number of arguments: 2, was expecting 1 \n"));
}

// A vector table must have all its components. With z left out, the setter is not applied at all,
// so x and y do not change to 5 and 6 either, and the call returns no values.
TEST_F(UiLayerClasses, CameraKeepsItsEyeWhenAVectorLacksAComponent) {
    ASSERT_EQ("", run("cam = keep(ui.Camera:new()); cam:setEye({x = 1, y = 2, z = 3})"));
    EXPECT_EQ("1,2,3", eval("cam:getEye().x, cam:getEye().y, cam:getEye().z"));
    EXPECT_EQ("0", eval("select('#', cam:setEye({x = 5, y = 6}))"));
    EXPECT_EQ("1,2,3", eval("cam:getEye().x, cam:getEye().y, cam:getEye().z"));
    // The eye is already at 1, 2, so setting the same pair must leave the camera clean. The next
    // chunk moves x to 1.5 to get a real change.
    ASSERT_EQ("", run("cam:setDirty(false); cam:setEyeXY(1, 2)"));
    EXPECT_EQ("false", eval("cam:isDirty()"));
    ASSERT_EQ("", run("cam:setEyeXY(1.5, 2); cam:setUpdateFlag(true); cam:setScale(2)"));
    EXPECT_EQ("true,true,2", eval("cam:isDirty(), cam:getUpdateFlag(), cam:getScale()"));
}

// The step is passed to frame explicitly, so the count does not rest on the fixture's default.
// Three steps of 1/60 make one interval of 0.05, and twelve make four calls.
TEST_F(UiLayerClasses, SchedulerCallsScriptFunctionsUntilUnscheduled) {
    ASSERT_EQ("", run(R"(
        ticks = 0
        scheduler = ui.Director:getInstance():getScheduler()
        id = scheduler:scheduleScriptFunc(function(dt) ticks = ticks + 1 end, 0.05, false)
    )"));
    for (int i = 0; i < 12; ++i) frame(1.0f / 60.0f);  // 0.2 s: every third frame
    EXPECT_EQ("4", eval("ticks"));
    ASSERT_EQ("", run("scheduler:unscheduleScriptEntry(id)"));
    // The same twelve frames would bring the count to 8 if the entry were still scheduled.
    for (int i = 0; i < 12; ++i) frame(1.0f / 60.0f);
    EXPECT_EQ("4", eval("ticks"));
}

TEST_F(UiLayerClasses, ApplicationAnswersItsQueries) {
    // The player's application is not running here: getInstance gives nil without one.
    EXPECT_EQ("nil", eval("ui.Application:getInstance()"));
    // Called with a dot, so 5 stands where the class should be and the call is refused.
    EXPECT_EQ("ferror in function 'lua_uiLayer_Application_getDeviceID'.",
              withoutPosition(run("ui.Application.getNetworkType(5)")));
}

TEST_F(UiLayerClasses, DirectorCarriesTheSystemFields) {
    ASSERT_EQ("", run(R"(
        d = ui.Director:getInstance()
        d:setLastTouchPoint({x = 12, y = 34})
        d:setUi2tbx(1, 2, 3)
        d:getEventDispatcher():setTouchTime(2.5)
    )"));
    // 2.5 has an exact binary form, so it reads back as the same text even through single
    // precision.
    EXPECT_EQ("12,34,2.5", eval("d:getLastTouchPoint().x, d:getLastTouchPoint().y, "
                                "d:getEventDispatcher():getTouchTime()"));
    // The clock's value differs from run to run, so only its type is compared.
    EXPECT_EQ("number,0", eval("type(d:getEngTime()), d:getDrawnBatches()"));
    EXPECT_EQ("1024,640,1", eval("d:getOpenGLView():getFrameSize().width, d:getOpenGLView():getFrameSize().height, "
                                 "d:getOpenGLView():getResolutionScale()"));
}

}  // namespace
