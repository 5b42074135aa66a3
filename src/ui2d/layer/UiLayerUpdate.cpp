/*
 * Runs the 2D layer from one call per frame, in two stages. Until s_setupDone is true a frame does
 * nothing but waitAndSetUp, which asks for a resolution, waits for the surface to take it and then
 * calls setUp. After that each frame goes through input, scheduler, Lua, autorelease pool, scene
 * and overlay, and each step works on what the ones before it left. The progress, handler ids,
 * layer and camera id are statics shared by both stages, and UiLayerReset returns them to their
 * first values.
 */
#include "ui2d/layer/UiLayerUpdate.h"

#include <cstdint>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/PlayerState.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/IntermediateRenderer.h"
#include "platform/runtime/scene/TagManager.h"
#include "ui2d/director/UiDirectorServices.h"
#include "ui2d/layer/UiIntermediateRenderer.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/MainCameraBridge.h"
#include "ui2d/renderer/UiRenderer.h"

namespace {

bool s_setupDone = false;
// 0 until a size has been asked for, 1 on that frame, then one more for each later frame of
// waiting.
int s_setupCounter = 0;
int s_heightWaitFrames = 0;
int s_requestedWidth = 0;
int s_requestedHeight = 0;
int s_mainHandler = 0;
int s_updateHandler = 0;
int s_enterFirstLevelHandler = 0;
int s_uiLayer = -1;
// By instance id: a script may destroy the camera, which must then read as none.
int s_uiCameraID = 0;
// Owned here: made in setUp and deleted in UiLayerReset.
rt::Material* s_uiMaterial = nullptr;
ScreenSizeQuery s_screenSizeQuery = nullptr;
UiLayerSetupFn s_setup = nullptr;

bool queryScreenSize(int out[4]) {
    if (s_screenSizeQuery) return s_screenSizeQuery(out);
    const rt::ScreenManager& screen = rt::GetScreenManager();
    out[0] = 0;
    out[1] = 0;
    out[2] = screen.GetWidth();
    out[3] = screen.GetHeight();
    return true;
}

// The "UI Camera": an existing one is kept with its own settings.
rt::Camera* setUpUiCamera() {
    rt::GameObject* object = rt::GameObject::Find("UI Camera");
    rt::Camera* camera = object ? object->QueryComponent<rt::Camera>() : nullptr;
    // Also taken when the object exists but has no camera: it then gets a camera with all of these
    // settings and is moved to the UI layer.
    if (!camera) {
        if (!object) {
            object = rt::GameObject::Create("UI Camera");
        }
        camera = object->AddComponent<rt::Camera>();
        object->SetLayer(s_uiLayer);
        // Clearing depth alone keeps the colours already drawn by earlier cameras, so the overlay
        // lands on top of them.
        camera->SetClearFlags(rt::kClearDepthOnly);
        // One bit per layer: for layer 5 the mask is 1u << 5 = 32, and the camera draws that layer
        // only.
        camera->SetCullingMask(1u << s_uiLayer);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetDepth(1.0f);
        camera->SetRenderingPath(-1);
        camera->SetNear(-10.0f);
        camera->SetFar(10.0f);
    }
    // Done for a found object as well, so the camera outlives scene loads.
    object->SetDontDestroyOnLoad(true);
    return camera;
}

// A non-zero handler wins over the name. With handler 0 and no name nothing is called.
void callLua(int handler, const char* global) {
    e2d::ScriptEngine* engine = e2d::ScriptEngine::getInstance();
    if (handler != 0) {
        engine->executeFunctionByHandler(handler, 0);
    } else if (global) {
        engine->executeGlobalFunction(global);
    }
}

void setUp() {
    // Raised before the work, so the host's set-up and the Lua functions called below already see
    // the layer as set up, and a nested update cannot start a second set-up.
    s_setupDone = true;
    UiDirectorServices::install();
    if (s_setup) s_setup();
    InitializeGUIShaders();
    if (!s_uiMaterial) {
        s_uiMaterial = rt::Material::CreateMaterialCopy(*rt::Material::GetDefaultMaterial(), 13);
        s_uiMaterial->SetCustomRenderQueue(2999);
    }

    s_uiLayer = rt::NameToLayer("UIElement");
    // With no layer, no camera is set up and s_uiLayer stays negative. UiLayerUpdate tests that
    // sign and adds no overlay, though input, scheduler and Lua still run.
    if (s_uiLayer < 0) {
        e2d::log("UiLayerUpdate: the layer UIElement is missing, the 2D layer is not drawn");
    } else {
        rt::Camera* camera = setUpUiCamera();
        s_uiCameraID = camera ? camera->GetInstanceID() : 0;
        // Takes the UI layer out of the main camera's view, or it would draw the overlay as well.
        // For layer 5, a mask of 0xFF becomes 0xFF & ~0x20 = 0xDF.
        if (rt::Camera* mainCamera = FindMainCameraByName())
            mainCamera->SetCullingMask(mainCamera->GetCullingMask() & ~(1u << s_uiLayer));
    }
    // Comes after the host's set-up, which may be what creates the renderer. The camera is looked
    // up by its id, where 0 stands for none.
    if (UiRenderer* renderer = GetRenderer()) renderer->setUICamera(GetUiCamera());

    // The ids are read after the host's set-up, so SetLuaCallback may be called from there. The
    // main handler decides for both functions: with ids 7, 0, 0 handler 7 runs and no first-level
    // function does, while a main handler of 0 runs both by name.
    if (s_mainHandler != 0) {
        callLua(s_mainHandler, nullptr);
        if (s_enterFirstLevelHandler != 0) callLua(s_enterFirstLevelHandler, nullptr);
    } else {
        callLua(0, "main");
        callLua(0, "onEnterFirstLevel");
    }
}

// True once the set-up has run (this frame or before).
bool waitAndSetUp() {
    if (!rt::IsGLESContextCreated() || !rt::GetScreenManager().IsReady()) return false;
    if (s_setupCounter == 0) {
        // Zeroed because the query's result is not looked at: a query that fails without writing
        // leaves a height of 0, which counts as no wanted size.
        int size[4] = {0, 0, 0, 0};
        queryScreenSize(size);
        s_requestedWidth = size[2];
        s_requestedHeight = size[3];
        s_setupCounter = 1;
        // Without a wanted height nothing is requested. The next ready frame skips the waiting
        // block and goes straight to setUp.
        if (s_requestedHeight < 1) return false;
        rt::GetScreenManager().RequestResolution(s_requestedWidth, s_requestedHeight, true, 0);
        return false;
    }
    if (s_requestedHeight > 0) {
        ++s_setupCounter;
        // The frame after the request raises the counter from 1 to 2 and leaves; the one after
        // that reaches 3 and goes on. The request thus has a frame to take effect before the
        // height is checked.
        if (s_setupCounter <= 2) return false;
        float width = 0.0f, height = 0.0f;
        GetRenderRect(width, height);
        // Only the height decides; the width is merely logged. With a cap of 120, the first 119
        // mismatching frames keep waiting and the 120th sets up anyway.
        if (static_cast<int>(height) != s_requestedHeight) {
            // A device that settles on another height would keep the UI layer away for good.
            if (++s_heightWaitFrames < kUiLayerHeightWaitCap) return false;
            e2d::log("UiLayerUpdate: render height %d never became %d (width %d, wanted %d); setting up with it",
                     static_cast<int>(height), s_requestedHeight, static_cast<int>(width), s_requestedWidth);
        }
    }
    setUp();
    return true;
}

}  // namespace

