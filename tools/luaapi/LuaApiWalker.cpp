/*
 * Walks a live Lua state and turns what is registered there into an ApiModel. The Walker first
 * maps the registry's class tables to their type names, then reads the modules asked for, then the
 * remaining globals. Tables are recognised by address, which is how a global that holds a module's
 * class becomes an alias instead of a second entry. Base names are turned into script paths last,
 * when the classes have been collected. Reading leaves the Lua stack at the height it had.
 */
#include "luaapi/LuaApiWalker.h"

#include <algorithm>
#include <map>
#include <set>

#include "bindings/common/BindingClass.h"
#include "script/classes/ClassRuntime.h"
#include "script/registry/LuaTypeMaps.h"

namespace luaapi {

namespace {

// The string keys of the table at `index`, in byte order (no value is converted).
std::vector<std::string> keysOf(lua_State* L, int index) {
    std::vector<std::string> keys;
    // The pushes below would shift a relative index such as -1, so it is made absolute first.
    index = classrt::absIndex(L, index);
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        // The type is tested before lua_tostring, which would turn a number key into a string in
        // place and confuse lua_next.
        if (lua_type(L, -2) == LUA_TSTRING) keys.emplace_back(lua_tostring(L, -2));
        // Drops the value and keeps the key, which lua_next needs for the next step.
        lua_pop(L, 1);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Opens a second state with just the standard libraries and collects its global names, so that
// read can leave them out. If that state cannot be made the set is empty and nothing is left out.
std::set<std::string> plainGlobals() {
    std::set<std::string> names;
    lua_State* plain = luaL_newstate();
    if (!plain) return names;
    luaL_openlibs(plain);
    lua_pushvalue(plain, LUA_GLOBALSINDEX);
    for (const std::string& key : keysOf(plain, -1)) names.insert(key);
    lua_close(plain);
    return names;
}

class Walker {
public:
    explicit Walker(lua_State* L) : L_(L) { readTypeNames(); }

    ApiModel read(const std::vector<std::string>& modules);

private:
    bool isStaticClass(int index);
    // lua_topointer gives null for numbers, strings and the like, and null is not in the map, so
    // such values are no class.
    bool isClass(int index) { return typeNames_.count(lua_topointer(L_, index)) || isStaticClass(index); }
    ApiFunction functionAt(int index);
    ApiClass readClass(int index, const std::string& path);
    void readAccessors(int classIndex, int accessorIndex, bool getters, std::map<std::string, ApiMember>* members);
    ApiGlobal readValue(int index, const std::string& name);
    void readTypeNames();

    lua_State* L_;
    std::map<const void*, std::string> typeNames_;  // tolua++ class table -> its type
};

void Walker::readTypeNames() {
    lua_pushnil(L_);
    while (lua_next(L_, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L_, -2) == LUA_TSTRING && lua_istable(L_, -1)) {
            const std::string name = lua_tostring(L_, -2);
            // tolua++ registers a const twin beside a type, under the same name with "const " in
            // front; it is not a class of its own.
            if (name.compare(0, 6, "const ") != 0) typeNames_[lua_topointer(L_, -1)] = name;
        }
        lua_pop(L_, 1);
    }
}

// Such a class is known by its light userdata keys: a table under the getter key or anything but
// nil under the tag key. Raw reads keep metamethods and inherited entries out of the test.
bool Walker::isStaticClass(int index) {
    if (!lua_istable(L_, index)) return false;
    index = classrt::absIndex(L_, index);
    lua_pushlightuserdata(L_, tolua_gettag());
    lua_rawget(L_, index);
    const bool getters = lua_istable(L_, -1);
    lua_pop(L_, 1);
    lua_pushlightuserdata(L_, tolua_tag());
    lua_rawget(L_, index);
    const bool tagged = !lua_isnil(L_, -1);
    lua_pop(L_, 1);
    return getters || tagged;
}

ApiFunction Walker::functionAt(int index) {
    ApiFunction f;
    f.present = true;
    // A function written in Lua is marked present and nothing more, as there is no C binding to
    // describe.
    if (!lua_iscfunction(L_, index)) return f;
    const zvb::BindingInfo* info = zvb::closureBinding(L_, index);
    // The form is looked up by the C function and the binding by the closure, so a function can
    // have the one without the other.
    f.form = zvb::formDescription(lua_tocfunction(L_, index));
    if (info) {
        f.isBinding = true;
        f.binding = info->binding ? info->binding : "";
        f.signature = zvb::bindingSignature(info);
    }
    return f;
}

void Walker::readAccessors(int classIndex, int accessorIndex, bool getters, std::map<std::string, ApiMember>* members) {
    (void)classIndex;
    accessorIndex = classrt::absIndex(L_, accessorIndex);
    for (const std::string& name : keysOf(L_, accessorIndex)) {
        lua_pushstring(L_, name.c_str());
        lua_rawget(L_, accessorIndex);
        if (lua_isfunction(L_, -1)) {
            // Finds or creates the entry, so a getter and a setter of one name end up in a single
            // property. With a getter alone, setter.present stays false.
            ApiMember& m = (*members)[name];
            m.name = name;
            m.kind = ApiMember::Kind::Property;
            (getters ? m.function : m.setter) = functionAt(-1);
        }
        lua_pop(L_, 1);
    }
}

ApiClass Walker::readClass(int index, const std::string& path) {
    index = classrt::absIndex(L_, index);
    ApiClass c;
    c.path = path;
    auto type = typeNames_.find(lua_topointer(L_, index));
    if (type != typeNames_.end()) c.type = type->second;
    // A table that isClass accepted but the registry does not name can only have passed as a
    // static class.
    c.staticClass = type == typeNames_.end();
    if (lua_getmetatable(L_, index)) {
        auto base = typeNames_.find(lua_topointer(L_, -1));
        // tolua++ makes the base's table the metatable of the class. This is still the base's type
        // name; read swaps it for a path later. The common root counts as no base.
        if (base != typeNames_.end() && base->second != "tolua_commonclass") c.base = base->second;
        lua_pop(L_, 1);
    }
    if (g_lua3dType && !c.type.empty()) {
        for (const auto& entry : *g_lua3dType)
            if (c.type == entry.second.c_str()) c.classID = entry.first;
    }

    std::map<std::string, ApiMember> members;
    for (const std::string& name : keysOf(L_, index)) {
        // Leaves out metamethods such as __index and the dotted tables such as .get, which are
        // read separately below.
        if (name.compare(0, 2, "__") == 0 || name[0] == '.') continue;
        lua_pushstring(L_, name.c_str());
        // A raw read returns the class's own entry and does not run metamethods.
        lua_rawget(L_, index);
        ApiMember m;
        m.name = name;
        if (lua_isfunction(L_, -1)) {
            m.kind = ApiMember::Kind::Function;
            m.function = functionAt(-1);
        } else if (lua_type(L_, -1) == LUA_TNUMBER) {
            m.kind = ApiMember::Kind::Constant;
            m.value = lua_tonumber(L_, -1);
        } else {
            m.kind = ApiMember::Kind::Field;
            m.fieldType = luaL_typename(L_, -1);
        }
        lua_pop(L_, 1);
        members[name] = m;
    }
    // tolua++'s accessor tables, and the class runtime's under its light keys.
    const char* keys[] = {".get", ".set"};
    // The first round reads getters, the second setters, each from both places where they may be
    // kept.
    for (int i = 0; i < 2; ++i) {
        lua_pushstring(L_, keys[i]);
        lua_rawget(L_, index);
        if (lua_istable(L_, -1)) readAccessors(index, -1, i == 0, &members);
        lua_pop(L_, 1);
        lua_pushlightuserdata(L_, i == 0 ? tolua_gettag() : tolua_settag());
        lua_rawget(L_, index);
        if (lua_istable(L_, -1)) readAccessors(index, -1, i == 0, &members);
        lua_pop(L_, 1);
    }
    // The map is sorted by name, so properties take their place among the functions and constants.
    for (auto& entry : members) c.members.push_back(entry.second);
    return c;
}

// Goes one level deep: a table's fields are listed with their type names, and tables inside it are
// not opened.
ApiGlobal Walker::readValue(int index, const std::string& name) {
    index = classrt::absIndex(L_, index);
    ApiGlobal g;
    g.name = name;
    g.type = luaL_typename(L_, index);
    if (lua_istable(L_, index)) {
        for (const std::string& key : keysOf(L_, index)) {
            lua_pushstring(L_, key.c_str());
            lua_rawget(L_, index);
            g.fields.push_back(key + " (" + luaL_typename(L_, -1) + ")");
            lua_pop(L_, 1);
        }
    }
    return g;
}

ApiModel Walker::read(const std::vector<std::string>& modules) {
    ApiModel model;
    const int top = lua_gettop(L_);
    // Indices are kept instead of pointers because the vectors still grow and each module is
    // copied into the model afterwards. The third class of the second module is {1, 2}.
    std::map<const void*, std::pair<int, int>> classAt;  // class table -> (module, class) indices
    std::set<std::string> moduleNames(modules.begin(), modules.end());
    for (const std::string& name : modules) {
        ApiModule module;
        module.name = name;
        lua_getfield(L_, LUA_GLOBALSINDEX, name.c_str());
        // A name that holds no table still gets an empty module, so the modules keep the order
        // they were asked for.
        if (lua_istable(L_, -1)) {
            const int moduleIndex = lua_gettop(L_);
            for (const std::string& key : keysOf(L_, moduleIndex)) {
                if (key.compare(0, 1, ".") == 0) continue;
                lua_pushstring(L_, key.c_str());
                lua_rawget(L_, moduleIndex);
                if (isClass(-1)) {
                    classAt[lua_topointer(L_, -1)] = {static_cast<int>(model.modules.size()),
                                                      static_cast<int>(module.classes.size())};
                    module.classes.push_back(readClass(-1, name + "." + key));
                } else {
                    module.fields.push_back(readValue(-1, key));
                }
                lua_pop(L_, 1);
            }
        }
        lua_settop(L_, top);
        model.modules.push_back(module);
    }

    const std::set<std::string> plain = plainGlobals();
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
    const int globals = lua_gettop(L_);
    for (const std::string& key : keysOf(L_, globals)) {
        // Standard library names and the modules already read are skipped.
        if (plain.count(key) || moduleNames.count(key)) continue;
        lua_pushstring(L_, key.c_str());
        lua_rawget(L_, globals);
        auto in = classAt.find(lua_topointer(L_, -1));
        if (lua_istable(L_, -1) && in != classAt.end()) {
            // The same table under a global name is an alias of the module's class and is not read
            // again.
            model.modules[in->second.first].classes[in->second.second].aliases.push_back(key);
        } else if (isClass(-1)) {
            model.globalClasses.push_back(readClass(-1, key));
        } else {
            model.globals.push_back(readValue(-1, key));
        }
        lua_pop(L_, 1);
    }
    lua_settop(L_, top);

    // Bases by the path scripts know them under.
    std::map<std::string, std::string> pathOfType;
    // Done after the reading because a class may be read before its base.
    for (const ApiModule& m : model.modules)
        for (const ApiClass& c : m.classes)
            if (!c.type.empty()) pathOfType[c.type] = c.path;
    for (const ApiClass& c : model.globalClasses)
        if (!c.type.empty()) pathOfType[c.type] = c.path;
    // A base without a known path keeps its type name. An empty base stays empty, since classes
    // without a type are not in the map.
    auto resolve = [&](ApiClass& c) {
        auto it = pathOfType.find(c.base);
        if (it != pathOfType.end()) c.base = it->second;
    };
    for (ApiModule& m : model.modules)
        for (ApiClass& c : m.classes) resolve(c);
    for (ApiClass& c : model.globalClasses) resolve(c);
    return model;
}

}  // namespace

ApiModel readLuaApi(lua_State* L, const std::vector<std::string>& modules) { return Walker(L).read(modules); }

}  // namespace luaapi
