// Resource users and the UI sprite: when the handler runs and with what, cancelled bindings,
// callbacks waiting for the first picture, frame changes on a bound sprite, the anchor point,
// pictures from memory, failures, and bindings made again from inside a notice.
#include "ui2d/sprite/SpriteUI.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include "platform/engine2d/base/Data.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "script/registry/ToluaFix.h"
#include "script/state/LuaStackSetup.h"
#include "support/ZspriteFixture.h"

namespace {

using zspritefile::Animation1;
using zspritefile::Rgba;
using zvtest::RecordingUser;

// Builds one 64x32 image and two one-frame animations. The variant sets the red value and the
// frame width: variant 1 gives red 40 and frames of 9x8. Above 6 the red no longer fits its byte
// and wraps.
zspritefile::Bytes sheetBytes(int variant) {
    zspritefile::Sheet1 s;
    s.images.push_back({zspritefile::tgaFilled(64, 32, Rgba{uint8_t(variant * 40), 60, 70, 255}), {}});
    // The two animations differ in nothing but name and fx, so any difference between their
    // texture rects comes from fx. That lets a test tell which frame a sprite shows.
    auto anim = [variant](const char* name, float fx) {
        Animation1 a;
        a.name = name;
        a.frames.resize(1);
        a.frames[0].fx = fx;
        a.frames[0].width = static_cast<int16_t>(8 + variant);
        a.frames[0].height = 8;
        return a;
    };
    s.animations = {anim("stand", 0.0f), anim("jump", 0.5f)};
    return zspritefile::writeFormat1(s);
}

class SpriteUITest : public zvtest::ZspriteFixture {
protected:
    void SetUp() override {
        zvtest::ZspriteFixture::SetUp();
        installLuaStackHooks();
        L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
        // The handlers write tolua.type(s), so the type name must be registered in this state
        // before one of them runs.
        tolua_usertype(L, "ui.SpriteUI");
        RecordingUser user;
        ready = present("ready.zsprite", sheetBytes(1), &user);
        ASSERT_EQ(kResStateReady, ready->GetLoadState());
        // This reference is the test's own. It is the 1 that the reference counts below start
        // from, and TearDown gives it back.
        ready->retain();
    }
    // Order matters here: clearing the pool lets autoreleased sprites go while the resource
    // manager and the Lua state they may still use exist. The script engine goes last for the same
    // reason.
    void TearDown() override {
        ready->release();
        e2d::AutoreleasePool::getInstance()->clear();
        zvtest::ZspriteFixture::TearDown();
        e2d::ScriptEngine::destroyInstance();
    }

    // A handler that writes its calls ("<type>:<ok>,") into the global `name`.
    int handler(const std::string& name) {
        // For the name "calls" this gives: calls = '' return function(s, ok) calls = calls ..
        // tolua.type(s) .. ':' .. tostring(ok) .. ',' end. The global is thus an empty string
        // until the first call, and two calls leave two entries, so a repeated call shows up.
        const std::string chunk = name + " = '' return function(s, ok) " + name + " = " + name +
                                  " .. tolua.type(s) .. ':' .. tostring(ok) .. ',' end";
        EXPECT_EQ(0, luaL_dostring(L, chunk.c_str())) << lua_tostring(L, -1);
        // The chunk leaves its function on top of the stack, where it gets a reference id.
        // Clearing the stack afterwards leaves that reference as what keeps the function alive,
        // which handleAlive() relies on.
        const int h = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_settop(L, 0);
        return h;
    }
    // The text is copied before the pop, because Lua may collect the string once it is off the
    // stack. An unset global reads as "nil", which differs from the empty string of a handler that
    // was never called.
    std::string global(const std::string& name) {
        lua_getglobal(L, name.c_str());
        std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        return out;
    }
    // The lookup pushes either the function or a value that is no function. One pop balances the
    // stack in both cases.
    bool handleAlive(int h) {
        toluafix_get_function_by_refid(L, h);
        const bool alive = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return alive;
    }
    // The sheet must be known to the manager under this name, since the result of the lookup is
    // used without a null check.
    const e2d::SpriteFramePod* frameOf(const char* sheet, const char* name) {
        return static_cast<UiResZsprite*>(manager->GetByName(sheet))->getFrame(name);
    }