void UiLayerUpdate() {
    if (!s_setupDone) {
        waitAndSetUp();
        // The frame that completes the set-up draws nothing; the full sequence starts on the next
        // one.
        return;
    }
    e2d::Director* director = e2d::Director::getInstance();
    // Touches go in before the scheduler and Lua, so both can react to them in the same frame.
    UiProcessInput();
    director->getScheduler()->update(rt::GetTimeManager().GetDeltaTime());
    callLua(s_updateHandler, "Update");
    // Objects autoreleased by the steps above and retained by nobody are dropped here, before the
    // scene is visited for drawing.
    e2d::AutoreleasePool::getInstance()->clear();
    director->drawScene();
    if (s_uiLayer >= 0) addUiRenderer(s_uiLayer, s_uiMaterial);
}

void UiFixUpdate() {}

// Only stores the ids. The main and first-level ids are read once, in setUp, so a later call
// changes just the per-frame update.
void SetLuaCallback(int mainHandler, int updateHandler, int enterFirstLevelHandler) {
    e2d::log("main %d, update %d, onEnterFirstLevel %d", mainHandler, updateHandler, enterFirstLevelHandler);
    s_mainHandler = mainHandler;
    s_updateHandler = updateHandler;
    s_enterFirstLevelHandler = enterFirstLevelHandler;
}

