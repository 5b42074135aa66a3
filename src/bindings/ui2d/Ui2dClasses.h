#pragma once
// The registrations of register_all_ui2d and register_all_ui2d_manual, and what they reach
// of the layers above them through hooks.
#include <lua.hpp>

namespace zvb {

void registerUi2dResObj(lua_State* L);
void registerUi2dArtFontBatchNode(lua_State* L);
void registerUi2dCamera(lua_State* L);
void registerUi2dResService(lua_State* L);
void registerUi2dResSpriteAnimate(lua_State* L);
void registerUi2dSpriteUI(lua_State* L);
void registerUi2dLabelArtFont(lua_State* L);
void registerUi2dGameScene(lua_State* L);

void registerUi2dManualResService(lua_State* L);
void registerUi2dManualZspriteUsers(lua_State* L);
void registerUi2dManualGameScene(lua_State* L);

// The art-font label among the 2D engine's classes (register_all_uiLayer), before its own
// registration replaces all its members but initWithSpriteFile.
void registerUiLayerLabelArtFont(lua_State* L);

// The particle system's class lives with the particle effects, above the bindings: they hand
// in its registration (second in register_all_ui2d), its hand-written methods (after the
// resource service's) and the particle templates' dump. Nulls leave each out.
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
