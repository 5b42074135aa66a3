#pragma once
// The registrations of register_all_uiLayer, one per group of classes, each inside the open
// module "ui" and in base-before-derived order.
#include <lua.hpp>

namespace zvb {

void registerUiLayerNodes(lua_State* L);       // ui.Ref, ui.Node, ui.Scene, ui.Layer, ui.LayerColor
void registerUiLayerSprites(lua_State* L);     // ui.Sprite, ui.SpriteBatchNode, ui.ProgressTimer
void registerUiLayerLabels(lua_State* L);      // ui.Label, ui.TextFieldTTF
void registerUiLayerClipping(lua_State* L);    // ui.ClippingNode, ui.DrawNode
void registerUiLayerActions(lua_State* L);     // ui.Action and the actions, ui.ActionManager, ui.Shake
void registerUiLayerDirector(lua_State* L);    // ui.Director, ui.Scheduler, ui.GLViewProtocol
void registerUiLayerEvents(lua_State* L);      // ui.Event ..., ui.Touch, ui.EventDispatcher, listeners
void registerUiLayerTexture(lua_State* L);     // ui.Texture2D
void registerUiLayerFileUtils(lua_State* L);   // ui.FileUtils
void registerUiLayerApplication(lua_State* L); // ui.Application, ui.SimpleAudioEngine
// In the globals, outside module "ui".
void registerImagePicker(lua_State* L);        // ImagePicker

// register_all_uiLayer_manual's parts.
void registerUiLayerData(lua_State* L);            // ui.Data
void registerUiLayerManualEvents(lua_State* L);    // the listeners' script handlers
void registerUiLayerManualLabels(lua_State* L);    // the text field's script handler

}  // namespace zvb
