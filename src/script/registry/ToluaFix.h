#pragma once
// The reference registry of the main Lua state. Native objects reach Lua as tolua++ userdata
// proxies: each object pushed gets a reference id (from 1, never 0) under which the registry
// keeps its pointer and the Lua type it was first pushed with, so that the object's
// destructor can cut its proxy loose (the proxy then holds a null pointer and has lost its
// peer fields). Lua functions that native code keeps become integer handles (from 1; 0 means
// no function) until their holder removes them.
//
// Registry tables: "toluafix_refid_ptr_mapping" (id -> pointer as light userdata),
// "toluafix_refid_type_mapping" (id -> type name), "toluafix_refid_function_mapping"
// (handle -> function) and the value root "tolua_value_root" (pointer -> userdata), which
// keeps each pushed proxy alive as long as its object lives.
//
// Main thread only: the counters and the main-state pointer are unguarded, like the state.
// Once the main state is closed (toluafix_close), the functions that use it do nothing and
// give their "no entry" result.
#include <lua.hpp>
#include <tolua++.h>

namespace e2d {
class Ref;
}
namespace rt {
class Object;
}

// The next reference id; ids only go up and wrap from the top of the range to 1, skipping
// ids still in use.
extern int g_lua_object_ref_id;
// The last function handle given; the next one is one more (wrapping the same way).
extern int g_lua_function_ref_id;

// Creates the three tables (and the value root) in L's registry; L becomes the main state.
void toluafix_open(lua_State* L);
// L is about to be closed: when it is the main state, the registry forgets it.
void toluafix_close(lua_State* L);
lua_State* toluafix_get_main_state();

// Pushes the object's one proxy of the given tolua++ type, giving the object a reference id
// on its first push (*refId 0). The type of the first push stays recorded. Returns 0; a null
// object or id slot pushes nil and returns -1.
int toluafix_pushusertype(lua_State* L, int* refId, void* ptr, const char* type);
// The push of a 2D object: under the Lua type g_luaType gives its class, else `type`. The
// refid argument is not used. Nil and -1 for a null object or id slot.
int toluafix_pushusertype_uiobject(lua_State* L, int refid, int* refId, e2d::Ref* ptr, const char* type);
// The Lua type of the object's dynamic class from g_luaType, else `defaultName`; null for
// a null object.
const char* getLuaTypeName(e2d::Ref* object, const char* defaultName);

// Cuts the proxy of a reference id loose and forgets the id. 0 done; -1 for id 0, or when
// the type entry or the userdata block is missing (what can be found is still cut loose);
// -2 when the id has no entry; -3 when the proxy had already been collected. The stack is
// left as found.
int toluafix_remove_uiobject_by_refid(lua_State* L, int refid);
// The same on the main state (-2 when it is closed).
int toluafix_remove_gameobject_by_refid(int refid);
// Pushes a 3D runtime object on the main state by its class's Lua type (nil and -1 when its
// class has none, or when the state is closed).
int toluafix_pushusertype_gameobject(rt::Object* object);

// A new handle for the function at index lo (0, and no handle used, when it is not a
// function). def is not used.
int toluafix_ref_function(lua_State* L, int lo, int def);
// Pushes the value kept under the handle (nil when none).
void toluafix_get_function_by_refid(lua_State* L, int refid);
void toluafix_remove_function_by_refid(lua_State* L, int refid);
// The same on the main state; returns 0.
int toluafix_remove_funtion_by_handle(int refid);
// Calls the function under the handle on the main state with the nargs values the caller
// pushed there, through the 2D script engine; its result as an int (0 when there is no
// function, on an error, or when the state is closed). The main state's stack is emptied.
int toluafix_call_funtion_by_handle(int refid, int nargs);

// 1 when the stack reaches |lo| and holds a function there; else err gets (lo, 0,
// "[not function]") and the result is 0.
int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// tolua++'s table test.
int toluafix_istable(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
int toluafix_totable(lua_State* L, int lo, int def);  // lo
// Prints the stack to standard output, for debugging.
void toluafix_stack_dump(lua_State* L, const char* label);

// The value root. Pushes the object's userdata of that type (made when missing) and roots it;
// nil, with a log line, for a null object or a type tolua++ does not know.
void tolua_pushusertype_and_addtoroot(lua_State* L, void* ptr, const char* type);
void tolua_remove_value_from_root(lua_State* L, void* ptr);
