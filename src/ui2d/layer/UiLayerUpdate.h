#pragma once
// The per-frame driver of the UI layer, called once per player frame from the host's frame
// message. On the first frames it waits for the graphics context and a settled screen, then
// sets the 2D layer up (the host's set-up, the "UI Camera" on layer "UIElement", the Lua
// entry functions). From then on each frame it turns the runtime's touches into 2D touch
// events, ticks the 2D scheduler, calls Lua's update, clears the autorelease pool, lets the
// director record the scene and hands the recording to the runtime as an intermediate
// renderer on "UIElement". Main thread only.

namespace rt {
class Camera;
class Material;
}

void UiLayerUpdate();
// The fixed-step hook: nothing to do.
void UiFixUpdate();
// Lua handler ids for "main", the per-frame update and "onEnterFirstLevel" (0: call the
// global function of that name instead).
void SetLuaCallback(int mainHandler, int updateHandler, int enterFirstLevelHandler);
// The render surface's size in pixels.
void GetRenderRect(float& width, float& height);
// The runtime's touches (at most 32) into the 2D GL view: y flipped to grow upwards,
// stationary touches not forwarded.
void UiProcessInput();
// Adds a UI intermediate renderer on `layer` for the coming render, with the material's
// instance id (0 without a material).
void addUiRenderer(int layer, rt::Material* material);

// The player's "getScreenSize": four integers, the third and fourth the size the game wants.
// Without a query the runtime screen's current size is wanted.
typedef bool (*ScreenSizeQuery)(int out[4]);
void SetScreenSizeQuery(ScreenSizeQuery query);
// The host's set-up of the UI layer (application host, director, GL view, Lua state).
typedef void (*UiLayerSetupFn)();
void SetUiLayerSetup(UiLayerSetupFn setup);

// Set-up done, and the camera it made or found (null before, and once destroyed).
bool IsUiLayerSetUp();
rt::Camera* GetUiCamera();
// The UI material: a copy of the runtime's default material drawn at render queue 2999.
rt::Material* GetUiMaterial();
// Frames the driver waited for the render height before it gave up and set up with the
// height the surface has.
const int kUiLayerHeightWaitCap = 120;
// Back to the state before the first frame (a host torn down; tests).
void UiLayerReset();
