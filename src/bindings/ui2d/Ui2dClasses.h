#pragma once
// The registrations of register_all_ui2d and register_all_ui2d_manual, and what they reach
// of the layers above them through hooks.
#include <lua.hpp>

// One registration per class, inside the open module "ui"; each returns 1.
int lua_register_ui2d_ResObj(lua_State* L);
int lua_register_ui2d_ArtFontBatchNode(lua_State* L);
int lua_register_ui2d_Camera(lua_State* L);
int lua_register_ui2d_ResService(lua_State* L);
int lua_register_ui2d_ResSpriteAnimate(lua_State* L);
int lua_register_ui2d_SpriteUI(lua_State* L);
int lua_register_ui2d_LabelArtFont(lua_State* L);
int lua_register_ui2d_GameScene(lua_State* L);

namespace zvb {

void registerUi2dManualResService(lua_State* L);
void registerUi2dManualZspriteUsers(lua_State* L);
void registerUi2dManualGameScene(lua_State* L);

// The art-font label among the 2D engine's classes (register_all_uiLayer), before its own
// registration replaces all its members but initWithSpriteFile.
void registerUiLayerLabelArtFont(lua_State* L);

// The particle system's class lives with the particle effects, above the bindings: they hand
// in its registration (lua_register_ui2d_MyParticleSystem, second in register_all_ui2d), its
// hand-written methods (after the resource service's) and the particle templates' dump. Nulls
// leave each out.
struct ParticleBindings {
    lua_CFunction registerClass = nullptr;   // called inside the open module "ui"
    lua_CFunction registerManual = nullptr;  // called with the module closed
    void (*dumpRes)() = nullptr;
};
void setParticleBindings(const ParticleBindings& bindings);
const ParticleBindings& particleBindings();
void dumpParticleData();

// Live zsprite resources.
int liveZspriteCount();

}  // namespace zvb
