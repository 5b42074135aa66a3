// ZVNEngine.Camera: projection and viewport set-up, masks, the render target, the main and
// current cameras, the gamma switches, layer culling, the point conversions and rays, and the
// replacement shader.
#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/scene/Camera.h"

namespace {

rt::Camera* self(lua_State* L, const char* fn) { return tbx_self<rt::Camera>(L, fn); }

// A property of a number, a boolean or a mask: the getter pushes, the setter converts
// argument 2 and stores.
#define CAMERA_FLOAT(Get, Set, getter, setter)                       \
    TBX_BINDING(Get) {                                               \
        lua_pushnumber(L, self(L, fn)->getter());                    \
        return 1;                                                    \
    }                                                                \
    TBX_BINDING(Set) {                                               \
        rt::Camera* camera = self(L, fn);                            \
        camera->setter(tbx_checkfloat(L, 2, fn));                    \
        return 0;                                                    \
    }

#define CAMERA_BOOL(Get, Set, getter, setter)                        \
    TBX_BINDING(Get) {                                               \
        lua_pushboolean(L, self(L, fn)->getter());                   \
        return 1;                                                    \
    }                                                                \
    TBX_BINDING(Set) {                                               \
        rt::Camera* camera = self(L, fn);                            \
        camera->setter(tbx_checkboolean(L, 2, fn));                  \
        return 0;                                                    \
    }

#define CAMERA_MASK(Get, Set, getter, setter)                        \
    TBX_BINDING(Get) {                                               \
        lua_pushinteger(L, static_cast<int>(self(L, fn)->getter())); \
        return 1;                                                    \
    }                                                                \
    TBX_BINDING(Set) {                                               \
        rt::Camera* camera = self(L, fn);                            \
        camera->setter(tbx_checkuint(L, 2, fn));                     \
        return 0;                                                    \
    }

// A conversion of one point into another.
#define CAMERA_POINT(Name, method)                                          \
    TBX_BINDING(Name) {                                                     \
        rt::Camera* camera = self(L, fn);                                   \
        tbx_pushvector3(L, camera->method(tbx_checkvector3(L, 2, fn)));     \
        return 1;                                                           \
    }

}  // namespace

CAMERA_FLOAT(Camera_Get_PropFieldOfView, Camera_Set_PropFieldOfView, GetFov, SetFov)
CAMERA_FLOAT(Camera_Get_PropNearClipPlane, Camera_Set_PropNearClipPlane, GetNear, SetNear)
CAMERA_FLOAT(Camera_Get_PropFarClipPlane, Camera_Set_PropFarClipPlane, GetFar, SetFar)
CAMERA_FLOAT(Camera_Get_PropOrthographicSize, Camera_Set_PropOrthographicSize, GetOrthographicSize,
             SetOrthographicSize)
CAMERA_BOOL(Camera_Get_PropOrthographic, Camera_Set_PropOrthographic, GetOrthographic, SetOrthographic)
CAMERA_FLOAT(Camera_Get_PropAspect, Camera_Set_PropAspect, GetAspect, SetAspect)
CAMERA_MASK(Camera_Get_PropCullingMask, Camera_Set_PropCullingMask, GetCullingMask, SetCullingMask)
CAMERA_MASK(Camera_Get_PropEventMask, Camera_Set_PropEventMask, GetEventMask, SetEventMask)
CAMERA_BOOL(Camera_Get_USER_PropLayerCullSpherical, Camera_Set_USER_PropLayerCullSpherical, GetLayerCullSpherical,
            SetLayerCullSpherical)

TBX_BINDING(Camera_Get_PropTransparencySortMode) {
    lua_pushinteger(L, self(L, fn)->GetTransparencySortMode());
    return 1;
}