void GetRenderRect(float& width, float& height) {
    const rt::ScreenManager& screen = rt::GetScreenManager();
    width = static_cast<float>(screen.GetWidth());
    height = static_cast<float>(screen.GetHeight());
}

void UiProcessInput() {
    e2d::Director* director = e2d::Director::peekInstance();
    e2d::GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!view) return;
    float width = 0.0f, height = 0.0f;
    GetRenderRect(width, height);
    const int renderHeight = static_cast<int>(height);
    const rt::InputManager& input = rt::GetInputManager();
    // Touches beyond the runtime's maximum are ignored.
    const int count = input.GetTouchCount() < rt::InputManager::kMaxTouches ? input.GetTouchCount()
                                                                            : rt::InputManager::kMaxTouches;
    for (int i = 0; i < count; ++i) {
        rt::Touch touch;
        if (!input.GetTouch(i, touch)) continue;
        const intptr_t id = touch.fingerId;
        const float x = touch.position.x;
        // With a render height of 720, a touch at y = 100 reaches the view as 620.
        const float y = static_cast<float>(renderHeight) - touch.position.y;
        switch (touch.phase) {
            case rt::kTouchBegan:
                // The view takes arrays, so each touch is sent as an array of one. Fingers that
                // change in the same frame arrive as separate events.
                view->handleTouchesBegin(1, &id, &x, &y);
                break;
            case rt::kTouchMoved:
                view->handleTouchesMove(1, &id, &x, &y);
                break;
            case rt::kTouchEnded:
                view->handleTouchesEnd(1, &id, &x, &y);
                break;
            case rt::kTouchCanceled:
                view->handleTouchesCancel(1, &id, &x, &y);
                break;
            default:  // stationary: nothing new to tell
                break;
        }
    }
}

void addUiRenderer(int layer, rt::Material* material) {
    UiIntermediateRenderer* renderer = new UiIntermediateRenderer();
    if (!renderer) {
        e2d::log("addUiRenderer: the pool has no memory left");
        return;
    }
    // The very large box around the origin keeps culling from dropping the overlay, whose real
    // extent is not known here.
    renderer->Initialize(rt::Matrix4x4f(), rt::AABB(rt::Vector3f(), rt::Vector3f(10000.0f, 10000.0f, 10000.0f)),
                         material ? material->GetInstanceID() : 0, layer);
    // From here on the runtime's list owns the object and deletes it after the render.
    rt::GetIntermediateRenderers().Add(renderer);
}

void SetScreenSizeQuery(ScreenSizeQuery query) { s_screenSizeQuery = query; }
void SetUiLayerSetup(UiLayerSetupFn setup) { s_setup = setup; }
bool IsUiLayerSetUp() { return s_setupDone; }
// Going through the id gives null once the camera is destroyed, where a stored pointer would
// dangle.
rt::Camera* GetUiCamera() { return dynamic_cast<rt::Camera*>(rt::Object::IDToPointer(s_uiCameraID)); }
rt::Material* GetUiMaterial() { return s_uiMaterial; }

// The screen-size query, the host's set-up function and the installed director services stay
// registered. The camera object is not destroyed either, so the next setUp finds it by name and
// keeps it.
void UiLayerReset() {
    s_setupDone = false;
    s_setupCounter = 0;
    s_heightWaitFrames = 0;
    s_requestedWidth = 0;
    s_requestedHeight = 0;
    s_mainHandler = 0;
    s_updateHandler = 0;
    s_enterFirstLevelHandler = 0;
    s_uiLayer = -1;
    s_uiCameraID = 0;
    delete s_uiMaterial;
    s_uiMaterial = nullptr;
}
