// Scripts that misuse the engine through the player, as a game's bug or a hostile script
// would: references given back that the script never took, nodes added under themselves, a
// clipping node's stencil leading back to it, the `tolua` table's casts and ownership on
// engine objects. Each ends in a Lua error that names the binding, or a log line, and the
// process lives on to the end of the game (under the sanitizer build nothing is freed twice
// or read after its free).
#include <gtest/gtest.h>

#include <string>

#include "support/PlayerRun.h"
#include "support/TestFiles.h"

namespace {

struct Case {
    const char* name;
    const char* first;  // run in main
    const char* later;  // run in the second game frame ("" for nothing)
    const char* error;  // on standard error, the Lua error of a failed call ("" for none)
    const char* logged;  // in the output ("" for nothing asked)
};

// main runs `first`; the second Update runs `later`; the fourth one says the game lives on.
std::string mainLua(const Case& c) {
    return std::string("function main()\n") + c.first +
           "\nend\n"
           "local frames = 0\n"
           "function Update()\n"
           "  frames = frames + 1\n"
           "  if frames == 2 then\n" +
           c.later +
           "\n  end\n"
           "  if frames == 4 then log('the game lives on') end\n"
           "end\n";
}

const Case kCases[] = {
    // Giving back references: only what the script took with retain.
    {"release of a node the script never retained", "ui.Node:create():release()", "",
     "release without a matching retain in function 'lua_uiLayer_Ref_release'", ""},
    {"autorelease of the running scene", "ui.Director:getInstance():runWithScene(ui.Scene:create())",
     "ui.Director:getInstance():getRunningScene():autorelease()",
     "release without a matching retain in function 'lua_uiLayer_Ref_autorelease'", ""},
    {"a second release of a retained action target",
     "target = ui.Node:create(); target:retain()\n"
     "action = ui.TargetedAction:create(target, ui.DelayTime:create(1)); action:retain()\n"
     "target:release(); target:release()",
     "action:release()", "release without a matching retain in function 'lua_uiLayer_Ref_release'", ""},
    {"retains given back by release and autorelease",
     "n = ui.Node:create(); n:retain(); n:retain(); n:release(); n:autorelease()\n"
     "log('references', n:getReferenceCount())",
     "", "", "references\t2"},
    // Cycles in the scene graph.
    {"the running scene added under a node inside it",
     "scene = ui.Scene:create(); ui.Director:getInstance():runWithScene(scene)\n"
     "inner = ui.Node:create(); scene:addChild(inner); label = ui.Node:create(); inner:addChild(label)",
     "label:addChild(scene); log('children', label:getChildrenCount())", "",
     "child is this node or one of its ancestors. It can't be added"},
    {"a parent added under its child off the scene",
     "a = ui.Node:create(); b = ui.Node:create(); a:addChild(b); b:addChild(a)\n"
     "log('children', b:getChildrenCount())",
     "", "", "children\t0"},
    {"a node added under itself", "n = ui.Node:create(); n:addChild(n)", "", "",
     "child is this node or one of its ancestors. It can't be added"},
    {"a game scene into its own render group",
     "g = ui.GameScene:create(); ui.Director:getInstance():runWithScene(g); g:addToRenderGroup(g, 100, 0)", "", "",
     "child is this node or one of its ancestors. It can't be added"},
    {"a clipping node's stencil that is its scene, or comes to hold it",
     "s = ui.Scene:create(); ui.Director:getInstance():runWithScene(s)\n"
     "c = ui.ClippingNode:create(); s:addChild(c); c:setStencil(s)\n"
     "n = ui.Node:create(); c:setStencil(n); n:addChild(s)",
     "s:removeFromParent()", "", "holds the node itself; its walks stop there"},
    // The tolua table.
    {"a cast to a class nobody registered", "tolua.cast(ui.Node:create(), 'NoSuchClass')", "",
     "Invalid argument #2 to cast: 'NoSuchClass' is not a registered class.", ""},
    {"a cast to a number", "tolua.cast(ui.Node:create(), 5)", "",
     "Invalid argument #2 to cast: the name of a registered class expected.", ""},
    {"inherit of nil", "tolua.inherit(nil)", "", "Invalid argument #1 to inherit: table expected.", ""},
    {"ownership of a node", "tolua.takeownership(ui.Node:create())", "",
     "Invalid argument #1 to takeownership: the ui.Node object belongs to the engine.", ""},
    {"ownership of the director", "tolua.takeownership(ui.Director:getInstance())", "",
     "Invalid argument #1 to takeownership: the ui.Director object belongs to the engine.", ""},
    {"ownership of the scheduler", "tolua.takeownership(ui.Director:getInstance():getScheduler())", "",
     "Invalid argument #1 to takeownership: the ui.Scheduler object belongs to the engine.", ""},
    {"ownership of a game object", "tolua.takeownership(GameObject.New('x'))", "",
     "Invalid argument #1 to takeownership: the ZVNEngine.GameObject object belongs to the engine.", ""},
    {"what the tolua table still does",
     "local n = tolua.cast(ui.Node:create(), 'ui.Node')\n"
     "log('kept', tolua.type(n), tolua.takeownership(ui.Data:new()), tolua.takeownership({}))\n"
     "local t = {}; tolua.inherit(t, n); log('inherited', rawequal(t['.c_instance'], n))",
     "", "", "kept\tui.Node\tfalse\tfalse"},
};

TEST(HostileScripts, EndInALuaErrorOrALogLineAndTheGameLivesOn) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        testfiles::TempDir tmp("zv_hostile");
        const std::string game = playertest::writeGame(tmp / "game", mainLua(c));
        const playertest::PlayerRun run = playertest::runPlayer(tmp / "data", "--frames 8 --gfx record " + game);
        const std::string& out = run.out;
        const std::string& err = run.err;
        // A call that raised makes the exit status 1; anything else (a signal, a sanitizer's
        // report) is a crash.
        EXPECT_EQ(*c.error ? 1 : 0, run.status) << out << err;
        EXPECT_EQ(std::string::npos, err.find("Sanitizer")) << err;
        EXPECT_EQ(std::string::npos, err.find("runtime error")) << err;
        EXPECT_NE(std::string::npos, out.find("the game lives on")) << out << err;
        EXPECT_NE(std::string::npos, out.find(" render calls, 8 game frames, ")) << out << err;
        if (*c.error) {
            EXPECT_NE(std::string::npos, err.find(c.error)) << err;
        }
        if (*c.logged) {
            EXPECT_NE(std::string::npos, (out + err).find(c.logged)) << out << err;
        }
    }
}

}  // namespace