    lua_State* L = nullptr;
    UiResZsprite* ready = nullptr;
};

// SetUp has already loaded the sheet, so the binding completes inside the create call. No request
// id stays behind, and the handler's reference is dropped after its single call.
TEST_F(SpriteUITest, ALoadedSheetIsShownAndTheHandlerCalledBeforeTheCreateReturns) {
    const int h = handler("calls");
    SpriteUI* s = SpriteUI::createWithResZSpriteLoader("ready.zsprite", "jump", h);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(18, s->getGUIType());
    EXPECT_EQ("ui.SpriteUI:true,", global("calls"));
    EXPECT_EQ(frameOf("ready.zsprite", "jump")->rect, s->getTextureRect());
    EXPECT_EQ(ready->GetTextures()[0], s->getTexture());
    EXPECT_EQ(0u, s->getLoadRequestId());
    EXPECT_EQ(0, s->getLuaHandler());
    EXPECT_FALSE(handleAlive(h));
    EXPECT_EQ("ready.zsprite", s->getResName());
    EXPECT_EQ(2, ready->getReferenceCount());  // the test's and the sprite's

    // An empty resource name counts as a failure answered at once: the handler gets false, and the
    // sprite has neither texture nor resource name.
    const int empty = handler("empty");
    SpriteUI* none = SpriteUI::createWithResZSpriteLoader("", "jump", empty);
    EXPECT_EQ("ui.SpriteUI:false,", global("empty"));
    EXPECT_EQ(nullptr, none->getTexture());
    EXPECT_EQ("", none->getResName());
    step();
    EXPECT_EQ("ui.SpriteUI:false,", global("empty"));  // once
}

// Both sheets exist as files and have not been loaded, so the first binding is still waiting when
// the second replaces it.
TEST_F(SpriteUITest, ASecondBindingCancelsTheFirstAndItsHandlerGoesUncalled) {
    file("first.zsprite", sheetBytes(2));
    file("second.zsprite", sheetBytes(3));
    SpriteUI* s = SpriteUI::create();
    s->retain();  // through the frames the test steps
    const int h1 = handler("first");
    s->initWithResZspriteLoader("first.zsprite", "stand", h1);
    EXPECT_NE(0u, s->getLoadRequestId());
    ResObj* first = s->getResource();
    ASSERT_NE(nullptr, first);
    s->setResZsprite("second.zsprite", "stand");
    EXPECT_FALSE(handleAlive(h1));
    // The pointer is read before the next frame is stepped. Afterwards the object is gone, so the
    // later check asks the manager by name.
    EXPECT_EQ(0u, first->GetLoadedListnerCount());
    ResObj* second = manager->GetByName("second.zsprite");
    ASSERT_TRUE(settle(second));
    step();
    // Nobody holds the first any more: it went, its read withdrawn.
    EXPECT_EQ(nullptr, manager->GetByName("first.zsprite"));
    EXPECT_EQ(frameOf("second.zsprite", "stand")->rect, s->getTextureRect());
    EXPECT_EQ(static_cast<UiResZsprite*>(second)->GetFirstTexture2D(), s->getTexture());
    // Empty, not "nil": creating the handler set the global to '', and nothing was appended to it.
    EXPECT_EQ("", global("first"));
    s->release();
}

// The sheet is not loaded yet, so "a" and "b" are held back and then run in the order they were
// registered. From then on a callback runs inside registerUserCallback() itself.
TEST_F(SpriteUITest, CallbacksWaitForTheFirstPictureThenRunAtOnce) {
    file("later.zsprite", sheetBytes(4));
    SpriteUI* s = SpriteUI::createWithResZSpriteLoader("later.zsprite", "stand", 0);
    s->retain();
    std::vector<std::string> ran;
    s->registerUserCallback([&] { ran.push_back("a"); });
    s->registerUserCallback([&] { ran.push_back("b"); });
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(pumpUntil([&] { return s->isUISourceLoaded(); }));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), ran);
    s->registerUserCallback([&] { ran.push_back("c"); });
    EXPECT_EQ(3u, ran.size());
    // Bound again: still loaded, callbacks run at once.
    s->setResZsprite("", "");
    s->registerUserCallback([&] { ran.push_back("d"); });
    EXPECT_EQ(4u, ran.size());
    s->release();
}

TEST_F(SpriteUITest, AnotherFrameNameOnABoundSpriteShowsAtOnceAndAMissingOneKeepsThePicture) {
    SpriteUI* s = SpriteUI::createWithResZSpriteLoader("ready.zsprite", "stand", 0);
    EXPECT_EQ(frameOf("ready.zsprite", "stand")->rect, s->getTextureRect());
    s->setImageName("jump");
    EXPECT_STREQ("jump", s->getImageName());
    EXPECT_EQ(frameOf("ready.zsprite", "jump")->rect, s->getTextureRect());
    // The sheet has no frame of this name, so the rect stays that of "jump" and the texture is
    // kept.
    s->setImageName("nothing");
    EXPECT_EQ(frameOf("ready.zsprite", "jump")->rect, s->getTextureRect());
    EXPECT_NE(nullptr, s->getTexture());
}

// The anchor is moved to (0, 0) first, away from the (0.5, 0.5) this sheet supplies, so each pass
// has a distinct result. useResAnchor() comes before the binding because a loaded sheet is applied
// within setResZsprite().
TEST_F(SpriteUITest, TheAnchorPointStaysUnlessTheResourcesOneIsWanted) {
    for (bool useRes : {false, true}) {
        SpriteUI* s = SpriteUI::create();
        s->setAnchorPoint(e2d::Vec2(0, 0));
        s->useResAnchor(useRes);
        s->setResZsprite("ready.zsprite", "stand");
        EXPECT_EQ(useRes ? e2d::Vec2(0.5f, 0.5f) : e2d::Vec2(0, 0), s->getAnchorPoint()) << useRes;
    }
}

