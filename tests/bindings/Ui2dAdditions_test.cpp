// The system's 2D classes and its classes among the 2D engine's, from real scripts: UI
// sprites and sprite animations on a zsprite sheet, art-font labels, the shake, clipping
// nodes, labels, the image picker's texts, and nodes arriving as the class of their kind.
#include <gtest/gtest.h>

#include <string>

#include <tolua++.h>

#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/nodes/ClippingNode.h"
#include "ui2d/artfont/LabelArtFont.h"
#include "ui2d/sprite/SpriteUI.h"
#include "support/TestFiles.h"
#include "support/UiBindingFixture.h"

namespace {

using zvtest::UiBindingTest;
using zvtest::withoutPosition;

// The sample game's sheet: animation "hero" (four 64 x 64 frames) first, then "num_0" ...
// "num_9" (16 x 24 each).
const std::string kSheet = std::string(ZV_SOURCE_DIR) + "/samples/demo/sheets/demo.zsprite";

// Runs Lua chunks against the bound 2D classes and checks their results, the class names their
// objects carry, and the exact error and log texts of wrong calls. Sheets load over several
// frames, so a test starts a load, pumps frames until a script condition holds, and only then
// reads sizes or callbacks. Values pass from one chunk to the next through Lua globals, starting
// with the sheet path set before each test. Log checks clear the log first, so that a match can
// only come from the call under test.
class Ui2dAdditions : public UiBindingTest {
protected:
    // The base has to be set up first, since run needs its Lua state. The path is pasted into a
    // single-quoted Lua string, so it must hold no quote or backslash.
    void SetUp() override {
        UiBindingTest::SetUp();
        ASSERT_EQ("", run("sheet = '" + kSheet + "'"));
    }
    // The condition is evaluated again as frames go by and must give the single value true; a
    // merely truthy result such as a number does not end the wait.
    bool framesUntil(const std::string& condition) {
        return frameUntil([&] { return eval(condition) == "true"; });
    }
};

TEST_F(Ui2dAdditions, CreateWithFileCallsItsFunctionOnceTheFrameIsThere) {
    ASSERT_EQ("", run(R"(
        calls = {}
        sprite = keep(ui.SpriteUI:createWithFile(sheet, 'hero', function(s, ok) calls[#calls + 1] = {s, ok} end))
    )"));
    EXPECT_EQ("ui.SpriteUI", eval("tolua.type(sprite)"));
    ASSERT_TRUE(framesUntil("#calls > 0"));
    // Twenty further frames give a second callback the chance to show up; #calls must still be 1
    // after them.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ("1,true,true", eval("#calls, calls[1][1] == sprite, calls[1][2]"));
    EXPECT_EQ("64,64", eval("sprite:getContentSize().width, sprite:getContentSize().height"));
    // The arities: a number is no function, four arguments are one too many.
    EXPECT_EQ("ferror in function 'lua_ui2d_SpriteUI_createWithFile'.",
              withoutPosition(run("ui.SpriteUI:createWithFile(sheet, 'hero', 5)")));
    clearLog();
    EXPECT_EQ("ferror in function 'lua_ui2d_SpriteUI_createWithFile'.",
              withoutPosition(run("ui.SpriteUI:createWithFile(sheet, 'hero', print, 1)")));
    // The count in the message leaves out the class passed by the colon call: sheet, 'hero', print
    // and 1 make 4.
    EXPECT_TRUE(logged("lua_ui2d_SpriteUI_createWithFile has wrong number of arguments: 4, was expecting 2\n "));
    // No arguments and two arguments are accepted as well, so the 2 in the message is not the only
    // valid count.
    EXPECT_EQ("ui.SpriteUI,ui.SpriteUI", eval("tolua.type(ui.SpriteUI:createWithFile()), "
                                              "tolua.type(ui.SpriteUI:createWithFile(sheet, 'num_3'))"));
}

// The sheet is read twice, natively for the expected size and by Lua for the data, so that a
// string cut short on the way shows up as a different length.
TEST_F(Ui2dAdditions, CreateWithDataTakesEveryByteOfAString) {
    testfiles::Bytes bytes;
    ASSERT_TRUE(testfiles::readFileBytes(kSheet, &bytes));
    ASSERT_EQ("", run("local f = io.open(sheet, 'rb'); data = f:read('*a'); f:close()\n"
                      "sprite = keep(ui.SpriteUI:createWithData(data, 'memory.zsprite'))"));
    // The doubled backslash reaches Lua as '\0', and the true makes it a plain search. The data
    // must contain a zero byte, or the test would not show that the string is passed on by length.
    EXPECT_EQ(std::to_string(bytes.size()) + ",true", eval("#data, data:find('\\0', 1, true) ~= nil"));
    ASSERT_TRUE(framesUntil("sprite:getContentSize().width > 0"));
    EXPECT_EQ("64,64", eval("sprite:getContentSize().width, sprite:getContentSize().height"));
    // Data of the wrong type returns no values and raises nothing, whereas a wrong argument count,
    // checked next, raises and logs.
    EXPECT_EQ("0", eval("select('#', ui.SpriteUI:createWithData(5, 'x'))"));
    clearLog();
    EXPECT_EQ("ferror in function 'lua_engine_SpriteUI_createWithData'.",
              withoutPosition(run("ui.SpriteUI:createWithData(data)")));
    EXPECT_TRUE(logged("createWithData has wrong number of arguments: 1, was expecting 2\n "));
}

// The clone is taken after the action has been added to its sprite, and must be a separate object
// that keeps both the class and the animation name. reverse gives nil.
TEST_F(Ui2dAdditions, SpriteAnimationsPlayAndCloneAsTheirClass) {
    ASSERT_EQ("", run(R"(
        sprite = keep(ui.SpriteUI:createWithFile(sheet, 'hero'))
        animate = keep(ui.ResSpriteAnimate:create(sheet, 'hero'))
        loaded = 0
        animate:setLoadNotify(function() loaded = loaded + 1 end)
        ui.Director:getInstance():getActionManager():addAction(animate, sprite, false)
        copy = animate:clone()
    )"));
    EXPECT_EQ("ui.ResSpriteAnimate,hero,hero,nil",
              eval("tolua.type(copy), copy:getAnimName(), animate:getAnimName(), animate:reverse()"));
    EXPECT_EQ("true", eval("copy ~= animate"));
    ASSERT_TRUE(framesUntil("loaded > 0"));
    EXPECT_EQ(kSheet, eval("animate:getResName()"));
    // The hand-written end handler: a function's handle, 0 for anything else; a count only logs.
    ASSERT_EQ("", run("animate:setAnimEndFuncId(function() end)"));
    EXPECT_EQ("true", eval("animate:getAnimEndFuncId() > 0"));
    ASSERT_EQ("", run("animate:setAnimEndFuncId(5)"));
    // The 5 does not leave the earlier function in place: the stored handle drops from a positive
    // number to 0.
    EXPECT_EQ("0", eval("animate:getAnimEndFuncId()"));
    clearLog();
    EXPECT_EQ("", run("animate:setAnimEndFuncId(print, print)"));
    EXPECT_TRUE(logged("setAnimEndFuncId has wrong number of arguments: 2, was expecting 1 \n"));
    // Called with a dot, so the plain node lands in the self slot and is reported as argument #1.
    EXPECT_EQ("error in function 'lua_engine_ResSpriteAnimate_setLoadNotify'.\n     argument #1 is 'ui.Node'; "
              "'ui.ResSpriteAnimate' expected.\n",
              withoutPosition(run("ui.ResSpriteAnimate.setLoadNotify(ui.Node:create(), print)")));
    // "ui.ResObj" is a type, so the setResource members check their argument.
    EXPECT_EQ("0", eval("select('#', animate:setResource(ui.Node:create()))"));
}

TEST_F(Ui2dAdditions, ArtFontLabelsLayOutTheirDigits) {
    // The prefix matches the sheet's digit animations, num_0 to num_9. The opacity is deliberately
    // above 255: it is kept in one byte, so 300 reads back as 300 - 256 = 44.
    ASSERT_EQ("", run(R"(
        score = keep(ui.LabelArtFont:createWithSpriteFile(sheet))
        score:setFontPrefix('num_')
        score:setContentString('305')
        score:setHorzSpace(2)
        score:setOpacity(300)
    )"));
    // No frame is run between the setters and this read, and the quad count is still 0; the other
    // values are readable at once.
    EXPECT_EQ("num_,305,2,44,0", eval("score:getFontPrefix(), score:getContentString(), score:getHorzSpace(), "
                                      "score:getOpacity(), score:getQuadCount()"));
    EXPECT_EQ(kSheet, eval("score:getResName()"));
    // The 2D engine's registration gave initWithSpriteFile; the later one kept it.
    EXPECT_EQ("function", eval("type(ui.LabelArtFont.initWithSpriteFile)"));
    ASSERT_EQ("", run("score:initWithSpriteFile('other.zsprite')"));
    EXPECT_EQ("other.zsprite", eval("score:getResName()"));
}

TEST_F(Ui2dAdditions, ShakeTakesTwoOrThreeArguments) {
    EXPECT_EQ("ui.Shake,ui.Shake", eval("tolua.type(ui.Shake:create(0.5, 4)), tolua.type(ui.Shake:create(0.5, 4, 2))"));
    clearLog();
    EXPECT_EQ("ferror in function 'lua_uiLayer_Shake_create'.", withoutPosition(run("ui.Shake:create(0.5)")));
    EXPECT_TRUE(logged("create has wrong number of arguments: 1, was expecting 2\n "));
    EXPECT_EQ("ferror in function 'lua_uiLayer_Shake_create'.", withoutPosition(run("ui.Shake:create(0.5, 1, 2, 3)")));
    // It shakes its target and puts it back.
    ASSERT_EQ("", run(R"(
        node = keep(ui.Node:create()); node:setPosition(100, 200)
        ui.Director:getInstance():getActionManager():addAction(ui.Shake:create(0.1, 5, 3), node, false)
    )"));
    // The frames have to outlast the 0.1 second shake, which takes at least 0.005 seconds each.
    // With fewer, the node could be read while it is still displaced from 100, 200.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ("100,200", eval("node:getPositionX(), node:getPositionY()"));
}

TEST_F(Ui2dAdditions, GettersGiveTheClassOfEachNodesKind) {
    // The last argument of addChild is the tag, numbered 1 to 6 in the order of the expected class
    // names below.
    ASSERT_EQ("", run(R"(
        parent = keep(ui.Node:create())
        clip = ui.ClippingNode:create(ui.LayerColor:create())
        parent:addChild(clip, 0, 1)
        parent:addChild(ui.SpriteUI:create(), 0, 2)
        parent:addChild(ui.LabelArtFont:create(), 0, 3)
        parent:addChild(ui.Label:create(), 0, 4)
        parent:addChild(ui.Sprite:create(), 0, 5)
        parent:addChild(ui.DrawNode:create(), 0, 6)
    )"));
    // A draw node's kind is the plain node's, but its proxy already has its own class.
    EXPECT_EQ("ui.ClippingNode,ui.SpriteUI,ui.LabelArtFont,ui.Label,ui.Sprite,ui.DrawNode",
              eval("tolua.type(parent:getChildByTag(1)), tolua.type(parent:getChildByTag(2)), "
                   "tolua.type(parent:getChildByTag(3)), tolua.type(parent:getChildByTag(4)), "
                   "tolua.type(parent:getChildByTag(5)), tolua.type(parent:getChildByTag(6))"));
    // The stencil was handed to create and is no child of the clipping node, so it is reached
    // through its own getter.
    EXPECT_EQ("ui.LayerColor", eval("tolua.type(parent:getChildByTag(1):getStencil())"));
}

// Nodes made natively, never pushed before: the getter's push takes their kind's class.
TEST_F(Ui2dAdditions, NativeNodesArriveByTheirKindOnTheirFirstPush) {
    // Only the parent is made by the script, which gives the native code a node that Lua can
    // already reach by name.
    ASSERT_EQ("", run("parent = keep(ui.Node:create())"));
    lua_getglobal(L, "parent");
    // tolua hands back a void pointer, so it is cast to Ref first and then down to Node; going
    // straight to Node would skip any pointer adjustment between the two classes.
    auto* parent = static_cast<e2d::Node*>(static_cast<e2d::Ref*>(tolua_tousertype(L, -1, nullptr)));
    // Restores the stack for the evals that follow; the global still holds the parent.
    lua_pop(L, 1);
    ASSERT_NE(parent, nullptr);
    parent->addChild(LabelArtFont::create(), 0, 1);
    parent->addChild(SpriteUI::create(), 0, 2);
    parent->addChild(e2d::ClippingNode::create(), 0, 3);
    EXPECT_EQ("ui.LabelArtFont,ui.SpriteUI,ui.ClippingNode",
              eval("tolua.type(parent:getChildByTag(1)), tolua.type(parent:getChildByTag(2)), "
                   "tolua.type(parent:getChildByTag(3))"));
    // Lua lists start at 1, so entry 2 is the second child added, the one with tag 2. Both getters
    // must give values that compare equal.
    EXPECT_EQ("true", eval("parent:getChildren()[2] == parent:getChildByTag(2)"));
}

TEST_F(Ui2dAdditions, LabelsCarryTheSystemsFields) {
    ASSERT_EQ("", run(R"(
        label = keep(ui.Label:createWithSystemFont('abc', 'Arial', 20))
        label:enableOutline({r = 10, g = 20, b = 30, a = 255}, 3)
        label:setGradientTopColor({r = 1, g = 2, b = 3, a = 4})
        label:setUnderLineEnable(true)
    )"));
    EXPECT_EQ("3,1,2,3,4,true", eval("label:getOutlineSize(), label:getGradientTopColor().r, "
                                     "label:getGradientTopColor().g, label:getGradientTopColor().b, "
                                     "label:getGradientTopColor().a, label:getUnderLineEnable()"));
    // The outline was enabled above, so this also shows that setEffect(0) brings the effect type
    // back to 0.
    ASSERT_EQ("", run("label:setEffect(0)"));
    EXPECT_EQ("0", eval("label:getLabelEffectType()"));
    EXPECT_EQ("0", eval("label:getFitText('abc', 1, '', 20)"));  // a width below 2 fits nothing
    // The draft text is stored beside the placeholder and must not replace it.
    ASSERT_EQ("", run("field = keep(ui.TextFieldTTF:textFieldWithPlaceHolder('name', 'Arial', 20)); "
                      "field:setTmpText('draft')"));
    EXPECT_EQ("draft,name", eval("field:getTmpText(), field:getPlaceHolder()"));
}

TEST_F(Ui2dAdditions, TheImagePickerRaisesItsOwnTexts) {
    EXPECT_EQ("ImagePicker", eval("tolua.type(ImagePicker:getInstance())"));
    // Pairs a chunk with its full error text. With a dot call the 5 takes the place of self and is
    // argument #1; with a colon call the picker is #1, so the bad listener is #2.
    struct Case {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"ImagePicker:getInstance():openPhoto(1)", "ImagePicker:openPhoto has wrong number of arguments: 1, was expecting 0 \n"},
        {"ImagePicker.openPhoto(5)",
         "error in function 'lua_uiLayer_ImagePicker_openPhoto'.\n     argument #1 is 'number'; 'ImagePicker' expected.\n"},
        {"ImagePicker:getInstance():setListener(5)",
         "error in function 'lua_uiLayer_ImagePicker_setListener'.\n     argument #2 is 'number'; 'function' expected.\n"},
        {"ImagePicker:getInstance():upload({}, 'x')", "invalid arguments in function 'lua_uiLayer_ImagePicker_upload'"},
        {"ImagePicker:getInstance():save('x', {})", "invalid arguments in function 'lua_uiLayer_ImagePicker_save'"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error, withoutPosition(run(c.chunk))) << c.chunk;
    // setListener gives its function back; a replaced listener's handle is released.
    ASSERT_EQ("", run(R"(
        local function handles()
            local n = 0
            for _ in pairs(debug.getregistry().toluafix_refid_function_mapping) do n = n + 1 end
            return n
        end
        before = handles()
        f = function() end
        same = ImagePicker:getInstance():setListener(f) == f
        ImagePicker:getInstance():setListener(function() end)
        after = handles()
        ImagePicker:getInstance():removeListener()
        removed = handles()
        self = ImagePicker:getInstance():openCamera() == ImagePicker:getInstance()
        ImagePicker:destoryInstance()
    )"));
    EXPECT_EQ("true,1,0,true", eval("same, after - before, removed - before, self"));
}

TEST_F(Ui2dAdditions, TheMusicFadeIsReachable) {
    // 0.25 has an exact binary form, so it reads back as the same text whether it is held as a
    // float or a double.
    ASSERT_EQ("", run("audio = ui.SimpleAudioEngine:getInstance(); audio:setFadeInterval(0.25)"));
    EXPECT_EQ("0.25", eval("audio:getFadeInterval()"));
    clearLog();
    EXPECT_EQ("ferror in function 'lua_uiLayer_SimpleAudioEngine_playBackgroundMusic'.",
              withoutPosition(run("audio:playBackgroundMusic()")));
    EXPECT_TRUE(logged("playBackgroundMusic has wrong number of arguments: 0, was expecting 1 \n"));
    // Checks only that the calls raise nothing, with the optional second argument given; no result
    // of the playback or the fade is read.
    EXPECT_EQ("", run("audio:playBackgroundMusic('music/theme.ogg', true); audio:update(0.016); audio:updateFade()"));
}

}  // namespace
