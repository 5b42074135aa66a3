// "ui.GameScene": the 2D scene the game runs in, with its render groups and cameras.
#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/HandWrittenBinding.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/ui2d/Ui2dClasses.h"
#include "ui2d/scene/GameScene.h"

namespace zvb {

namespace {

GameScene* GameScene_make() { return GameScene::create(); }
GameScene* GameScene_create() { return GameScene::create(); }
bool GameScene_init(GameScene* s) { return s->init(); }
UiCamera* GameScene_getCamera(GameScene* s) { return s->getCamera(); }
UiCamera* GameScene_getUICamera(GameScene* s) { return s->getUICamera(); }

// addChild(node [, z [, tag]]): the node's three forms; a scene takes content only through
// its render groups, so each of them logs and adds nothing. Another count, or an argument
// that does not convert, writes the wrong-number line with 3 and raises.
int GameScene_addChild(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    GameScene* scene = detail::checkSelf<GameScene>(L, info);
    const int argc = lua_gettop(L) - 1;
    e2d::Node* node = nullptr;
    int z = 0, tag = 0;
    const bool ok = argc >= 1 && argc <= 3 && Arg<e2d::Node*>::get(L, 2, &node, info->binding) &&
                    (argc < 2 || luaval_to_int32(L, 3, &z, info->binding)) &&
                    (argc < 3 || luaval_to_int32(L, 4, &tag, info->binding));
    if (!ok) {
        logWrongArgs(info->method, argc, 3);
        return bindingFerror(L, info->binding);
    }
    if (argc == 1) {
        scene->addChild(node);
    } else if (argc == 2) {
        scene->addChild(node, z);
    } else {
        scene->addChild(node, z, tag);
    }
    return 0;
}

// addToRenderGroup(node, group [, z]); arguments that do not convert make it do nothing.
void GameScene_addToRenderGroup2(GameScene* s, e2d::Node* node, int group) { s->addToRenderGroup(node, group, 0); }
void GameScene_addToRenderGroup3(GameScene* s, e2d::Node* node, int group, int z) {
    s->addToRenderGroup(node, group, z);
}

// setCullMask(mask), hand-written: exactly one argument (else only the wrong-number line);
// a value that does not convert stores 0.
int GameScene_setCullMask(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    GameScene* scene = UiManual::self<GameScene>(L, info);
    const int argc = lua_gettop(L) - 1;
    if (!UiManual::countFits(L, info, argc, 1, -1, Count::Convention, false)) return 0;
    uint32_t mask = 0;
    if (!luaval_to_uint32(L, 2, &mask, info->binding)) mask = 0;
    scene->setCullMask(mask);
    return 0;
}

}  // namespace

void registerUi2dManualGameScene(lua_State* L) {
    addMembers(L, "ui.GameScene", "lua_engine_GameScene_", {{"setCullMask", GameScene_setCullMask, nullptr, "method (mask: integer)"}});
}

}  // namespace zvb

int lua_register_ui2d_GameScene(lua_State* L) {
    using namespace zvb;
    registerClass(L, classSpec<GameScene, e2d::Scene>("GameScene", "lua_ui2d_GameScene_"),
                  {
                      {"new", constructor<GameScene, &GameScene_make>, "constructor"},
                      {"create", classFn<&GameScene_create>},
                      {"init", method<&GameScene_init>},
                      {"addChild", GameScene_addChild, nullptr, "method (node: ui.Node [, z: integer [, tag: integer]]); ui"},
                      {"addToRenderGroup",
                       methodByArity<2, &GameScene_addToRenderGroup2, &GameScene_addToRenderGroup3>},
                      {"getCamera", method<&GameScene_getCamera>},
                      {"getUICamera", method<&GameScene_getUICamera>},
                  });
    return 1;
}

