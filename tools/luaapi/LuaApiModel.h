#pragma once
// What lua_api_doc read from a Lua state: the classes of modules "ui" and "ZVNEngine", the
// classes among the globals, and the other globals, each member with what its binding says of
// itself (BindingDescription.h).
#include <string>
#include <vector>

#include "bindings/common/BindingDescription.h"

namespace luaapi {

// One C function behind a member.
struct ApiFunction {
    bool present = false;
    std::string binding;                               // its binding's name ("" when it is none)
    const zvb::FormDescription* form = nullptr;        // what its form says, or null
    const char* signature = nullptr;                   // what its row declares, or null
    bool isBinding = false;                            // a row's closure (it carries a BindingInfo)
};

struct ApiMember {
    enum class Kind { Function, Property, Constant, Field };
    std::string name;
    Kind kind = Kind::Function;
    ApiFunction function;  // the function, or a property's getter
    ApiFunction setter;    // a property's setter
    double value = 0;      // a constant's
    std::string fieldType; // a field's Lua type
};

struct ApiClass {
    std::string path;           // how scripts reach it: "ui.Node", "ZVNEngine.GameObject", "Time"
    std::string type;           // its tolua++ type ("" for a static class of the class runtime)
    std::string base;           // its base's path, or type when no module holds it; "" for none
    bool staticClass = false;   // properties read without a receiver (Time.deltaTime)
    int classID = -1;           // the runtime class id that maps to it, -1 for none
    std::vector<std::string> aliases;  // globals that hold the same class table
    std::vector<ApiMember> members;    // in byte order of their names
};

// A global that is no class: a function, a table (with its fields' names and types), a value.
struct ApiGlobal {
    std::string name;
    std::string type;                   // its Lua type
    std::vector<std::string> fields;    // a table's "name (type)", in byte order
};

struct ApiModule {
    std::string name;                   // "ui", "ZVNEngine"
    std::vector<ApiClass> classes;      // in byte order of their paths
    std::vector<ApiGlobal> fields;      // the module's other fields
};

struct ApiModel {
    std::vector<ApiModule> modules;     // ui, then ZVNEngine
    std::vector<ApiClass> globalClasses;
    std::vector<ApiGlobal> globals;     // besides the standard libraries', the modules and classes
};

}  // namespace luaapi
