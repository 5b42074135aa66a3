// What scripts may give back of the 2D engine's reference-counted objects: the references they
// took with retain, by release or autorelease, and nothing of the engine's own (the pool's,
// a parent's).
#include <gtest/gtest.h>

#include <string>

#include "bindings/common/ScriptRetains.h"
#include "platform/engine2d/nodes/Node.h"
#include "support/UiBindingFixture.h"

namespace {

using zvtest::UiBindingTest;

const char* const kUnmatched = "release without a matching retain in function 'lua_uiLayer_Ref_";

class ScriptRetains : public UiBindingTest {};

TEST_F(ScriptRetains, ScriptsGiveBackWhatTheyTookAndNoMore) {
    ASSERT_EQ("", run("n = ui.Node:create(); n:retain(); n:retain()"));
    EXPECT_EQ("3", eval("n:getReferenceCount()"));  // the pool's and the script's two
    ASSERT_EQ("", run("n:release()"));
    EXPECT_EQ("true", eval("rawequal(n:autorelease(), n)"));
    EXPECT_EQ("2", eval("n:getReferenceCount()"));  // the pool gives both back at its clear
    const std::string third = run("n:release()");
    EXPECT_NE(std::string::npos, third.find(std::string(kUnmatched) + "release'")) << third;
    const std::string autorelease = run("n:autorelease()");
    EXPECT_NE(std::string::npos, autorelease.find(std::string(kUnmatched) + "autorelease'")) << autorelease;
    EXPECT_EQ("2", eval("n:getReferenceCount()"));
    frame();
    // Both pool entries were given back: the node is gone and its proxy with it.
    EXPECT_NE(std::string::npos, run("n:getReferenceCount()").find("invalid 'cobj'"));
}

TEST_F(ScriptRetains, TheEnginesReferencesStayTheEngines) {
    ASSERT_EQ("", run("parent = keep(ui.Node:create()); child = ui.Node:create(); parent:addChild(child)"));
    EXPECT_NE(std::string::npos, run("child:release()").find(std::string(kUnmatched) + "release'"));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ("1,1", eval("child:getReferenceCount(), parent:getChildrenCount()"));
    // A retain the script took and gave back leaves the parent's reference alone.
    ASSERT_EQ("", run("child:retain(); child:release()"));
    frame();
    EXPECT_EQ("1", eval("child:getReferenceCount()"));
}

// A reference taken through one proxy of the object is not the next one's: an object pushed
// anew (by a later Lua state, which gives it another proxy id) starts with nothing held.
TEST_F(ScriptRetains, TheCountBelongsToTheObjectsProxy) {
    e2d::Node* node = e2d::Node::create();
    node->retain();
    node->m_luaID = 41;
    zvb::ScriptRetains::retain(node);
    EXPECT_EQ(1u, zvb::ScriptRetains::held(node));
    node->m_luaID = 42;
    EXPECT_EQ(0u, zvb::ScriptRetains::held(node));
    EXPECT_FALSE(zvb::ScriptRetains::release(node));
    EXPECT_FALSE(zvb::ScriptRetains::autorelease(node));
    EXPECT_EQ(3u, node->getReferenceCount());
    zvb::ScriptRetains::retain(node);
    EXPECT_TRUE(zvb::ScriptRetains::release(node));
    node->m_luaID = 0;
    node->release();
    node->release();  // the one the stale count stood for
}

}  // namespace
