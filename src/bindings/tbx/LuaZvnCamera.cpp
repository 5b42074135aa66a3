// ZVNEngine.Camera: projection and viewport set-up, masks, the render target, the main and
// current cameras, the gamma switches, layer culling, the point conversions and rays, and the
// replacement shader.
#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/scene/Camera.h"

namespace {

using rt::Camera;
using tbx::asInt;
using tbx::function;
using tbx::method;
using zvb::property;

// The order is set from an integer: a fraction is dropped.
void setDepth(Camera* c, int depth) { c->SetDepth(static_cast<float>(depth)); }
// Read from the same rectangle that pixelRect returns, so the two agree. The table gives
// pixelWidth and pixelHeight no setter; a script changes the size through rect or pixelRect.
float pixelWidth(Camera* c) { return c->GetScreenViewportRect().width; }
float pixelHeight(Camera* c) { return c->GetScreenViewportRect().height; }

// The gamma switch follows HDR: an HDR camera renders linear.
void setHdr(Camera* c, bool hdr) {
    // Each assignment to hdr also overwrites gamma, so a script that wants its own gamma value
    // must set it after hdr. Setting hdr = true turns gamma off, and a later gamma = true then
    // stands until hdr is assigned again.
    c->SetHDR(hdr);
    c->SetGamma(!hdr);
}

// Keys 1 to 32 hold the distances of layers 0 to 31.
int layerCullDistances(lua_State* L, const char* fn) {
    // The pointer is read as an array of 32 floats, one for each layer, so what the camera returns
    // must hold at least that many.
    const float* distances = tbx_self<Camera>(L, fn)->GetLayerCullDistances();
    // All 32 entries use keys from 1 up, so they fit the array part reserved here and the table
    // need not grow in the loop.
    lua_createtable(L, 32, 0);
    for (int layer = 0; layer < 32; ++layer) {
        lua_pushnumber(L, distances[layer]);
        // The value just pushed is on top and the table below it at -2; the call stores the value
        // and pops it. Layer 0 goes to key 1 and layer 31 to key 32.
        lua_rawseti(L, -2, layer + 1);
    }
    return 1;
}

// The keys name the layers themselves (0 to 31), so a table read back and assigned again
// moves every distance one layer up; scripts rely on that. Layers the table leaves out get 0.
int setLayerCullDistances(lua_State* L, const char* fn) {
    Camera* camera = tbx_self<Camera>(L, fn);
    // Anything but a table raises an error before the camera is touched, so the old distances
    // stay.
    if (!lua_istable(L, 2)) tbx_ferror(L, fn);
    // The braces set all 32 entries to 0, which is what gives the layers missing from the table
    // their value. Without them those entries would be indeterminate.
    float distances[32] = {};
    // A nil key asks lua_next for the first entry. From then on each round must leave the previous
    // key on top of the stack.
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
        // The types are compared directly, so a string such as "5" does not count as a number,
        // neither as key nor as value. The first such entry ends the reading; what was read before
        // it is still assigned, and as lua_next follows no set order, that part can vary.
        if (lua_type(L, -2) != LUA_TNUMBER || lua_type(L, -1) != LUA_TNUMBER) {
            // Key and value both go, because lua_next, which would have taken the key, is not
            // called again.
            lua_pop(L, 2);
            break;
        }
        const double key = lua_tonumber(L, -2);
        // The range is tested on the double before the cast, which keeps the index within 0 to 31.
        // The cast drops the fraction towards zero: 31.9 becomes 31 and -0.5 becomes 0, which is
        // why the lower bound is -1. In a table read back from the camera, key 1 (layer 0) sets
        // layer 1, key 32 is skipped, and layer 0 becomes 0.
        if (key > -1.0 && key < 32.0) distances[static_cast<int>(key)] = static_cast<float>(lua_tonumber(L, -1));
        // Only the value is popped; the key stays for the next lua_next.
        lua_pop(L, 1);
    }
    // The whole set of 32 is assigned at once, so a table with a single entry also resets the
    // other 31 layers to 0.
    camera->SetLayerCullDistances(distances);
    return 0;
}

// The form with the shader alone; it supplies an empty string as the second argument. With two
// arguments the table calls the camera's own member directly.
void setReplacementShader(Camera* c, rt::Shader* shader) { c->SetReplacementShader(shader, std::string()); }