TEST_F(SpriteUITest, AFailedResourceKeepsTheEarlierPictureAndSaysFalse) {
    RecordingUser user;
    // Four bytes are too few for a sheet, so this resource has already failed when the sprite is
    // bound to it.
    present("broken.zsprite", zspritefile::Bytes{'T', 'N', 'E', 'S'}, &user);
    SpriteUI* s = SpriteUI::createWithResZSpriteLoader("ready.zsprite", "stand", 0);
    const e2d::Rect shown = s->getTextureRect();
    int callbacks = 0;
    const int h = handler("failed");
    s->initWithResZspriteLoader("broken.zsprite", "stand", h);
    s->registerUserCallback([&] { ++callbacks; });  // loaded before: runs at once
    EXPECT_EQ("ui.SpriteUI:false,", global("failed"));
    EXPECT_EQ(shown, s->getTextureRect());
    EXPECT_EQ(1, callbacks);
}

// The bytes are TGA although the name ends in .png: the name is the key the manager finds the
// resource by, and the picture still decodes to 12x6.
TEST_F(SpriteUITest, PicturesFromMemory) {
    const zspritefile::Bytes image = zspritefile::tgaFilled(12, 6, Rgba{9, 9, 9, 255});
    e2d::Data data;
    data.copy(image.data(), image.size());
    SpriteUI* s = SpriteUI::createWithData(&data, "mem/picture.png");
    ASSERT_NE(nullptr, s);
    s->retain();
    ResObj* resource = s->getResource();
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ(0, resource->GetReleaseMode());
    ASSERT_TRUE(settle(resource));
    step();
    EXPECT_EQ(e2d::Rect(0, 0, 12, 6), s->getTextureRect());
    EXPECT_EQ(e2d::Size(12, 6), s->getContentSize());

    e2d::Data empty;
    // Empty data and a null pointer both give no sprite at all, unlike an empty sheet name, which
    // still gives one.
    EXPECT_EQ(nullptr, SpriteUI::createWithData(&empty, "mem/none.png"));
    EXPECT_EQ(nullptr, SpriteUI::createWithData(static_cast<e2d::Data*>(nullptr), "mem/none.png"));
    // Nobody holds it any more: it goes at once, it could not be read again.
    s->clear();
    step();
    EXPECT_EQ(nullptr, manager->GetByName("mem/picture.png"));
    s->release();
}

// A user that binds itself again from inside its first notice.
class Rebinder : public UIResUser {
public:
    // The name is copied and cleared before binding again, because a loaded sheet calls this
    // method once more before initWithResZspriteLoader() returns. With the name still set, each
    // nested notice would start another binding without end.
    void OnTextureFinish(e2d::SpriteFramePod* frame) override {
        seen.push_back(frame);
        if (!rebind.empty()) {
            std::string next = rebind;
            rebind.clear();
            initWithResZspriteLoader(next.c_str(), "", 0);
        }
    }
    std::string rebind;
    std::vector<e2d::SpriteFramePod*> seen;
};

TEST_F(SpriteUITest, ABindingMadeFromInsideANoticeIsKept) {
    RecordingUser user;
    ResObj* other = present("other.zsprite", sheetBytes(5), &user);
    other->retain();
    {
        Rebinder r;
        r.rebind = "other.zsprite";
        // The notice for "ready.zsprite" arrives inside this call and binds "other.zsprite", whose
        // notice arrives nested in the first. That makes two notices, and the outer call must not
        // put its own resource back when it resumes.
        r.initWithResZspriteLoader("ready.zsprite", "", 0);
        EXPECT_EQ("other.zsprite", r.getResName());
        EXPECT_EQ(2u, r.seen.size());
        EXPECT_EQ(1, ready->getReferenceCount());  // given back by the rebinding
        EXPECT_EQ(2, other->getReferenceCount());  // held by it
    }
    // The rebinder is destroyed by now. A count below 1 would mean it had given the first sheet
    // back a second time.
    EXPECT_EQ(1, ready->getReferenceCount());
    {
        // A compressed picture from memory is answered inside the call that asks for it.
        e2d::Image::setDeviceFormats(uint64_t(1) << 34);
        const zspritefile::Bytes pkm = zspritefile::pkm(8, 8);
        Rebinder r;
        r.rebind = "other.zsprite";
        r.initWithData(pkm.data(), pkm.size(), "mem/etc.pkm");
        EXPECT_EQ("other.zsprite", r.getResName());
        // Neither the outer call nor the nested one may leave a request id behind, since both were
        // answered at once.
        EXPECT_EQ(0u, r.getLoadRequestId());
    }
    other->release();
}

}  // namespace
