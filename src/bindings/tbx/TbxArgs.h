#pragma once
// Arguments of the ZVNEngine bindings: each converts the value at lo or raises the
// binding's "ferror" (after the conversion's own report), and each result push pushes one
// value. Main thread only.
#include <lua.hpp>

#include <cstdint>
#include <string>

#include "bindings/tbx/TbxBinding.h"
#include "bindings/tbx/TbxConversions.h"
#include "platform/engine2d/script/LuaBasicConversions.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "script/values/ValueTypes.h"

inline int tbx_checkint(lua_State* L, int lo, const char* fn) {
    int v = 0;
    if (!luaval_to_int32(L, lo, &v, fn)) tbx_ferror(L, fn);
    return v;
}

inline uint32_t tbx_checkuint(lua_State* L, int lo, const char* fn) {
    uint32_t v = 0;
    if (!luaval_to_uint32(L, lo, &v, fn)) tbx_ferror(L, fn);
    return v;
}

// A number in single precision, as the runtime takes it.
inline float tbx_checkfloat(lua_State* L, int lo, const char* fn) {
    double v = 0;
    if (!luaval_to_number(L, lo, &v, fn)) tbx_ferror(L, fn);
    return static_cast<float>(v);
}

inline bool tbx_checkboolean(lua_State* L, int lo, const char* fn) {
    bool v = false;
    if (!luaval_to_boolean(L, lo, &v, fn)) tbx_ferror(L, fn);
    return v;
}

inline std::string tbx_checkstring(lua_State* L, int lo, const char* fn) {
    std::string v;
    if (!luaval_to_std_string(L, lo, &v, fn)) tbx_ferror(L, fn);
    return v;
}

inline rt::Vector3f tbx_checkvector3(lua_State* L, int lo, const char* fn) {
    rt::Vector3f v;
    if (!luaval_to_Vector3f(L, lo, &v, fn)) tbx_ferror(L, fn);
    return v;
}

inline rt::Vector2f tbx_checkvector2(lua_State* L, int lo, const char* fn) {
    rt::Vector2f v;
    if (!luaval_to_Vector2f(L, lo, &v, fn)) tbx_ferror(L, fn);
    return v;
}

inline rt::Vector4f tbx_checkvector4(lua_State* L, int lo, const char* fn) {
    rt::Vector4f v;
    if (!luaval_to_Vector4f(L, lo, &v, fn)) tbx_ferror(L, fn);
    return v;
}

// A Color value (value tag 4); anything else raises the binding's "ferror".
inline rt::ColorRGBAf tbx_checkcolor(lua_State* L, int lo, const char* fn) {
    rt::ColorRGBAf c;
    if (!luaval_to_Color(L, lo, &c)) tbx_ferror(L, fn);
    return c;
}

inline rt::Quaternionf tbx_checkquaternion(lua_State* L, int lo, const char* fn) {
    rt::Quaternionf q;
    if (!luaval_to_Quaternionf(L, lo, &q, fn)) tbx_ferror(L, fn);
    return q;
}

// A shader property given by id (a number, as an integer) or by name (a string, through the
// runtime's property-name lookup); any other value raises the binding's "ferror".
inline int tbx_checkpropertyid(lua_State* L, int lo, const char* fn) {
    const int type = lua_type(L, lo);
    if (type == LUA_TNUMBER) return tbx_checkint(L, lo, fn);
    if (type == LUA_TSTRING) return rt::PropertyToID(lua_tostring(L, lo));
    tbx_ferror(L, fn);
}

inline void tbx_pushvector2(lua_State* L, const rt::Vector2f& v) { tolua_pushvec2(L, v.x, v.y); }
inline void tbx_pushvector3(lua_State* L, const rt::Vector3f& v) { tolua_pushvec3(L, v.x, v.y, v.z); }
inline void tbx_pushvector4(lua_State* L, const rt::Vector4f& v) { tolua_pushvec4(L, v.x, v.y, v.z, v.w); }
inline void tbx_pushquaternion(lua_State* L, const rt::Quaternionf& q) { tolua_pushquat(L, q.x, q.y, q.z, q.w); }
inline void tbx_pushstring(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