// hdr and gamma have a null getter and can only be written, while main and current are bound with
// function and not method, so they need no camera as receiver. The two entries of
// SetReplacementShader stand in order of argument count.
const zvb::Member kCameraMembers[] = {
    property("fieldOfView", "Camera_Get_PropFieldOfView", method<&Camera::GetFov>, "Camera_Set_PropFieldOfView",
             method<&Camera::SetFov>),
    property("nearClipPlane", "Camera_Get_PropNearClipPlane", method<&Camera::GetNear>,
             "Camera_Set_PropNearClipPlane", method<&Camera::SetNear>),
    property("farClipPlane", "Camera_Get_PropFarClipPlane", method<&Camera::GetFar>, "Camera_Set_PropFarClipPlane",
             method<&Camera::SetFar>),
    property("orthographicSize", "Camera_Get_PropOrthographicSize", method<&Camera::GetOrthographicSize>,
             "Camera_Set_PropOrthographicSize", method<&Camera::SetOrthographicSize>),
    property("orthographic", "Camera_Get_PropOrthographic", method<&Camera::GetOrthographic>,
             "Camera_Set_PropOrthographic", method<&Camera::SetOrthographic>),
    property("transparencySortMode", "Camera_Get_PropTransparencySortMode", method<&Camera::GetTransparencySortMode>,
             "Camera_Set_PropTransparencySortMode", method<&Camera::SetTransparencySortMode>),
    property("depth", "Camera_Get_PropDepth", method<&Camera::GetDepth>, "Camera_Set_PropDepth", method<&setDepth>),
    property("aspect", "Camera_Get_PropAspect", method<&Camera::GetAspect>, "Camera_Set_PropAspect",
             method<&Camera::SetAspect>),
    property("cullingMask", "Camera_Get_PropCullingMask", method<&asInt<&Camera::GetCullingMask>>,
             "Camera_Set_PropCullingMask", method<&Camera::SetCullingMask>),
    property("eventMask", "Camera_Get_PropEventMask", method<&asInt<&Camera::GetEventMask>>,
             "Camera_Set_PropEventMask", method<&Camera::SetEventMask>),
    property("backgroundColor", "Camera_INTERNAL_get_backgroundColor", method<&Camera::GetBackgroundColor>,
             "Camera_INTERNAL_set_backgroundColor", method<&Camera::SetBackgroundColor>),
    property("rect", "Camera_INTERNAL_get_rect", method<&Camera::GetNormalizedViewportRect>,
             "Camera_INTERNAL_set_rect", method<&Camera::SetNormalizedViewportRect>),
    property("pixelRect", "Camera_INTERNAL_get_pixelRect", method<&Camera::GetScreenViewportRect>,
             "Camera_INTERNAL_set_pixelRect", method<&Camera::SetScreenViewportRect>),
    property("targetTexture", "Camera_Get_USER_PropTargetTexture", method<&Camera::GetTargetTexture>,
             "Camera_Set_USER_PropTargetTexture", method<&Camera::SetTargetTexture>),
    property("pixelWidth", "Camera_Get_PropPixelWidth", method<&pixelWidth>),
    property("pixelHeight", "Camera_Get_PropPixelHeight", method<&pixelHeight>),
    property("clearFlags", "Camera_Get_PropClearFlags", method<&Camera::GetClearFlags>, "Camera_Set_PropClearFlags",
             method<&Camera::SetClearFlags>),
    property("main", "Camera_Get_PropMain", function<&Camera::FindMain>),
    property("current", "Camera_Get_PropCurrent", function<&Camera::GetCurrent>),
    property("hdr", nullptr, nullptr, "Camera_Set_USER_PropHdr", method<&setHdr>),
    property("gamma", nullptr, nullptr, "Camera_Set_USER_PropGamma", method<&Camera::SetGamma>),
    property("cullSpherical", "Camera_Get_USER_PropLayerCullSpherical", method<&Camera::GetLayerCullSpherical>,
             "Camera_Set_USER_PropLayerCullSpherical", method<&Camera::SetLayerCullSpherical>),
    property("layerCullDistances", "Camera_Get_USER_PropLayerCullDistances", tbx::body<&layerCullDistances>,
             "Camera_Set_USER_PropLayerCullDistances", tbx::body<&setLayerCullDistances>,
             "{number} (keys 1-32 read, layers 0-31 assigned)"),
    {"WorldToScreenPoint", method<&Camera::WorldToScreenPoint>, "Camera_INTERNAL_CALL_WorldToScreenPoint"},
    {"WorldToViewportPoint", method<&Camera::WorldToViewportPoint>, "Camera_INTERNAL_CALL_WorldToViewportPoint"},
    {"ViewportToWorldPoint", method<&Camera::ViewportToWorldPoint>, "Camera_INTERNAL_CALL_ViewportToWorldPoint"},
    {"ScreenToWorldPoint", method<&Camera::ScreenToWorldPoint>, "Camera_INTERNAL_CALL_ScreenToWorldPoint"},
    {"ScreenToViewportPoint", method<&Camera::ScreenToViewportPoint>, "Camera_INTERNAL_CALL_ScreenToViewportPoint"},
    {"ViewportToScreenPoint", method<&Camera::ViewportToScreenPoint>, "Camera_INTERNAL_CALL_ViewportToScreenPoint"},
    {"ViewportPointToRay", method<&Camera::ViewportPointToRay>, "Camera_INTERNAL_CALL_ViewportPointToRay"},
    {"ScreenPointToRay", method<&Camera::ScreenPointToRay>, "Camera_INTERNAL_CALL_ScreenPointToRay"},
    {"SetReplacementShader", tbx::methodByArity<&setReplacementShader, &Camera::SetReplacementShader>,
     "Camera_USER_SetReplacementShader"},
};

}  // namespace

int lua_register_zvn_Camera(lua_State* L) {
    // The base is Behaviour, so members that belong there are not repeated in this table. There is
    // no collector: the Lua value refers to the camera and does not own it.
    tbx_registerClass(L, "Camera", "ZVNEngine.Camera", "ZVNEngine.Behaviour", rt::kClassCamera, nullptr,
                      kCameraMembers);
    return 1;
}