TBX_BINDING(Camera_Set_PropTransparencySortMode) {
    rt::Camera* camera = self(L, fn);
    camera->SetTransparencySortMode(tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(Camera_Get_PropDepth) {
    lua_pushnumber(L, self(L, fn)->GetDepth());
    return 1;
}

// The order is set from an integer: a fraction is dropped.
TBX_BINDING(Camera_Set_PropDepth) {
    rt::Camera* camera = self(L, fn);
    camera->SetDepth(static_cast<float>(tbx_checkint(L, 2, fn)));
    return 0;
}

TBX_BINDING(Camera_INTERNAL_get_backgroundColor) {
    tolua_pushColor(L, self(L, fn)->GetBackgroundColor());
    return 1;
}

TBX_BINDING(Camera_INTERNAL_set_backgroundColor) {
    rt::Camera* camera = self(L, fn);
    camera->SetBackgroundColor(tbx_checkcolor(L, 2, fn));
    return 0;
}

TBX_BINDING(Camera_INTERNAL_get_rect) {
    rect_to_luaval(L, self(L, fn)->GetNormalizedViewportRect());
    return 1;
}

TBX_BINDING(Camera_INTERNAL_set_rect) {
    rt::Camera* camera = self(L, fn);
    rt::Rectf r;
    if (!luaval_to_rect(L, 2, &r, fn)) tbx_ferror(L, fn);
    camera->SetNormalizedViewportRect(r);
    return 0;
}

TBX_BINDING(Camera_INTERNAL_get_pixelRect) {
    rect_to_luaval(L, self(L, fn)->GetScreenViewportRect());
    return 1;
}

TBX_BINDING(Camera_INTERNAL_set_pixelRect) {
    rt::Camera* camera = self(L, fn);
    rt::Rectf r;
    if (!luaval_to_rect(L, 2, &r, fn)) tbx_ferror(L, fn);
    camera->SetScreenViewportRect(r);
    return 0;
}

TBX_BINDING(Camera_Get_USER_PropTargetTexture) {
    toluafix_pushusertype_tbxobject(L, self(L, fn)->GetTargetTexture());
    return 1;
}

TBX_BINDING(Camera_Set_USER_PropTargetTexture) {
    rt::Camera* camera = self(L, fn);
    if (lua_gettop(L) < 2) tbx_ferror(L, fn);
    camera->SetTargetTexture(tbx_checkobject<rt::RenderTexture>(L, 2, fn));
    return 0;
}

TBX_BINDING(Camera_Get_PropPixelWidth) {
    lua_pushnumber(L, self(L, fn)->GetScreenViewportRect().width);
    return 1;
}

TBX_BINDING(Camera_Get_PropPixelHeight) {
    lua_pushnumber(L, self(L, fn)->GetScreenViewportRect().height);
    return 1;
}

TBX_BINDING(Camera_Get_PropClearFlags) {
    lua_pushinteger(L, self(L, fn)->GetClearFlags());
    return 1;
}

TBX_BINDING(Camera_Set_PropClearFlags) {
    rt::Camera* camera = self(L, fn);
    camera->SetClearFlags(tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(Camera_Get_PropMain) {
    toluafix_pushusertype_tbxobject(L, rt::Camera::FindMain());
    return 1;
}

TBX_BINDING(Camera_Get_PropCurrent) {
    toluafix_pushusertype_tbxobject(L, rt::Camera::GetCurrent());
    return 1;
}

// The gamma switch follows HDR: an HDR camera renders linear.
TBX_BINDING(Camera_Set_USER_PropHdr) {
    rt::Camera* camera = self(L, fn);
    const bool hdr = tbx_checkboolean(L, 2, fn);
    camera->SetHDR(hdr);
    camera->SetGamma(!hdr);
    return 0;
}

TBX_BINDING(Camera_Set_USER_PropGamma) {
    rt::Camera* camera = self(L, fn);
    camera->SetGamma(tbx_checkboolean(L, 2, fn));
    return 0;
}

// Keys 1 to 32 hold the distances of layers 0 to 31.
TBX_BINDING(Camera_Get_USER_PropLayerCullDistances) {
    const float* distances = self(L, fn)->GetLayerCullDistances();
    lua_createtable(L, 32, 0);
    for (int layer = 0; layer < 32; ++layer) {
        lua_pushnumber(L, distances[layer]);
        lua_rawseti(L, -2, layer + 1);
    }
    return 1;
}

// The keys name the layers themselves (0 to 31), so a table read back and assigned again
// moves every distance one layer up; scripts rely on that. Layers the table leaves out get 0.
TBX_BINDING(Camera_Set_USER_PropLayerCullDistances) {
    rt::Camera* camera = self(L, fn);
    if (!lua_istable(L, 2)) tbx_ferror(L, fn);
    float distances[32] = {};
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
        if (lua_type(L, -2) != LUA_TNUMBER || lua_type(L, -1) != LUA_TNUMBER) {
            lua_pop(L, 2);
            break;
        }
        const double key = lua_tonumber(L, -2);
        if (key > -1.0 && key < 32.0) distances[static_cast<int>(key)] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    camera->SetLayerCullDistances(distances);
    return 0;
}

CAMERA_POINT(Camera_INTERNAL_CALL_WorldToScreenPoint, WorldToScreenPoint)
CAMERA_POINT(Camera_INTERNAL_CALL_WorldToViewportPoint, WorldToViewportPoint)
CAMERA_POINT(Camera_INTERNAL_CALL_ViewportToWorldPoint, ViewportToWorldPoint)
CAMERA_POINT(Camera_INTERNAL_CALL_ScreenToWorldPoint, ScreenToWorldPoint)
CAMERA_POINT(Camera_INTERNAL_CALL_ScreenToViewportPoint, ScreenToViewportPoint)
CAMERA_POINT(Camera_INTERNAL_CALL_ViewportToScreenPoint, ViewportToScreenPoint)

TBX_BINDING(Camera_INTERNAL_CALL_ViewportPointToRay) {
    rt::Camera* camera = self(L, fn);
    const rt::Ray ray = camera->ViewportPointToRay(tbx_checkvector2(L, 2, fn));
    tolua_pushray(L, ray.origin, ray.direction);
    return 1;
}

TBX_BINDING(Camera_INTERNAL_CALL_ScreenPointToRay) {
    rt::Camera* camera = self(L, fn);
    const rt::Ray ray = camera->ScreenPointToRay(tbx_checkvector2(L, 2, fn));
    tolua_pushray(L, ray.origin, ray.direction);
    return 1;
}

TBX_BINDING(Camera_USER_SetReplacementShader) {
    rt::Camera* camera = self(L, fn);
    if (lua_gettop(L) < 2) tbx_ferror(L, fn);
    rt::Shader* shader = tbx_checkobject<rt::Shader>(L, 2, fn);
    camera->SetReplacementShader(shader, lua_gettop(L) > 2 ? tbx_checkstring(L, 3, fn) : std::string());
    return 0;
}

namespace {
const TbxMember kCameraMembers[] = {
    TBX_PROPERTY("fieldOfView", Camera_Get_PropFieldOfView, Camera_Set_PropFieldOfView),
    TBX_PROPERTY("nearClipPlane", Camera_Get_PropNearClipPlane, Camera_Set_PropNearClipPlane),
    TBX_PROPERTY("farClipPlane", Camera_Get_PropFarClipPlane, Camera_Set_PropFarClipPlane),
    TBX_PROPERTY("orthographicSize", Camera_Get_PropOrthographicSize, Camera_Set_PropOrthographicSize),
    TBX_PROPERTY("orthographic", Camera_Get_PropOrthographic, Camera_Set_PropOrthographic),
    TBX_PROPERTY("transparencySortMode", Camera_Get_PropTransparencySortMode, Camera_Set_PropTransparencySortMode),
    TBX_PROPERTY("depth", Camera_Get_PropDepth, Camera_Set_PropDepth),
    TBX_PROPERTY("aspect", Camera_Get_PropAspect, Camera_Set_PropAspect),
    TBX_PROPERTY("cullingMask", Camera_Get_PropCullingMask, Camera_Set_PropCullingMask),
    TBX_PROPERTY("eventMask", Camera_Get_PropEventMask, Camera_Set_PropEventMask),
    TBX_PROPERTY("backgroundColor", Camera_INTERNAL_get_backgroundColor, Camera_INTERNAL_set_backgroundColor),
    TBX_PROPERTY("rect", Camera_INTERNAL_get_rect, Camera_INTERNAL_set_rect),
    TBX_PROPERTY("pixelRect", Camera_INTERNAL_get_pixelRect, Camera_INTERNAL_set_pixelRect),
    TBX_PROPERTY("targetTexture", Camera_Get_USER_PropTargetTexture, Camera_Set_USER_PropTargetTexture),
    TBX_PROPERTY("pixelWidth", Camera_Get_PropPixelWidth, nullptr),
    TBX_PROPERTY("pixelHeight", Camera_Get_PropPixelHeight, nullptr),
    TBX_PROPERTY("clearFlags", Camera_Get_PropClearFlags, Camera_Set_PropClearFlags),
    TBX_PROPERTY("main", Camera_Get_PropMain, nullptr),
    TBX_PROPERTY("current", Camera_Get_PropCurrent, nullptr),
    TBX_PROPERTY("hdr", nullptr, Camera_Set_USER_PropHdr),
    TBX_PROPERTY("gamma", nullptr, Camera_Set_USER_PropGamma),
    TBX_PROPERTY("cullSpherical", Camera_Get_USER_PropLayerCullSpherical, Camera_Set_USER_PropLayerCullSpherical),
    TBX_PROPERTY("layerCullDistances", Camera_Get_USER_PropLayerCullDistances,
                 Camera_Set_USER_PropLayerCullDistances),
    TBX_FUNCTION("WorldToScreenPoint", Camera_INTERNAL_CALL_WorldToScreenPoint),
    TBX_FUNCTION("WorldToViewportPoint", Camera_INTERNAL_CALL_WorldToViewportPoint),
    TBX_FUNCTION("ViewportToWorldPoint", Camera_INTERNAL_CALL_ViewportToWorldPoint),
    TBX_FUNCTION("ScreenToWorldPoint", Camera_INTERNAL_CALL_ScreenToWorldPoint),
    TBX_FUNCTION("ScreenToViewportPoint", Camera_INTERNAL_CALL_ScreenToViewportPoint),
    TBX_FUNCTION("ViewportToScreenPoint", Camera_INTERNAL_CALL_ViewportToScreenPoint),
    TBX_FUNCTION("ViewportPointToRay", Camera_INTERNAL_CALL_ViewportPointToRay),
    TBX_FUNCTION("ScreenPointToRay", Camera_INTERNAL_CALL_ScreenPointToRay),
    TBX_FUNCTION("SetReplacementShader", Camera_USER_SetReplacementShader),
};
}  // namespace

int lua_register_zvn_Camera(lua_State* L) {
    tbx_registerClass(L, "Camera", "ZVNEngine.Camera", "ZVNEngine.Behaviour", rt::kClassCamera, nullptr,
                      kCameraMembers);
    return 1;
}
